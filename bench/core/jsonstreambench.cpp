// Splitting and decoding a gzip film listing of 100k entries, timed next to only gunzipping the same
// file in the same run. Goal: at most twice the gunzip time.
#include "core/gzip.h"
#include "core/json/jsonelementsplitter.h"
#include "core/json/streamjsonobjects.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr int entryCount = 100'000;
constexpr int rounds = 5;
constexpr qsizetype chunkBytes = 128 * 1024;

// Shaped like a panel's get_vod_streams answer: PHP-escaped URLs, numbers as text, mixed types, nulls.
QByteArray makeListing()
{
    std::mt19937 random(7);
    const char* words[] = {"The", "Last", "Night", "Stand-up", "Live", "Caf\\u00e9", "Bl\xC3\xA5", "Return", "Of",
                           "Greatest", "Inflatable", "\xD0\x9C\xD0\xB8\xD1\x80", "Dragon", "Rules", "2018", "Gaff,"};
    QByteArray out;
    out.reserve(entryCount * 360);
    out += '[';
    for (int i = 0; i < entryCount; ++i) {
        if (i)
            out += ',';
        QByteArray name;
        const int wordCount = 2 + int(random() % 5);
        for (int w = 0; w < wordCount; ++w) {
            if (w)
                name += ' ';
            name += words[random() % std::size(words)];
        }
        const int rating = int(random() % 100);
        const QByteArray ratingText = rating < 3 ? QByteArray("n/A") : rating < 8 ? QByteArray()
                                                                                   : QByteArray::number(rating / 10.0, 'f', 1);
        const QByteArray ratingFive = rating % 2 ? QByteArray::number(rating / 20.0, 'f', 2) : QByteArray::number(rating / 20);
        out += "{\"num\":" + QByteArray::number(i + 1) + ",\"name\":\"" + name +
               "\",\"stream_type\":\"movie\",\"stream_id\":" + QByteArray::number(18000 + i) +
               ",\"stream_icon\":\"http:\\/\\/images.example-panel.xyz:2052\\/images\\/" +
               QByteArray::number(quint32(random()), 16) + ".jpg\",\"rating\":\"" + ratingText +
               "\",\"rating_5based\":" + ratingFive + ",\"added\":\"" + QByteArray::number(1519215426 + i * 37) +
               "\",\"category_id\":\"" + QByteArray::number(100 + random() % 60) +
               "\",\"container_extension\":\"" + (i % 3 ? "mp4" : "mkv") + "\",\"custom_sid\":" +
               (i % 4 ? "null" : "\"\"") + ",\"direct_source\":\"\"}";
    }
    out += ']';
    return out;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double gunzipOnly(const QString& path, qint64& bytes)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    GzipReader reader(&file);
    bytes = 0;
    while (const auto chunk = reader.next(chunkBytes)) {
        if (chunk->isEmpty())
            break;
        bytes += chunk->size();
    }
    return timer.nsecsElapsed() / 1e6;
}

double splitAndDecode(const QString& path, qint64& objects)
{
    QElapsedTimer timer;
    timer.start();
    objects = 0;
    const auto result = QCoro::waitFor(streamJsonObjects(
        path,
        [&objects](simdjson::dom::object object) {
            objects += object.size() > 0;
            return true;
        },
        chunkBytes));
    if (!result.isOk())
        std::fprintf(stderr, "stream failed: %s\n", qPrintable(result.failure().toString()));
    return timer.nsecsElapsed() / 1e6;
}

double splitOnly(const QByteArray& text, qint64& elements)
{
    QElapsedTimer timer;
    timer.start();
    JsonElementSplitter splitter;
    elements = 0;
    for (qsizetype at = 0; at < text.size(); at += chunkBytes)
        splitter.addChunk(std::string_view(text.constData() + at, size_t(std::min(chunkBytes, text.size() - at))),
                          [&elements](std::string_view) { return ++elements > 0; });
    return timer.nsecsElapsed() / 1e6;
}

double splitAndParseOnly(const QByteArray& text, qint64& objects)
{
    QElapsedTimer timer;
    timer.start();
    JsonElementSplitter splitter;
    simdjson::dom::parser parser;
    std::string padded;
    objects = 0;
    for (qsizetype at = 0; at < text.size(); at += chunkBytes)
        splitter.addChunk(std::string_view(text.constData() + at, size_t(std::min(chunkBytes, text.size() - at))),
                          [&](std::string_view element) {
                              padded.assign(element);
                              padded.append(simdjson::SIMDJSON_PADDING, ' ');
                              simdjson::dom::object object;
                              if (parser.parse(padded.data(), element.size(), false).get_object().get(object) ==
                                  simdjson::SUCCESS)
                                  ++objects;
                              return true;
                          });
    return timer.nsecsElapsed() / 1e6;
}

double validateOnly(const QByteArray& text)
{
    QElapsedTimer timer;
    timer.start();
    const bool valid = simdjson::validate_utf8(text.constData(), size_t(text.size()));
    return valid ? timer.nsecsElapsed() / 1e6 : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"vod_streams.json.gz"_s);
    const QByteArray listing = makeListing();
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(Gzip::compress(listing));
    }
    std::printf("listing: %d entries, %.1f MB of JSON, %.1f MB gzip\n", entryCount, listing.size() / 1e6,
                QFile(path).size() / 1e6);

    std::vector<double> gunzip, stream, split, parse, validate;
    qint64 bytes = 0, objects = 0, elements = 0, parsed = 0;
    for (int round = 0; round < rounds; ++round) {
        gunzip.push_back(gunzipOnly(path, bytes));
        stream.push_back(splitAndDecode(path, objects));
        split.push_back(splitOnly(listing, elements));
        parse.push_back(splitAndParseOnly(listing, parsed));
        validate.push_back(validateOnly(listing));
    }
    std::printf("gunzip only:            median %7.1f ms  best %7.1f ms  (%lld bytes)\n", median(gunzip),
                *std::min_element(gunzip.begin(), gunzip.end()), static_cast<long long>(bytes));
    std::printf("gunzip, split, decode:  median %7.1f ms  best %7.1f ms  (%lld objects)\n", median(stream),
                *std::min_element(stream.begin(), stream.end()), static_cast<long long>(objects));
    std::printf("split only (in memory): median %7.1f ms  (%lld elements)\n", median(split),
                static_cast<long long>(elements));
    std::printf("split, decode (memory): median %7.1f ms  (%lld objects)\n", median(parse),
                static_cast<long long>(parsed));
    std::printf("UTF-8 check (memory):   median %7.1f ms\n", median(validate));
    const double ratio = median(stream) / median(gunzip);
    std::printf("ratio stream / gunzip:  %.2f (goal: at most 2.00)\n", ratio);
    return objects == entryCount && ratio <= 2.0 ? 0 : 1;
}

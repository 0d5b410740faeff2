/*
 * Implements two commands that read a media file and print what was parsed as JSON. An M3U
 * playlist is read whole into memory, parsed and printed as one object. A listing is streamed
 * object by object from a gzip file, through a reader chosen by the requested media kind, and ends
 * as either counts or a full dump. Wrong arguments go to Output::usage, failed reads to
 * Output::error, and a handler returns 0 once its result is printed.
 */
#include "commands.h"
#include "output.h"

#include "core/gzip.h"
#include "core/json/json.h"
#include "core/json/streamjsonobjects.h"
#include "data/m3u/m3uparser.h"
#include "data/models/channel.h"
#include "data/models/mediakind.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

using namespace Qt::StringLiterals;

namespace {

Failure unreadable(const QString& path, const QString& error)
{
    return Failures::storage(u"Could not read "_s + path + u": "_s + error);
}

// The listing reader uses gzip files; a plain file is compressed into a temporary copy first.
std::optional<QString> gzipPathFor(const QString& path, QTemporaryFile& copy, QString& error)
{
    // Returns the original path for input that is already compressed, otherwise the name of the
    // filled copy. On nullopt, error holds the text for the caller to report.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    // Peeking leaves the read position at the start, so the copy loop below still sees these three
    // bytes.
    if (Gzip::looksCompressed(file.peek(3)))
        return path;
    if (!copy.open()) {
        error = copy.errorString();
        return std::nullopt;
    }
    GzipWriter gzip(&copy, 1);
    // Reads at most 1 MiB at a time, so memory use does not grow with the file. An empty file
    // skips the loop and still goes through finish().
    while (!file.atEnd()) {
        if (!gzip.write(file.read(1 << 20))) {
            error = gzip.errorString();
            return std::nullopt;
        }
    }
    // finish() has to come before the flush: it ends the gzip stream, and the flush then pushes
    // buffered bytes to disk, where the file is reopened by name.
    if (!gzip.finish() || !copy.flush()) {
        error = gzip.errorString();
        return std::nullopt;
    }
    // The caller must keep copy alive while it uses this name, because QTemporaryFile deletes its
    // file when destroyed.
    return copy.fileName();
}

// A plain function pointer, so each kind can pass its own static conversion function, whatever its
// name.
template <typename T>
using Reader = std::optional<T> (*)(const Json&);

template <typename T>
int parseWith(const QString& path, Reader<T> reader, bool summary)
{
    // Declared at function scope so that the temporary file outlasts the streaming below.
    QTemporaryFile copy;
    QString error;
    const std::optional<QString> gzipPath = gzipPathFor(path, copy, error);
    if (!gzipPath)
        return Output::error(unreadable(path, error));

    qint64 count = 0;
    qint64 unusable = 0;
    std::vector<T> records;
    // The clock starts after any compression, so elapsedMs covers streaming and record conversion
    // but not the preparation of a plain file.
    QElapsedTimer elapsed;
    elapsed.start();
    // waitFor blocks until the stream is done, which keeps the locals captured by reference valid
    // for every callback.
    const Result<void> streamed = QCoro::waitFor(streamJsonObjects(*gzipPath, [&](simdjson::dom::object object) {
        std::optional<T> record = reader(Json::ofObject(object));
        // An object the reader rejects is only counted. The callback returns true here as it does
        // for a good record.
        if (!record) {
            ++unusable;
            return true;
        }
        // Counted apart from records.size(), since records stays empty in summary mode.
        ++count;
        if (!summary)
            records.push_back(std::move(*record));
        return true;
    }));
    const qint64 elapsedMs = elapsed.elapsed();
    // Nothing has been printed yet, so a failure midway discards the gathered records instead of
    // leaving half a JSON document.
    if (!streamed.isOk())
        return Output::error(streamed.failure());

    if (summary) {
        Output::print(boost::json::object{{"count", count}, {"unusable", unusable}, {"elapsedMs", elapsedMs}});
        return 0;
    }
    // Records are written one by one, so a big listing is never one JSON text in memory.
    Output::write(R"({"count":)" + std::to_string(count) + R"(,"unusable":)" + std::to_string(unusable) +
                  R"(,"records":[)");
    // The comma goes before each record but the first: two records give [a,b] and none gives [].
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i > 0)
            Output::write(",");
        Output::write(boost::json::serialize(records[i].toJson()));
    }
    Output::write("]}\n");
    Output::flush();
    return 0;
}

} // namespace

// Takes exactly one path and opens it as it is, without the gzip step that listings go through.
// Channels and groups keep the playlist's order in the output.
int Commands::parseM3u(const QStringList& arguments)
{
    if (arguments.size() != 1)
        return Output::usage(u"parse-m3u takes one file"_s);
    QFile file(arguments.first());
    if (!file.open(QIODevice::ReadOnly))
        return Output::error(unreadable(file.fileName(), file.errorString()));
    // Kept in a named variable because QByteArrayView does not own the bytes it points to.
    const QByteArray bytes = file.readAll();
    const M3uPlaylist playlist = M3uParser::parse(QByteArrayView(bytes));

    boost::json::array channels;
    for (const Channel& channel : playlist.channels) {
        boost::json::object entry;
        entry["streamId"] = Output::text(channel.streamId);
        entry["name"] = Output::text(channel.name);
        entry["num"] = channel.num;
        entry["categoryId"] = Output::text(channel.categoryId);
        entry["streamIcon"] = Output::text(channel.streamIcon);
        entry["epgChannelId"] = Output::text(channel.epgChannelId);
        entry["url"] = Output::text(channel.url);
        boost::json::object headers;
        for (auto it = channel.headers.cbegin(); it != channel.headers.cend(); ++it) {
            // The UTF-8 bytes need a name of their own: string_view only points at them, and they
            // must last until the object has copied the key.
            const QByteArray name = it.key().toUtf8();
            headers[boost::json::string_view(name.constData(), size_t(name.size()))] = Output::text(it.value());
        }
        entry["headers"] = std::move(headers);
        // A channel without catch-up gets a JSON null here instead of a form name.
        entry["catchup"] = channel.catchup == CatchupForm::none ? boost::json::value(nullptr)
                                                                : Output::text(catchupFormName(channel.catchup));
        entry["catchupSource"] = Output::text(channel.catchupSource);
        entry["catchupDays"] = channel.tvArchiveDuration;
        channels.push_back(std::move(entry));
    }
    boost::json::array groups;
    for (const Category& group : playlist.groups) {
        groups.push_back(boost::json::object{{"categoryId", Output::text(group.categoryId)},
                                             {"categoryName", Output::text(group.categoryName)}});
    }
    Output::print(boost::json::object{
        {"channels", std::move(channels)}, {"groups", std::move(groups)}, {"unusable", playlist.unusable}});
    return 0;
}

// Options and the file may come in any order, and a repeated --kind replaces the earlier one.
int Commands::parseListing(const QStringList& arguments)
{
    std::optional<MediaKind> kind;
    bool summary = false;
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The value is consumed by the extra ++i. A --kind in last place has no value and lands
        // among the files, as does an unknown option: "--kind live a.json --x" yields two files
        // and so the usage message.
        if (argument == u"--kind"_s && i + 1 < arguments.size())
            kind = mediaKindFromName(arguments[++i]);
        else if (argument == u"--summary"_s)
            summary = true;
        else
            files << argument;
    }
    if (!kind || files.size() != 1)
        return Output::usage(u"parse-listing takes --kind live|movie|series and one file"_s);
    switch (*kind) {
    case MediaKind::live: return parseWith<Channel>(files.first(), &Channel::fromJson, summary);
    case MediaKind::movie: return parseWith<Movie>(files.first(), &Movie::fromJson, summary);
    // Series use fromListJson where the other kinds use fromJson.
    case MediaKind::series: return parseWith<Series>(files.first(), &Series::fromListJson, summary);
    }
    // Reached only if kind holds a value outside the three enumerators.
    return 1;
}

#include "core/json/streamjsonobjects.h"

#include "core/gzip.h"
#include "core/json/jsonelementsplitter.h"
#include "core/json/utf8streamvalidator.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;

namespace StreamJson {

QString formatErrorText()
{
    return u"Response was not a JSON array or object"_s;
}

bool isNotJsonListing(const Failure& failure)
{
    return failure.kind() == FailureKind::badResponse && failure.cause() == formatErrorText();
}

} // namespace StreamJson

namespace {

// Decodes one element at a time with one parser, whose buffers are sized by the largest element.
class ElementDecoder
{
public:
    // simdjson reads a little past the end of its input: the copy carries that padding.
    std::optional<simdjson::dom::object> decode(std::string_view text)
    {
        m_padded.assign(text);
        m_padded.append(simdjson::SIMDJSON_PADDING, ' ');
        simdjson::dom::object object;
        if (m_parser.parse(m_padded.data(), text.size(), false).get_object().get(object) != simdjson::SUCCESS)
            return std::nullopt;
        return object;
    }

private:
    simdjson::dom::parser m_parser;
    std::string m_padded;
};

// The file and its decompression, used by one thread at a time: a pool thread inflates the next chunk
// while the event loop splits and decodes the current one. Inflating and checking the text is about a
// fifth of the work, and on two cores it no longer adds to the time a listing takes.
struct InflatingFile
{
    explicit InflatingFile(const QString& path) : file(path), reader(&file) {}

    QFile file;
    GzipReader reader;
    Utf8StreamValidator utf8;
};

struct InflatedChunk
{
    // Empty at the end, absent on an error.
    std::optional<QByteArray> bytes;
    bool validUtf8 = true;
    // How far into the (compressed) file the reader is.
    qint64 fileBytesRead = 0;
};

// The worker holds the source too: it outlives a reader that stops early.
QFuture<InflatedChunk> inflateNext(std::shared_ptr<InflatingFile> source, qsizetype chunkBytes)
{
    auto promise = std::make_shared<QPromise<InflatedChunk>>();
    QFuture<InflatedChunk> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([source, promise, chunkBytes] {
        InflatedChunk chunk;
        chunk.bytes = source->reader.next(chunkBytes);
        if (chunk.bytes && !chunk.bytes->isEmpty())
            chunk.validUtf8 = source->utf8.add(std::string_view(chunk.bytes->constData(), size_t(chunk.bytes->size())));
        chunk.fileBytesRead = source->file.pos();
        promise->addResult(std::move(chunk));
        promise->finish();
    });
    return future;
}

// Work between two turns of the event loop.
constexpr qint64 yieldEveryMs = 20;

} // namespace

QCoro::Task<Result<void>> streamJsonObjects(QString gzipFilePath,
                                            std::function<bool(simdjson::dom::object)> consumer,
                                            qsizetype chunkBytes, StreamProgress progress)
{
    const auto source = std::make_shared<InflatingFile>(gzipFilePath);
    if (!source->file.open(QIODevice::ReadOnly))
        co_return Err{Failures::storage(u"Could not open "_s + gzipFilePath + u": "_s + source->file.errorString())};
    const qint64 fileBytes = source->file.size();

    JsonElementSplitter splitter;
    ElementDecoder decoder;
    const auto onElement = [&](std::string_view text) {
        const auto object = decoder.decode(text);
        return !object || consumer(*object);
    };

    QFuture<InflatedChunk> pending = inflateNext(source, chunkBytes);
    // Each turn of the loop can cost a frame's wait; turning it for every chunk made a listing take
    // ten times as long while the window drew. A few turns a frame keep it drawing and answering.
    QElapsedTimer sinceYield;
    sinceYield.start();
    for (;;) {
        const InflatedChunk chunk = co_await pending;
        // The worker is done with the source until the next chunk is asked for.
        if (!chunk.bytes) {
            if (source->file.error() != QFileDevice::NoError)
                co_return Err{
                    Failures::storage(u"Could not read "_s + gzipFilePath + u": "_s + source->file.errorString())};
            co_return Err{Failures::badResponse(source->reader.errorString())};
        }
        if (chunk.bytes->isEmpty())
            break;
        if (!chunk.validUtf8)
            co_return Err{Failures::badResponse(u"The listing is not valid UTF-8"_s)};
        pending = inflateNext(source, chunkBytes);
        if (!splitter.addChunk(std::string_view(chunk.bytes->constData(), size_t(chunk.bytes->size())), onElement))
            co_return Ok();
        if (progress)
            progress(chunk.fileBytesRead, fileBytes);
        if (sinceYield.elapsed() >= yieldEveryMs) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            sinceYield.restart();
        }
    }
    if (!source->utf8.finish())
        co_return Err{Failures::badResponse(u"The listing is not valid UTF-8: it ends inside a character"_s)};
    if (!splitter.started())
        co_return Err{Failures::badResponse(StreamJson::formatErrorText())};
    co_return Ok();
}

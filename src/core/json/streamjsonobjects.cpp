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

// The gzip stream and its decompression, used by one thread at a time: a pool thread inflates the
// next chunk while the event loop splits and decodes the current one. Inflating and checking the text
// is about a fifth of the work, and on two cores it no longer adds to the time a listing takes.
struct InflatingSource
{
    explicit InflatingSource(QIODevice* device) : device(device), reader(device) {}

    QIODevice* device;
    GzipReader reader;
    Utf8StreamValidator utf8;
};

struct InflatingFile
{
    explicit InflatingFile(const QString& path) : file(path), source(&file) {}

    QFile file;
    InflatingSource source;
};

struct InflatedChunk
{
    // Empty at the end, absent on an error.
    std::optional<QByteArray> bytes;
    bool validUtf8 = true;
    // How far into the (compressed) file the reader is.
    qint64 fileBytesRead = 0;
};

InflatedChunk inflate(InflatingSource& source, qsizetype chunkBytes)
{
    InflatedChunk chunk;
    chunk.bytes = source.reader.next(chunkBytes);
    if (chunk.bytes && !chunk.bytes->isEmpty())
        chunk.validUtf8 =
            source.utf8.add(std::string_view(chunk.bytes->constData(), size_t(chunk.bytes->size())));
    chunk.fileBytesRead = source.device->pos();
    return chunk;
}

// The worker holds the file too: it outlives a reader that stops early.
QFuture<InflatedChunk> inflateNext(std::shared_ptr<InflatingFile> file, qsizetype chunkBytes)
{
    auto promise = std::make_shared<QPromise<InflatedChunk>>();
    QFuture<InflatedChunk> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([file, promise, chunkBytes] {
        promise->addResult(inflate(file->source, chunkBytes));
        promise->finish();
    });
    return future;
}

// Splits and decodes the inflated text, a chunk at a time, on the reading side. It looks at the source
// only when no inflating is under way.
class ListingReader
{
public:
    ListingReader(const InflatingSource& source, QString name,
                  std::function<bool(simdjson::dom::object)>& consumer)
        : m_source(source), m_name(std::move(name)), m_consumer(consumer)
    {
    }

    // How the reading ends when this chunk is a failure or the end of the text; nullopt to go on.
    std::optional<Result<void>> ending(const InflatedChunk& chunk) const
    {
        if (!chunk.bytes) {
            const auto* file = qobject_cast<const QFileDevice*>(m_source.device);
            if (file && file->error() != QFileDevice::NoError)
                return Err{Failures::storage(u"Could not read "_s + m_name + u": "_s + file->errorString())};
            return Err{Failures::badResponse(m_source.reader.errorString())};
        }
        if (!chunk.bytes->isEmpty()) {
            if (!chunk.validUtf8)
                return Err{Failures::badResponse(u"The listing is not valid UTF-8"_s)};
            return std::nullopt;
        }
        if (!m_source.utf8.finish())
            return Err{
                Failures::badResponse(u"The listing is not valid UTF-8: it ends inside a character"_s)};
        if (!m_splitter.started())
            return Err{Failures::badResponse(StreamJson::formatErrorText())};
        return Ok();
    }

    // Hands out the objects this chunk completes; false once the consumer has stopped.
    bool split(const InflatedChunk& chunk)
    {
        return m_splitter.addChunk(std::string_view(chunk.bytes->constData(), size_t(chunk.bytes->size())),
                                   [this](std::string_view text) {
                                       const auto object = m_decoder.decode(text);
                                       return !object || m_consumer(*object);
                                   });
    }

private:
    const InflatingSource& m_source;
    QString m_name;
    std::function<bool(simdjson::dom::object)>& m_consumer;
    JsonElementSplitter m_splitter;
    ElementDecoder m_decoder;
};

// Work between two turns of the event loop.
constexpr qint64 yieldEveryMs = 20;

} // namespace

QCoro::Task<Result<void>> streamJsonObjects(QString gzipFilePath,
                                            std::function<bool(simdjson::dom::object)> consumer,
                                            qsizetype chunkBytes, StreamProgress progress)
{
    const auto file = std::make_shared<InflatingFile>(gzipFilePath);
    if (!file->file.open(QIODevice::ReadOnly))
        co_return Err{
            Failures::storage(u"Could not open "_s + gzipFilePath + u": "_s + file->file.errorString())};
    const qint64 fileBytes = file->file.size();

    ListingReader reader(file->source, gzipFilePath, consumer);
    QFuture<InflatedChunk> pending = inflateNext(file, chunkBytes);
    // Each turn of the loop can cost a frame's wait; turning it for every chunk made a listing take
    // ten times as long while the window drew. A few turns a frame keep it drawing and answering.
    QElapsedTimer sinceYield;
    sinceYield.start();
    for (;;) {
        const InflatedChunk chunk = co_await pending;
        // The worker is done with the source until the next chunk is asked for.
        if (auto end = reader.ending(chunk))
            co_return std::move(*end);
        pending = inflateNext(file, chunkBytes);
        if (!reader.split(chunk))
            co_return Ok();
        if (progress)
            progress(chunk.fileBytesRead, fileBytes);
        if (sinceYield.elapsed() >= yieldEveryMs) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            sinceYield.restart();
        }
    }
}

Result<void> readJsonObjects(QIODevice& gzipped, std::function<bool(simdjson::dom::object)> consumer,
                             qsizetype chunkBytes)
{
    InflatingSource source(&gzipped);
    const auto* file = qobject_cast<const QFileDevice*>(&gzipped);
    ListingReader reader(source, file ? file->fileName() : u"the listing"_s, consumer);
    for (;;) {
        const InflatedChunk chunk = inflate(source, chunkBytes);
        if (auto end = reader.ending(chunk))
            return std::move(*end);
        if (!reader.split(chunk))
            return Ok();
    }
}

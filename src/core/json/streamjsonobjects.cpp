#include "core/json/streamjsonobjects.h"

#include "core/gzip.h"
#include "core/json/jsonelementsplitter.h"
#include "core/json/utf8streamvalidator.h"

#include <QCoroTimer>
#include <QFile>
#include <chrono>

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

} // namespace

QCoro::Task<Result<void>> streamJsonObjects(QString gzipFilePath,
                                            std::function<bool(simdjson::dom::object)> consumer,
                                            qsizetype chunkBytes)
{
    QFile file(gzipFilePath);
    if (!file.open(QIODevice::ReadOnly))
        co_return Err{Failures::storage(u"Could not open "_s + gzipFilePath + u": "_s + file.errorString())};

    GzipReader reader(&file);
    Utf8StreamValidator utf8;
    JsonElementSplitter splitter;
    ElementDecoder decoder;
    const auto onElement = [&](std::string_view text) {
        const auto object = decoder.decode(text);
        return !object || consumer(*object);
    };

    for (;;) {
        const std::optional<QByteArray> chunk = reader.next(chunkBytes);
        if (!chunk) {
            if (file.error() != QFileDevice::NoError)
                co_return Err{
                    Failures::storage(u"Could not read "_s + gzipFilePath + u": "_s + file.errorString())};
            co_return Err{Failures::badResponse(reader.errorString())};
        }
        if (chunk->isEmpty())
            break;
        const std::string_view bytes(chunk->constData(), size_t(chunk->size()));
        if (!utf8.add(bytes))
            co_return Err{Failures::badResponse(u"The listing is not valid UTF-8"_s)};
        if (!splitter.addChunk(bytes, onElement))
            co_return Ok();
        // Let the window draw between chunks.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    if (!utf8.finish())
        co_return Err{Failures::badResponse(u"The listing is not valid UTF-8: it ends inside a character"_s)};
    if (!splitter.started())
        co_return Err{Failures::badResponse(StreamJson::formatErrorText())};
    co_return Ok();
}

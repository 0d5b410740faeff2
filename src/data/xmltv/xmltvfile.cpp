/*
 * Feeds a guide file to an XmltvReader in pieces, so neither the file nor its inflated form is
 * held here whole. GuideBytes hides whether the bytes are compressed, and an empty piece from it
 * ends the loop, after which the reader's finish decides whether the guide was complete. The two
 * entry points run the same loop and differ in the pause between pieces.
 */
#include "data/xmltv/xmltvfile.h"

#include "core/failures.h"
#include "core/gzip.h"

#include <QCoroTimer>
#include <QFile>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype chunkSize = 1024 * 1024;

// The file's bytes, inflated when they begin with the gzip magic.
class GuideBytes
{
public:
    explicit GuideBytes(const QString& path) : m_file(path) {}

    std::optional<Failure> open()
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return Failures::storage(m_file.errorString());
        // Peeking leaves the read position at zero, so the inflater still sees the whole gzip
        // header. A file shorter than two bytes counts as plain.
        const QByteArray head = m_file.peek(2);
        if (head.size() == 2 && quint8(head[0]) == 0x1F && quint8(head[1]) == 0x8B)
            m_gzip = std::make_unique<GzipReader>(&m_file);
        return std::nullopt;
    }

    // The next piece; empty at the end.
    Result<QByteArray> next()
    {
        if (m_gzip) {
            std::optional<QByteArray> piece = m_gzip->next(chunkSize);
            if (!piece)
                return Err{Failures::badResponse(m_gzip->errorString())};
            return Ok(std::move(*piece));
        }
        QByteArray piece = m_file.read(chunkSize);
        // QFile::read gives an empty array both at the end and on failure, and only error() tells
        // them apart.
        if (piece.isEmpty() && m_file.error() != QFileDevice::NoError)
            return Err{Failures::storage(m_file.errorString())};
        return Ok(std::move(piece));
    }

private:
    // Declared before m_gzip, which points to it, so the inflater is destroyed first.
    QFile m_file;
    std::unique_ptr<GzipReader> m_gzip;
};

Result<void> finished(XmltvReader& reader)
{
    if (!reader.finish())
        return Err{Failures::badResponse(reader.errorString())};
    return Ok();
}

} // namespace

namespace XmltvFile {

Result<void> read(const QString& path, XmltvReader& reader)
{
    GuideBytes bytes(path);
    if (std::optional<Failure> failure = bytes.open())
        return Err{*failure};
    while (true) {
        Result<QByteArray> piece = bytes.next();
        if (!piece.isOk())
            return Err{piece.failure()};
        if (piece.value().isEmpty())
            return finished(reader);
        if (!reader.feed(piece.value()))
            return Err{Failures::badResponse(reader.errorString())};
    }
}

// The path is taken by value because the coroutine outlives the call; the reader is only pointed
// to and must live until the task ends.
QCoro::Task<Result<void>> readYielding(QString path, XmltvReader* reader)
{
    GuideBytes bytes(path);
    if (std::optional<Failure> failure = bytes.open())
        co_return Err{*failure};
    while (true) {
        Result<QByteArray> piece = bytes.next();
        if (!piece.isOk())
            co_return Err{piece.failure()};
        if (piece.value().isEmpty())
            co_return finished(*reader);
        if (!reader->feed(piece.value()))
            co_return Err{Failures::badResponse(reader->errorString())};
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
}

} // namespace XmltvFile

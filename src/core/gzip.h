#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <optional>

class QIODevice;

// gzip (RFC 1952) over zlib: whole buffers here, streams in GzipWriter and GzipReader.
namespace Gzip {

constexpr int defaultLevel = 6;

// Longer than 2 bytes and starts with the gzip magic 1F 8B.
bool looksCompressed(QByteArrayView bytes);
QByteArray compress(QByteArrayView bytes, int level = defaultLevel);
// nullopt when the bytes are not one or more complete gzip members (truncated, corrupt, a bad
// checksum, or trailing bytes that are not another member).
std::optional<QByteArray> decompress(QByteArrayView bytes);

} // namespace Gzip

// Streams deflate output into a device (a file being written), piece by piece, so a large text is
// never held whole. The device is borrowed; nothing is written after a failure.
class GzipWriter
{
public:
    explicit GzipWriter(QIODevice* out, int level = Gzip::defaultLevel);
    ~GzipWriter();
    GzipWriter(const GzipWriter&) = delete;
    GzipWriter& operator=(const GzipWriter&) = delete;

    bool write(QByteArrayView bytes);
    // Writes the rest of the stream and the trailer; the device stays open.
    bool finish();
    QString errorString() const { return m_error; }

private:
    bool pump(int flush);

    struct State;
    std::unique_ptr<State> m_state;
    QIODevice* m_out;
    QString m_error;
    bool m_finished = false;
};

// Reads a gzip stream from a device (a file) lazily, chunk by chunk. Concatenated members are read
// as one stream. The device is borrowed and read synchronously.
class GzipReader
{
public:
    explicit GzipReader(QIODevice* in);
    ~GzipReader();
    GzipReader(const GzipReader&) = delete;
    GzipReader& operator=(const GzipReader&) = delete;

    // Up to maxBytes of decompressed data; an empty array at the end, nullopt on an error (a
    // truncated or corrupt stream, or a read error).
    std::optional<QByteArray> next(qsizetype maxBytes = 256 * 1024);
    bool atEnd() const { return m_atEnd; }
    QString errorString() const { return m_error; }

private:
    bool fillInput();
    std::optional<QByteArray> fail(QString error);

    struct State;
    std::unique_ptr<State> m_state;
    QIODevice* m_in;
    QByteArray m_input;
    QString m_error;
    bool m_inputEnded = false;
    bool m_memberEnded = false;
    bool m_sawInput = false;
    bool m_atEnd = false;
};

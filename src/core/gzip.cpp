/*
 * Compresses and decompresses gzip data with zlib, as whole buffers or piece by piece through a
 * QIODevice. Each path runs the same kind of loop: point zlib at input and at free output space,
 * call deflate or inflate, and take the number of bytes produced from the drop in avail_out. A
 * GzipWriter needs its write calls followed by finish, while a GzipReader is drained by repeated
 * calls to next. In both classes a non-empty m_error is a lasting state that makes later calls
 * fail at once.
 */
#include "core/gzip.h"

#include <QIODevice>
#include <QScopeGuard>
#include <algorithm>
#include <climits>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// windowBits 15 plus 16 selects the gzip wrapper (header and CRC-32 trailer) in zlib.
constexpr int gzipWindowBits = 15 + 16;
constexpr qsizetype chunkSize = 64 * 1024;

QString zlibError(const z_stream& zs, int rc)
{
    // zlib leaves msg null for some errors, so the bare code has to serve, as in "zlib error -2".
    if (zs.msg)
        return QString::fromLatin1(zs.msg);
    return u"zlib error "_s + QString::number(rc);
}

} // namespace

namespace Gzip {

bool looksCompressed(QByteArrayView bytes)
{
    // The casts matter where char is signed: 0x8B would otherwise compare as -117 and never match.
    return bytes.size() > 2 && quint8(bytes[0]) == 0x1F && quint8(bytes[1]) == 0x8B;
}

QByteArray compress(QByteArrayView bytes, int level)
{
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, gzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    const auto end = qScopeGuard([&] { deflateEnd(&zs); });

    QByteArray out;
    // Only a starting size: the loop grows the buffer whenever less than chunkSize is free, so a
    // low estimate does no harm.
    out.resize(qsizetype(deflateBound(&zs, uLong(std::min<qsizetype>(bytes.size(), UINT_MAX)))) + 32);
    qsizetype written = 0;
    auto* in = reinterpret_cast<const Bytef*>(bytes.data());
    qsizetype remaining = bytes.size();
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // avail_in is a 32-bit count, so larger input is fed in slices, the next one only after
        // zlib has used up the last.
        if (zs.avail_in == 0 && remaining > 0) {
            const auto take = std::min<qsizetype>(remaining, UINT_MAX);
            zs.next_in = const_cast<Bytef*>(in);
            zs.avail_in = uInt(take);
            in += take;
            remaining -= take;
        }
        if (out.size() - written < chunkSize)
            out.resize(out.size() + std::max(chunkSize, out.size() / 2));
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + written);
        zs.avail_out = uInt(std::min<qsizetype>(out.size() - written, UINT_MAX));
        const uInt before = zs.avail_out;
        // Z_FINISH may be asked for only once the last slice is handed over, and is then repeated
        // until Z_STREAM_END. Empty input starts with it and still yields a complete gzip member.
        rc = deflate(&zs, remaining > 0 ? Z_NO_FLUSH : Z_FINISH);
        written += before - zs.avail_out;
        // A finished stream has at least a header and trailer, so an empty result can only mean
        // failure.
        if (rc == Z_STREAM_ERROR)
            return {};
    }
    out.truncate(written);
    return out;
}

std::optional<QByteArray> decompress(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    z_stream zs{};
    if (inflateInit2(&zs, gzipWindowBits) != Z_OK)
        return std::nullopt;
    const auto end = qScopeGuard([&] { inflateEnd(&zs); });

    QByteArray out;
    // A guess at the unpacked size, capped so that large input does not reserve too much up front:
    // 1 MiB reserves 4 MiB, 100 MiB reserves 64 MiB. Appending can still grow past it.
    out.reserve(std::min<qsizetype>(bytes.size() * 4, 64 * 1024 * 1024));
    char buffer[chunkSize];
    auto* in = reinterpret_cast<const Bytef*>(bytes.data());
    qsizetype remaining = bytes.size();
    for (;;) {
        if (zs.avail_in == 0 && remaining > 0) {
            const auto take = std::min<qsizetype>(remaining, UINT_MAX);
            zs.next_in = const_cast<Bytef*>(in);
            zs.avail_in = uInt(take);
            in += take;
            remaining -= take;
        }
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
        if (rc == Z_STREAM_END) {
            if (zs.avail_in == 0 && remaining == 0)
                return out;
            // Another member follows (what `cat a.gz b.gz` makes); garbage fails its header check.
            inflateReset(&zs);
            // The reset leaves next_in and avail_in alone, so the next member is read from exactly
            // where this one stopped.
            continue;
        }
        if (rc == Z_OK)
            continue;
        // Z_BUF_ERROR with nothing left to feed means the stream stopped before its trailer.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && remaining > 0)
            continue;
        return std::nullopt;
    }
}

} // namespace Gzip

// Kept on the heap at a fixed address, because zlib's internal state points back to its z_stream.
// `ready` records that the set-up succeeded and so must be undone.
struct GzipWriter::State
{
    z_stream zs{};
    bool ready = false;
    char buffer[chunkSize];
};

GzipWriter::GzipWriter(QIODevice* out, int level) : m_state(std::make_unique<State>()), m_out(out)
{
    m_state->ready =
        deflateInit2(&m_state->zs, level, Z_DEFLATED, gzipWindowBits, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    if (!m_state->ready)
        m_error = u"Could not start the gzip compressor"_s;
}

// Frees zlib's memory but writes nothing: without finish() the device is left with a stream that
// lacks its end and trailer.
GzipWriter::~GzipWriter()
{
    if (m_state->ready)
        deflateEnd(&m_state->zs);
}

// True means the bytes were accepted, not that they reached the device: deflate may hold them back
// until finish(). An empty view writes nothing and succeeds.
bool GzipWriter::write(QByteArrayView bytes)
{
    if (!m_error.isEmpty())
        return false;
    if (m_finished) {
        m_error = u"Write after the gzip stream was finished"_s;
        return false;
    }
    auto* in = reinterpret_cast<const Bytef*>(bytes.data());
    qsizetype remaining = bytes.size();
    while (remaining > 0) {
        const auto take = std::min<qsizetype>(remaining, UINT_MAX);
        m_state->zs.next_in = const_cast<Bytef*>(in);
        m_state->zs.avail_in = uInt(take);
        in += take;
        remaining -= take;
        if (!pump(Z_NO_FLUSH))
            return false;
    }
    return true;
}

bool GzipWriter::finish()
{
    if (!m_error.isEmpty())
        return false;
    if (m_finished)
        return true;
    m_state->zs.next_in = nullptr;
    m_state->zs.avail_in = 0;
    if (!pump(Z_FINISH))
        return false;
    m_finished = true;
    return true;
}

// Runs deflate and passes its output to the device until the step asked for is complete.
// Z_BUF_ERROR is let through, since it only means that no progress was possible.
bool GzipWriter::pump(int flush)
{
    z_stream& zs = m_state->zs;
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef*>(m_state->buffer);
        zs.avail_out = sizeof m_state->buffer;
        const int rc = deflate(&zs, flush);
        if (rc == Z_STREAM_ERROR) {
            m_error = zlibError(zs, rc);
            return false;
        }
        const qsizetype produced = qsizetype(sizeof m_state->buffer - zs.avail_out);
        if (produced > 0 && m_out->write(m_state->buffer, produced) != produced) {
            m_error = m_out->errorString();
            if (m_error.isEmpty())
                m_error = u"Could not write the compressed data"_s;
            return false;
        }
        // Without a flush, a full buffer may hide more pending output, so the loop ends only when
        // input is used up and room is left. A finish ends only at Z_STREAM_END.
        if (flush == Z_FINISH ? rc == Z_STREAM_END : (zs.avail_in == 0 && zs.avail_out != 0))
            return true;
    }
}

struct GzipReader::State
{
    z_stream zs{};
    bool ready = false;
};

GzipReader::GzipReader(QIODevice* in) : m_state(std::make_unique<State>()), m_in(in)
{
    m_state->ready = inflateInit2(&m_state->zs, gzipWindowBits) == Z_OK;
    if (!m_state->ready)
        m_error = u"Could not start the gzip decompressor"_s;
}

GzipReader::~GzipReader()
{
    if (m_state->ready)
        inflateEnd(&m_state->zs);
}

std::optional<QByteArray> GzipReader::fail(QString error)
{
    m_error = std::move(error);
    return std::nullopt;
}

// Call only when avail_in is 0, because it overwrites m_input, which next_in points into.
bool GzipReader::fillInput()
{
    m_input.resize(chunkSize);
    const qint64 n = m_in->read(m_input.data(), chunkSize);
    if (n < 0) {
        m_error = m_in->errorString();
        if (m_error.isEmpty())
            m_error = u"Could not read the compressed data"_s;
        return false;
    }
    // Zero bytes counts as the end for good, so the device must not return 0 for data that is
    // merely late.
    if (n == 0)
        m_inputEnded = true;
    else
        m_sawInput = true;
    m_state->zs.next_in = reinterpret_cast<Bytef*>(m_input.data());
    m_state->zs.avail_in = uInt(n);
    return true;
}

// Fills the array across as many reads and members as it takes, so a result shorter than asked for
// means the end was reached. On an error, what this call had already unpacked is dropped.
std::optional<QByteArray> GzipReader::next(qsizetype maxBytes)
{
    if (!m_error.isEmpty())
        return std::nullopt;
    if (m_atEnd)
        return QByteArray();
    z_stream& zs = m_state->zs;
    // At least one byte is asked for, because an empty array would tell the caller that the stream
    // is over.
    QByteArray out(std::max<qsizetype>(maxBytes, 1), Qt::Uninitialized);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(std::min<qsizetype>(out.size(), UINT_MAX));
    const uInt room = zs.avail_out;
    while (zs.avail_out > 0) {
        if (zs.avail_in == 0 && !m_inputEnded && !fillInput())
            return std::nullopt;
        // Whether another member follows is known only after the refill above, so the end of a
        // member is acted on here, possibly in a later call.
        if (m_memberEnded) {
            if (zs.avail_in == 0 && m_inputEnded) {
                m_atEnd = true;
                break;
            }
            inflateReset(&zs);
            m_memberEnded = false;
        }
        if (zs.avail_in == 0 && m_inputEnded)
            return fail(m_sawInput ? u"The gzip data ends before its end marker"_s
                                   : u"The gzip data is empty"_s);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END)
            m_memberEnded = true;
        else if (rc == Z_BUF_ERROR && zs.avail_in == 0)
            continue;
        else if (rc != Z_OK)
            return fail(u"The gzip data is corrupt: "_s + zlibError(zs, rc));
    }
    out.truncate(qsizetype(room - zs.avail_out));
    return out;
}

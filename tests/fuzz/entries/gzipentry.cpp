#include "core/gzip.h"
#include "fuzzchunks.h"
#include "fuzzentries.h"

#include <QBuffer>

namespace FuzzEntries {

namespace {

// Everything a stream reader gives, asking for pieces of the cut sizes; nullopt when it fails.
std::optional<QByteArray> readStreamed(QByteArrayView bytes, FuzzChunks& chunks)
{
    QByteArray data = bytes.toByteArray();
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    GzipReader reader(&device);
    QByteArray all;
    for (;;) {
        const auto piece = reader.next(qsizetype(1 + chunks.next() % 5000));
        if (!piece)
            return std::nullopt;
        if (piece->isEmpty()) {
            FUZZ_CHECK(reader.atEnd(), "an empty piece means the end");
            return all;
        }
        all += *piece;
        // A bomb is not a finding here: stop once it is plainly one.
        if (all.size() > 64 * 1024 * 1024)
            return all;
    }
}

} // namespace

void gzip(Bytes input)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(input.data()), qsizetype(input.size()));
    FuzzChunks chunks(input);

    // The whole-buffer and the streamed reader agree on every input: the same text, or both refuse it.
    const auto whole = Gzip::decompress(bytes);
    const auto streamed = readStreamed(bytes, chunks);
    FUZZ_CHECK(whole.has_value() == streamed.has_value(), "whole and streamed reading agree on success");
    if (whole && whole->size() <= 64 * 1024 * 1024)
        FUZZ_CHECK(*whole == *streamed, "whole and streamed reading give the same text");

    // Any bytes come back from their compressed form, written whole or in pieces.
    const QByteArray packed = Gzip::compress(bytes);
    FUZZ_CHECK(Gzip::looksCompressed(packed), "compressed data starts with the gzip magic");
    const auto unpacked = Gzip::decompress(packed);
    FUZZ_CHECK(unpacked && *unpacked == bytes, "compressed data comes back");

    QByteArray written;
    {
        QBuffer device(&written);
        device.open(QIODevice::WriteOnly);
        GzipWriter writer(&device);
        qsizetype at = 0;
        for (std::size_t size : chunks.sizes(input.size(), 700)) {
            FUZZ_CHECK(writer.write(bytes.sliced(at, qsizetype(size))), "a piece is written");
            at += qsizetype(size);
        }
        FUZZ_CHECK(writer.finish(), "the stream is finished");
    }
    const auto rewritten = Gzip::decompress(written);
    FUZZ_CHECK(rewritten && *rewritten == bytes, "data written in pieces comes back");
}

} // namespace FuzzEntries

#include "core/json/jsonelementsplitter.h"
#include "core/json/streamjsonobjects.h"
#include "fuzzchunks.h"
#include "fuzzentries.h"

#include <QBuffer>
#include <algorithm>
#include <zlib.h>

namespace FuzzEntries {

namespace {

// The text as one gzip member of stored deflate blocks: the reader inflates it as it does any cached
// listing, and no compressor (a quarter of a megabyte of state) is set up for every input.
QByteArray storedGzip(std::string_view text)
{
    QByteArray out("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10);
    const auto appendLittleEndian = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xff);
    };
    std::size_t at = 0;
    do {
        const auto length = std::uint32_t(std::min<std::size_t>(text.size() - at, 0xffff));
        out += char(at + length == text.size() ? 1 : 0);
        appendLittleEndian(length, 2);
        appendLittleEndian(~length, 2);
        out.append(text.data() + at, qsizetype(length));
        at += length;
    } while (at < text.size());
    appendLittleEndian(std::uint32_t(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(text.data()),
                                           uInt(text.size()))),
                       4);
    appendLittleEndian(std::uint32_t(text.size()), 4);
    return out;
}

} // namespace

void jsonStream(Bytes input)
{
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    // The cached listing's reading without its pool thread, whose hand-off per chunk would cost more
    // than the reading of an input this size.
    QByteArray packed = storedGzip(text);
    QBuffer listing(&packed);
    listing.open(QIODevice::ReadOnly);

    // What the stream must deliver: the elements that decode to objects, as the whole text splits.
    // One parser for every input: its buffers are made once.
    static simdjson::dom::parser parser;
    JsonElementSplitter splitter;
    std::vector<std::string> expected;
    for (const std::string& element : splitter.addChunk(text)) {
        simdjson::dom::object object;
        if (parser.parse(element).get_object().get(object) == simdjson::SUCCESS)
            expected.push_back(simdjson::minify(object));
    }
    const bool validUtf8 = simdjson::validate_utf8(text.data(), text.size());

    FuzzChunks chunks(input);
    // Small pieces cut characters and elements apart; larger ones keep the run fast.
    const qsizetype chunkBytes = qsizetype(1 + chunks.next() % ((chunks.next() & 1) ? 64 : 8192));
    const std::size_t stopAfter = expected.empty() ? 0 : chunks.next() % (expected.size() * 2);
    std::vector<std::string> got;
    const Result<void> result = readJsonObjects(
        listing,
        [&](simdjson::dom::object object) {
            got.push_back(simdjson::minify(object));
            return got.size() <= stopAfter;
        },
        chunkBytes);

    if (!validUtf8) {
        FUZZ_CHECK(got.size() <= expected.size(), "malformed text delivers no extra object");
        return;
    }
    const bool stopped = got.size() == stopAfter + 1;
    FUZZ_CHECK(result.isOk() == (splitter.started() || stopped), "the stream fails only without a top-level bracket");
    FUZZ_CHECK(got.size() == (stopped ? stopAfter + 1 : expected.size()), "every object arrives, until the consumer stops");
    for (std::size_t i = 0; i < got.size(); ++i)
        FUZZ_CHECK(got[i] == expected[i], "object " + std::to_string(i) + " arrives as the whole text gives it");
}

} // namespace FuzzEntries

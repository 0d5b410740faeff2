#include "core/gzip.h"
#include "core/json/jsondocument.h"
#include "core/json/jsonelementsplitter.h"
#include "core/json/streamjsonobjects.h"
#include "fuzzchunks.h"
#include "fuzzentries.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>

namespace FuzzEntries {

void jsonStream(Bytes input)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("listing.jsonz"));
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the listing file opens");
        file.write(Gzip::compress(QByteArrayView(text.data(), qsizetype(text.size()))));
    }

    // What the stream must deliver: the elements that decode to objects, as the whole text splits.
    JsonElementSplitter splitter;
    std::vector<std::string> expected;
    for (const std::string& element : splitter.addChunk(text)) {
        if (const auto document = JsonDocument::parse(element); document && document->root().is_object())
            expected.push_back(simdjson::minify(document->root()));
    }
    const bool validUtf8 = simdjson::validate_utf8(text.data(), text.size());

    FuzzChunks chunks(input);
    // Small pieces cut characters and elements apart; larger ones keep the run fast.
    const qsizetype chunkBytes = qsizetype(1 + chunks.next() % ((chunks.next() & 1) ? 64 : 8192));
    const std::size_t stopAfter = expected.empty() ? 0 : chunks.next() % (expected.size() * 2);
    std::vector<std::string> got;
    const Result<void> result = QCoro::waitFor(streamJsonObjects(
        path,
        [&](simdjson::dom::object object) {
            got.push_back(simdjson::minify(object));
            return got.size() <= stopAfter;
        },
        chunkBytes));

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

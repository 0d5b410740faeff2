#include "core/json/jsonelementsplitter.h"
#include "fuzzchunks.h"
#include "fuzzentries.h"
#include "support/bytewisesplitter.h"

#include <string>
#include <vector>

namespace FuzzEntries {

void jsonSplitter(Bytes input)
{
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    // The byte-at-a-time rules are the reference the block-wise scanner must agree with at every cut.
    BytewiseSplitter reference;
    const std::vector<std::string> expected = reference.add(text);

    FuzzChunks chunks(input);
    for (int round = 0; round < 3; ++round) {
        JsonElementSplitter splitter;
        std::vector<std::string> got;
        std::size_t at = 0;
        // One whole chunk first, then cuts of up to 16, then of up to 200 bytes.
        const std::vector<std::size_t> cuts = round == 0 ? std::vector<std::size_t>{text.size()}
                                                         : chunks.sizes(text.size(), round == 1 ? 16 : 200);
        for (std::size_t size : cuts) {
            for (auto& element : splitter.addChunk(text.substr(at, size)))
                got.push_back(std::move(element));
            at += size;
        }
        FUZZ_CHECK(splitter.started() == reference.started, "started agrees with the character rules");
        FUZZ_CHECK(got.size() == expected.size(), "as many elements as the character rules give");
        for (std::size_t i = 0; i < got.size(); ++i)
            FUZZ_CHECK(got[i] == expected[i], "element " + std::to_string(i) + " agrees with the character rules");
    }

    // A consumer that stops takes no further element, and the elements before agree.
    if (!expected.empty()) {
        JsonElementSplitter splitter;
        const std::size_t stopAfter = chunks.next() % expected.size();
        std::size_t seen = 0;
        const bool goOn = splitter.addChunk(text, [&](std::string_view element) {
            FUZZ_CHECK(element == expected[seen], "an element handed to a consumer agrees");
            return seen++ < stopAfter;
        });
        FUZZ_CHECK(!goOn && seen == stopAfter + 1, "the splitter stops when its consumer does");
    }
}

} // namespace FuzzEntries

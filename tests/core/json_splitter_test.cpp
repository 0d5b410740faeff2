/*
 * Checks the splitter that cuts the elements of a large JSON document out of a stream, returning
 * each object or array inside the top level as its own text and skipping scalars. A splitter
 * carries its state from chunk to chunk, so the central rule is that the position of the cuts must
 * not change the result. That is tried with all pairs of cuts in one tricky document, and with
 * random input against a bytewise reference splitter.
 */
#include "core/json/jsonelementsplitter.h"
#include "support/bytewisesplitter.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using Texts = std::vector<std::string>;

Texts splitWhole(std::string_view document)
{
    JsonElementSplitter splitter;
    return splitter.addChunk(document);
}

// The cuts must be in ascending order and within the document. Two equal cuts give an empty chunk,
// which must change nothing.
Texts splitInPieces(std::string_view document, const std::vector<size_t>& cuts)
{
    JsonElementSplitter splitter;
    Texts out;
    size_t from = 0;
    for (size_t cut : cuts) {
        for (auto& text : splitter.addChunk(document.substr(from, cut - from)))
            out.push_back(std::move(text));
        from = cut;
    }
    // The rest after the last cut; it is empty when that cut is at the end of the document.
    for (auto& text : splitter.addChunk(document.substr(from)))
        out.push_back(std::move(text));
    return out;
}

// Escapes, multi-byte characters, brackets and quotes inside strings, scalars between elements.
const std::string first =
    R"({"name":"Caf\u00e9 \"Noir\" – été 😀","url":"http:\/\/x\/a]b}","tags":["a","[b]"],"esc":"back\\slash\\"})";
// The value of "k" is an escaped backslash, an escaped quote and a brace. Reading the third
// backslash wrongly would end the string early and take the brace for a closing one.
const std::string second = R"({"nested":{"deep":[1,{"x":"}"}]},"k":"\\\"}"})";
const std::string third = R"([{"in":"an array"},"{"])";
// Has to stand below the three elements, since it is built from them when the program starts.
const std::string document =
    "\xEF\xBB\xBF [ " + first + " , 7 , \"str{with[brackets\\\"\" , null, " + second + ",\n" + third + " ]\n";

} // namespace

TEST(JsonElementSplitter, SameElementsWhereverTheChunksAreCut)
{
    const Texts expected = {first, second, third};
    ASSERT_EQ(splitWhole(document), expected);
    // Covers cuts inside an escape, a multi-byte character and the byte order mark, as well as
    // empty chunks at the start, middle and end.
    for (size_t i = 0; i <= document.size(); ++i)
        for (size_t j = i; j <= document.size(); ++j)
            ASSERT_EQ(splitInPieces(document, {i, j}), expected) << "cut at " << i << " and " << j;

    std::vector<size_t> everyByte;
    for (size_t i = 1; i < document.size(); ++i)
        everyByte.push_back(i);
    EXPECT_EQ(splitInPieces(document, everyByte), expected);
}

TEST(JsonElementSplitter, DocumentShapes)
{
    struct Row
    {
        const char* name;
        std::string input;
        Texts expected;
        bool started;
    };
    // started tells whether a top-level bracket was seen, not whether elements were found: an
    // array of numbers has started but yields none. Elements are cut by brackets and strings
    // without being validated, so {"a":1,} is passed on, while one that is never closed is held
    // back.
    const std::vector<Row> rows = {
        {"array of numbers", "[1, 2, 3.5, -4]", {}, true},
        {"object keyed by ids, scalar values skipped",
         R"({"12":{"id":12},"x":5,"y":"text","13":{"id":13}})",
         {R"({"id":12})", R"({"id":13})"},
         true},
        {"keys holding brackets, colons and escaped quotes",
         R"({"a{b:":{"id":1},"c\":[d":{"id":2}})",
         {R"({"id":1})", R"({"id":2})"},
         true},
        {"text values holding commas and brackets",
         R"({"note":"a, b {c}","1":{"id":1},"2":"x]"})",
         {R"({"id":1})"},
         true},
        {"array texts holding brackets", R"(["a{b", "x]", {"id":1}])", {R"({"id":1})"}, true},
        {"arrays are elements too", R"([[1,2],{"a":[3]}])", {"[1,2]", R"({"a":[3]})"}, true},
        {"array member values", R"({"1":[{"x":1}],"2":{"y":2}})", {R"([{"x":1}])", R"({"y":2})"}, true},
        {"text before the top-level bracket",
         "Warning: deprecated in api.php\n[{\"a\":1}]",
         {R"({"a":1})"},
         true},
        {"invalid element still cut", R"([{"a":1,},{"b":2}])", {R"({"a":1,})", R"({"b":2})"}, true},
        {"cut off inside the last element", R"([{"a":1},{"b":{"c":)", {R"({"a":1})"}, true},
        {"an element after the top level closed", R"([{"a":1}] {"b":2})", {R"({"a":1})", R"({"b":2})"}, true},
        {"html page without brackets", "<html><body>Not found</body></html>", {}, false},
        {"bare number", "42", {}, false},
        {"empty", "", {}, false},
    };
    for (const auto& row : rows) {
        // A fresh splitter for each row, because the state of the previous document would carry
        // over.
        JsonElementSplitter splitter;
        EXPECT_EQ(splitter.addChunk(row.input), row.expected) << row.name;
        EXPECT_EQ(splitter.started(), row.started) << row.name;
    }
}

TEST(JsonElementSplitter, StopsWhenTheSinkSaysSo)
{
    JsonElementSplitter splitter;
    int seen = 0;
    const bool goOn =
        splitter.addChunk(R"([{"a":1},{"a":2},{"a":3}])", [&](std::string_view) { return ++seen < 2; });
    EXPECT_FALSE(goOn);
    EXPECT_EQ(seen, 2);
}

TEST(JsonElementSplitter, CutsRandomInputLikeTheBytewiseRules)
{
    // Heavy on backslashes, quotes and brackets so that runs of escapes cross the 64-byte blocks.
    const std::string alphabet = "{}[]\"\"\\\\\\,:a 1\xC3\xA9";
    std::mt19937 random(20240305);
    for (int trial = 0; trial < 3000; ++trial) {
        std::string input(trial % 2 ? "[" : "{\"k\":");
        const size_t length = random() % 400;
        // Single bytes are drawn, so the two bytes of the last character often appear apart and
        // the input may be invalid UTF-8.
        for (size_t i = 0; i < length; ++i)
            input += alphabet[random() % alphabet.size()];
        BytewiseSplitter reference;
        JsonElementSplitter splitter;
        Texts expected, actual;
        for (size_t at = 0; at < input.size();) {
            // Pieces of 1 to 150 bytes, so some are shorter than a 64-byte block and some span
            // more than two.
            const size_t piece = 1 + random() % 150;
            const std::string_view chunk = std::string_view(input).substr(at, piece);
            for (auto& text : reference.add(chunk))
                expected.push_back(std::move(text));
            for (auto& text : splitter.addChunk(chunk))
                actual.push_back(std::move(text));
            // May step past the end on the last piece, which substr has already shortened; the
            // loop then stops.
            at += piece;
        }
        ASSERT_EQ(actual, expected) << "input: " << input;
    }
}

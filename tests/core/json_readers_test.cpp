/*
 * Pins down how loosely typed JSON is turned into integers, booleans, texts, decimals, dates,
 * lists and base64 texts. Most tests are tables: a literal is wrapped in an object under "v",
 * parsed, and read back through a Json view. The views point into their JsonDocument, so the
 * parsed documents are kept in a shared store that is never emptied. The last tests cover views of
 * moved documents and tryDecodeJson, which tolerates noise ahead of the JSON.
 */
#include "core/json/json.h"
#include "core/json/jsondocument.h"
#include "core/json/jsonvalue.h"
#include "core/json/trydecodejson.h"

#include <QTimeZone>
#include <deque>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Documents outlive the views read from them for the whole test run.
std::deque<JsonDocument>& documents()
{
    // A deque leaves its elements in place when it grows at the end, so stored documents are not
    // moved.
    static std::deque<JsonDocument> all;
    return all;
}

Json parseObject(const std::string& text)
{
    auto document = JsonDocument::parse(text);
    EXPECT_TRUE(document.has_value()) << text;
    // EXPECT does not leave the function, so a failed parse needs its own way out; the empty Json
    // makes the readers find nothing instead of touching a missing document.
    if (!document)
        return Json();
    documents().push_back(std::move(*document));
    // The view is taken from the stored document, because the local one has just been moved from.
    return Json::of(documents().back().root());
}

// An object holding the literal under "v".
Json withValue(const std::string& literal)
{
    // The literal is pasted in as raw JSON, so a text needs its own quotes: "12" in quotes is a
    // text, without them a number.
    return parseObject("{\"v\":" + literal + "}");
}

qint64 utcMs(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

// Numbers, numeric texts and booleans become integers, and halves round away from zero: 2.5 gives
// 3 and -7.5 gives -8. For 0.49999999999999994, adding 0.5 and rounding down would give 1, because
// the sum rounds up to 1.0 in a double. The largest 64-bit value must not pass through a double
// either, which would turn it into 2^63; one more than that value is refused, not clamped.
TEST(JsonReaders, IntegerCoercions)
{
    struct Row
    {
        std::string literal;
        std::optional<qint64> expected;
    };
    const std::vector<Row> rows = {
        {R"("12")", 12},
        {R"(" 12.6 ")", 13},
        {R"("-2.5")", -3},
        {"7.5", 8},
        {"-7.5", -8},
        {"2.5", 3},
        {"0.49999999999999994", 0},
        {"true", 1},
        {"false", 0},
        {R"("")", std::nullopt},
        {R"("   ")", std::nullopt},
        {R"("abc")", std::nullopt},
        {R"("12abc")", std::nullopt},
        {R"("Infinity")", std::nullopt},
        {R"("NaN")", std::nullopt},
        {R"("0x1F")", 31},
        {R"("-0x10")", -16},
        {R"("0x")", std::nullopt},
        {R"("+5")", 5},
        {R"("1e3")", 1000},
        {R"(" \u00a042\u2003")", 42},
        {R"("9223372036854775807")", std::numeric_limits<qint64>::max()},
        {R"("-9223372036854775808")", std::numeric_limits<qint64>::min()},
        {R"("9223372036854775808")", std::nullopt},
        {"1e300", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"null", std::nullopt},
        {"[1]", std::nullopt},
        {"{}", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(withValue(row.literal).integer("v"), row.expected) << row.literal;
    // An empty Json reads like an object without the key.
    EXPECT_EQ(Json().integer("v"), std::nullopt);
}

// In rows with a recognised value the fallback is the opposite of the expected result, so a reader
// that merely returned the fallback would fail. Unknown words, null, arrays and objects do take
// the fallback, while an empty text counts as false.
TEST(JsonReaders, BooleanCoercions)
{
    struct Row
    {
        std::string literal;
        bool fallback;
        bool expected;
    };
    const std::vector<Row> rows = {
        {R"("Yes")", false, true},  {R"(" on ")", false, true},   {R"("TRUE")", false, true},
        {R"("1")", false, true},    {R"("OFF")", true, false},    {R"("no")", true, false},
        {R"("0")", true, false},    {R"("False")", true, false},  {R"("")", true, false},
        {"0.0", true, false},       {"0", true, false},           {"2", false, true},
        {"-1.5", false, true},      {"true", false, true},        {"false", true, false},
        {R"("maybe")", true, true}, {R"("maybe")", false, false}, {"null", true, true},
        {"[]", true, true},         {"{}", false, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(withValue(row.literal).boolean("v", row.fallback), row.expected)
            << row.literal << " fallback " << row.fallback;
    EXPECT_TRUE(withValue("1").boolean("missing", true));
    // Without a given fallback a missing key reads as false.
    EXPECT_FALSE(withValue("1").boolean("missing"));
}

// Texts are trimmed, and a blank one counts as no value. Numbers keep the kind they were written
// in, so 5 and 5.0 give different texts. 18446744073709551615 is 2^64-1, too big for a signed
// integer, and must come out digit for digit, which a double could not do.
TEST(JsonReaders, StrCoercions)
{
    struct Row
    {
        std::string literal;
        std::optional<QString> expected;
    };
    const std::vector<Row> rows = {
        {R"("   ")", std::nullopt},
        {R"(" a b ")", u"a b"_s},
        {R"("\u00e9t\u00e9 \ud83d\ude00")", u"été 😀"_s},
        {"5", u"5"_s},
        {"-12", u"-12"_s},
        {"5.0", u"5.0"_s},
        {"6.8", u"6.8"_s},
        {"-0.0", u"-0.0"_s},
        {"100000000.0", u"100000000.0"_s},
        {"1e21", u"1e+21"_s},
        {"1.5e-7", u"1.5e-7"_s},
        {"0.000001", u"0.000001"_s},
        {"0.1", u"0.1"_s},
        {"18446744073709551615", u"18446744073709551615"_s},
        {"false", u"false"_s},
        {"true", u"true"_s},
        {"[1]", std::nullopt},
        {"{}", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(withValue(row.literal).str("v"), row.expected) << row.literal;
    // text() is str() with a fallback, so a blank text takes the fallback just as a missing key
    // does.
    EXPECT_EQ(withValue(R"("  ")").text("v", u"fallback"_s), u"fallback"_s);
    EXPECT_EQ(withValue("7").text("v", u"fallback"_s), u"7"_s);
    EXPECT_EQ(withValue("7").text("missing"), QString());
}

// Stricter than integer(): booleans and hexadecimal texts are refused. Out of range has two sides:
// "1e-400" is too small for a double and becomes 0, while "1e400" is too large and gives no value.
TEST(JsonReaders, DecimalCoercions)
{
    struct Row
    {
        std::string literal;
        std::optional<double> expected;
    };
    const std::vector<Row> rows = {
        {R"("6.8")", 6.8},
        {R"(" 3 ")", 3.0},
        {"7", 7.0},
        {"-2.25", -2.25},
        {R"(".5")", 0.5},
        {R"("1e-400")", 0.0},
        {R"("n/A")", std::nullopt},
        {R"("")", std::nullopt},
        {R"("Infinity")", std::nullopt},
        {R"("1e400")", std::nullopt},
        {R"("0x10")", std::nullopt},
        {"true", std::nullopt},
        {"[]", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(withValue(row.literal).decimal("v"), row.expected) << row.literal;
}

// Numbers up to 10^11 are seconds and larger ones milliseconds: 1700000000 is multiplied by 1000,
// 1700000000000 is taken as it stands. Zero, negative values and moments after the start of 2100
// are no date. A text without an offset is read as UTC; with one, the offset is subtracted, so
// 20:00 at -05:30 is 01:30 UTC on the next day.
TEST(JsonReaders, DateTimeCoercions)
{
    struct Row
    {
        std::string literal;
        std::optional<qint64> expectedUtcMs;
    };
    const qint64 instant = 1'700'000'000'000;
    const std::vector<Row> rows = {
        {"1700000000", instant},
        {R"("1700000000")", instant},
        {R"(" 1700000000 ")", instant},
        {"1700000000000", instant},
        {"1700000000.9", instant},
        {"0", std::nullopt},
        {R"("0")", std::nullopt},
        {R"("")", std::nullopt},
        {"-5", std::nullopt},
        {"4102444800", 4'102'444'800'000},    // 2100-01-01T00:00:00Z in seconds: still in
        {"4102444800000", 4'102'444'800'000}, // the same in milliseconds
        {"4102444800001", std::nullopt},      // one millisecond later
        {"100000000000", std::nullopt},       // 10^11 still counts as seconds: year 5138
        {"100000000001", 100'000'000'001},    // above it: milliseconds
        {R"("2024-03-05 20:00:00")", utcMs(2024, 3, 5, 20, 0)},
        {R"("  2024-03-05 20:00:00  ")", utcMs(2024, 3, 5, 20, 0)},
        {R"("2024-03-05T20:00:00+02:00")", utcMs(2024, 3, 5, 18, 0)},
        {R"("2024-03-05T20:00:00+0200")", utcMs(2024, 3, 5, 18, 0)},
        {R"("2024-03-05T20:00:00-05:30")", utcMs(2024, 3, 6, 1, 30)},
        {R"("2024-03-05T20:00:00Z")", utcMs(2024, 3, 5, 20, 0)},
        {R"("2024-03-05T20:00:00.123Z")", utcMs(2024, 3, 5, 20, 0, 0, 123)},
        {R"("2024-03-05T20:00:00,5")", utcMs(2024, 3, 5, 20, 0, 0, 500)},
        {R"("20240305T200000Z")", utcMs(2024, 3, 5, 20, 0)},
        {R"("2024-03-05T20")", utcMs(2024, 3, 5, 20, 0)},
        {R"("2024-03-05T20:15")", utcMs(2024, 3, 5, 20, 15)},
        {R"("+002024-03-05T20:00:00Z")", utcMs(2024, 3, 5, 20, 0)},
        {R"("2024-03-05")", std::nullopt},                 // a date without a time
        {R"("2024-03-05T20:00:00+02")", std::nullopt},     // an offset of hours only
        {R"("2024-03-05T20:00:00 +02:00")", std::nullopt}, // only the first space becomes "T"
        {R"("2024-03-05T20:00:00z")", std::nullopt},
        {R"("2024-02-30 10:00:00")", std::nullopt},
        {R"("2024-03-05T25:00:00Z")", std::nullopt},
        {R"("2024-03-05T20:0")", std::nullopt},
        {R"("yesterday")", std::nullopt},
        {"true", std::nullopt},
        {"{}", std::nullopt},
    };
    for (const auto& row : rows) {
        const auto value = withValue(row.literal).dateTime("v");
        // ASSERT, because a value where none is expected, or the reverse, would make the code
        // below read an empty optional.
        ASSERT_EQ(value.has_value(), row.expectedUtcMs.has_value()) << row.literal;
        if (!value)
            continue;
        // Milliseconds since the epoch do not depend on the time zone of the machine, so the
        // result is the same wherever the test runs.
        EXPECT_EQ(value->toMSecsSinceEpoch(), *row.expectedUtcMs) << row.literal;
        // The instant is worked out in UTC, but the value handed to callers must be in local time.
        EXPECT_EQ(value->timeSpec(), Qt::LocalTime) << row.literal;
    }
    EXPECT_EQ(Json::fromEpochSeconds(1'700'000'000)->toMSecsSinceEpoch(), instant);
    EXPECT_EQ(Json::fromEpochSeconds(0), std::nullopt);
}

TEST(JsonReaders, ListOfOrdersKeyedObjectsAndSkipsOtherValues)
{
    auto ids = [](const std::vector<Json>& list) {
        std::vector<qint64> out;
        // An object without an id would show up as -1 instead of vanishing from the list.
        for (const Json& item : list)
            out.push_back(item.integer("id").value_or(-1));
        return out;
    };
    // The document order is 10, 9, x. Expected is x first, then 9 before 10, so the keys are not
    // compared as plain text, which would put "10" before "9". The member y is no object and is
    // dropped.
    const Json keyed = withValue(R"({"10":{"id":10},"9":{"id":9},"x":{"id":0},"y":5})");
    EXPECT_EQ(ids(keyed.objects("v")), (std::vector<qint64>{0, 9, 10}));

    // An array keeps its own order. The inner array is skipped, not flattened, so id 4 does not
    // appear.
    const Json array = withValue(R"([{"id":1},2,"three",null,[{"id":4}],{"id":5}])");
    EXPECT_EQ(ids(array.objects("v")), (std::vector<qint64>{1, 5}));

    EXPECT_TRUE(withValue("5").objects("v").empty());
    EXPECT_TRUE(withValue("{}").objects("missing").empty());
}

// A text is split at commas, semicolons and bars, its parts are trimmed and empty ones dropped:
// "en, de;;fr|" gives three. Array elements are not split; null and empty ones are dropped, and
// nested arrays or objects come back as compact JSON. A lone number or boolean gives a list of
// one.
TEST(JsonReaders, StringsSplitsTextsAndReadsArrays)
{
    struct Row
    {
        std::string literal;
        QStringList expected;
    };
    const std::vector<Row> rows = {
        {R"("en, de;;fr|")", {u"en"_s, u"de"_s, u"fr"_s}},
        {R"("single")", {u"single"_s}},
        {R"(" ,; ")", {}},
        {R"([" a ",null,"",3])", {u"a"_s, u"3"_s}},
        {R"([true,1.5,[1,2],{"k":"v"}])", {u"true"_s, u"1.5"_s, u"[1,2]"_s, uR"({"k":"v"})"_s}},
        {"5", {u"5"_s}},
        {"false", {u"false"_s}},
        {"null", {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(withValue(row.literal).strings("v"), row.expected) << row.literal;
    EXPECT_TRUE(Json().strings("v").isEmpty());
}

// The text is decoded just when the result is plausible, otherwise the input comes back unchanged,
// spaces included. "abcd" is well-formed base64, but its bytes 69 B7 1D are not UTF-8, so it stays
// "abcd". "AWFiYw==" starts with the byte 01, a control character, and stays as well.
TEST(JsonReaders, DecodeMaybeBase64)
{
    struct Row
    {
        QString input;
        QString expected;
    };
    const std::vector<Row> rows = {
        {u"aGVsbG8="_s, u"hello"_s},
        {u"  SGVsbG8gV29ybGQ=  "_s, u"Hello World"_s},
        {u"w6l0w6k="_s, u"été"_s},
        {u"dGFiCWxpbmUK"_s, u"tab\tline\n"_s}, // tab and line feed are allowed
        {u"abcd"_s, u"abcd"_s},                // decodes to bytes that are not UTF-8
        {u"hello"_s, u"hello"_s},              // length not a multiple of 4
        {u"AWFiYw=="_s, u"AWFiYw=="_s},        // decodes to a control character
        {u"ab=c"_s, u"ab=c"_s},                // padding in the middle
        {u"Zm9v-A=="_s, u"Zm9v-A=="_s},        // base64url alphabet
        {u"===="_s, u"===="_s},                // no bytes
        {u"  "_s, u"  "_s},
        {QString(), QString()},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Json::decodeMaybeBase64(row.input), row.expected) << row.input.toStdString();

    const Json json = parseObject(R"({"title":"SGVsbG8=","blank":"  ","number":1234,"plain":"News at ten"})");
    EXPECT_EQ(json.base64Text("title"), u"Hello"_s);
    // Unlike decodeMaybeBase64, which hands a blank text back, base64Text reports it as no value.
    EXPECT_EQ(json.base64Text("blank"), std::nullopt);
    EXPECT_EQ(json.base64Text("number"), u"1234"_s);
    EXPECT_EQ(json.base64Text("plain"), u"News at ten"_s);
    EXPECT_EQ(json.base64Text("missing"), std::nullopt);
}

TEST(JsonReaders, KeysObjectsAndTheEmptyObject)
{
    const Json json = parseObject(R"({"name":"A","gone":null,"nested":{"n":1},"list":[1]})");
    EXPECT_TRUE(json.has("name"));
    // A member that is null counts as missing, both here and through the index operator.
    EXPECT_FALSE(json.has("gone"));
    EXPECT_FALSE(json["gone"].has_value());
    EXPECT_FALSE(json.has("absent"));
    EXPECT_EQ(json.object("nested").integer("n"), 1);
    // Asking for an object where there is an array, or nothing, gives an empty object, so reads
    // can be chained without a check at each level.
    EXPECT_FALSE(json.object("list").has("n"));
    EXPECT_FALSE(json.object("absent").has("n"));
    EXPECT_EQ(json.object("list").raw().size(), 0u);
    EXPECT_EQ(Json().raw().size(), 0u);
    EXPECT_EQ(Json().text("x", u"d"_s), u"d"_s);
    // The static reader works directly on a parser value, without a Json around it.
    EXPECT_EQ(JsonValue::integer(json["nested"]->get_object().value()["n"].value()), 1);
}

TEST(JsonDocumentTest, ValuesStayValidWhenTheDocumentMoves)
{
    std::vector<JsonDocument> owners;
    std::vector<Json> views;
    for (int i = 0; i < 50; ++i) { // the vector reallocates and moves the documents many times
        owners.push_back(*JsonDocument::parse("{\"i\":" + std::to_string(i) + ",\"s\":\"text " +
                                              std::to_string(i) + "\"}"));
        views.push_back(Json::of(owners.back().root()));
    }
    // The views are read after the last move, so a view tied to the address of its JsonDocument
    // object would fail here.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(views[i].integer("i"), i);
        EXPECT_EQ(views[i].text("s"), u"text "_s + QString::number(i));
    }
}

// A byte order mark, white space and a warning ahead of the JSON are skipped by starting at the
// first bracket. That bracket has to be the right one: in "Notice [x] {...}" parsing starts at
// "[x]" and fails, with no second try at the brace. Text after the JSON is an error too.
TEST(TryDecodeJson, LenientDocuments)
{
    struct Row
    {
        const char* name;
        QByteArray input;
        std::optional<qint64> expectedA; // absent: no document
    };
    const std::vector<Row> rows = {
        {"plain", R"({"a":1})", 1},
        {"padded", " \n\t{\"a\":2}\r\n ", 2},
        {"bom and a warning line",
         "\xEF\xBB\xBFWarning: Undefined index in /srv/api.php on line 3\n{\"a\":3}", 3},
        {"bom only before json", "\xEF\xBB\xBF{\"a\":4}", 4},
        {"unclosed array", "[1,2", std::nullopt},
        {"empty", "", std::nullopt},
        {"white space", "  \n ", std::nullopt},
        {"html", "<html><body>Forbidden</body></html>", std::nullopt},
        {"garbage after json", R"({"a":1} trailing)", std::nullopt},
        {"first bracket is not the json", R"(Notice [x] {"a":1})", std::nullopt},
    };
    for (const auto& row : rows) {
        const auto document = tryDecodeJson(row.input);
        ASSERT_EQ(document.has_value(), row.expectedA.has_value()) << row.name;
        if (document)
            EXPECT_EQ(Json::of(document->root()).integer("a"), row.expectedA) << row.name;
    }

    // The overload for QString must skip the byte order mark as one character, U+FEFF, rather than
    // as three bytes.
    const auto fromText = tryDecodeJson(u"\uFEFFnotice\n[{\"a\":5}]"_s);
    ASSERT_TRUE(fromText.has_value());
    EXPECT_EQ(Json::listOf(fromText->root()).at(0).integer("a"), 5);
}

TEST(TryDecodeJson, LargeDocument)
{
    QByteArray big = "[";
    for (int i = 0; i < 40000; ++i)
        big += (i ? ",{\"id\":" : "{\"id\":") + QByteArray::number(i) + '}';
    big += ']';
    // Makes sure the input really is large, should the loop above ever be changed.
    ASSERT_GT(big.size(), 300 * 1024);
    const auto document = tryDecodeJson(big);
    ASSERT_TRUE(document.has_value());
    const auto list = Json::listOf(document->root());
    ASSERT_EQ(list.size(), 40000u);
    // The last id shows that the document was read to its end; the count alone would not show the
    // right values.
    EXPECT_EQ(list.back().integer("id"), 39999);
}

/*
 * Checks how viewer, media snapshot and resume point records are read from JSON, queried and
 * written back. Test input goes in as text, is parsed by the local helper and reaches the record's
 * fromJson as a view. That function answers an optional, so an unusable record shows up as an
 * empty result. Round trips serialise a record with Boost.JSON and read the text again, which ties
 * writer and reader together.
 */
#include "core/json/json.h"
#include "core/json/jsondocument.h"
#include "data/models/mediasnapshot.h"
#include "data/models/resumepoint.h"
#include "data/models/viewer.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

namespace {

// Keeps the parsed document alive with the view over it.
struct Parsed
{
    explicit Parsed(std::string_view text) : document(JsonDocument::parse(text))
    {
        // A fatal assertion cannot be used in a constructor, so a parse error is only recorded
        // here and json() then answers a default view.
        EXPECT_TRUE(document) << text;
    }
    // The view depends on this object. A temporary Parsed lives until the end of the full
    // expression, so a fromJson call wrapped around it finishes before the document goes away.
    Json json() const { return document ? Json::of(document->root()) : Json(); }
    std::optional<JsonDocument> document;
};

TEST(Viewer, readingRules)
{
    // Values are read leniently: the text "3" becomes colour 3 and "yes" becomes true, while
    // missing ones fall back to 0 and false. A null id counts as a missing one, and both refuse
    // the record.
    const struct
    {
        const char* name;
        std::string_view text;
        // Holds std::nullopt where the record must be refused.
        std::optional<Viewer> viewer;
    } cases[] = {
        {"complete", R"({"id": "m1", "name": "Ann", "colour": "3", "restricted": "yes"})",
         Viewer{u"m1"_s, u"Ann"_s, 3, true}},
        {"defaults", R"({"id": "m1", "name": "Ann"})", Viewer{u"m1"_s, u"Ann"_s, 0, false}},
        {"noName", R"({"id": "m1"})", std::nullopt},
        {"blankName", R"({"id": "m1", "name": " "})", std::nullopt},
        {"noId", R"({"name": "Ann"})", std::nullopt},
        {"nullId", R"({"id": null, "name": "Ann"})", std::nullopt},
        // The default viewer's own entry keeps a name given to it and its flag.
        {"defaultViewer", R"({"id": "", "name": "", "colour": 0, "restricted": false})",
         Viewer::defaultViewer()},
        {"renamedDefaultViewer", R"({"id": "", "name": "Dad", "restricted": true})",
         Viewer{QString(), u"Dad"_s, 0, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Viewer::fromJson(Parsed(c.text).json()), c.viewer);
    }
}

TEST(Viewer, storageIdsAndColours)
{
    EXPECT_EQ(Viewer::defaultViewer().storageIdFor(u"k3x9"_s), u"k3x9"_s);
    // Other viewers get their id appended after an underscore, so k3x9 and m1 give k3x9_m1, while
    // the default viewer uses the playlist id unchanged.
    EXPECT_EQ((Viewer{u"m1"_s, u"Ann"_s}).storageIdFor(u"k3x9"_s), u"k3x9_m1"_s);
    // The index wraps round eight colours in both directions: 10 gives 2 and -1 gives 7. A plain %
    // would leave -1 negative.
    EXPECT_EQ((Viewer{u"m1"_s, u"Ann"_s, 10}).colourIndex(), 2);
    EXPECT_EQ((Viewer{u"m1"_s, u"Ann"_s, -1}).colourIndex(), 7);
    // Only the name and the flag are replaced; id and colour 5 carry over.
    const Viewer edited = Viewer{u"m1"_s, u"Ann"_s, 5, false}.copyWith(u"Anna"_s, true);
    EXPECT_EQ(edited, (Viewer{u"m1"_s, u"Anna"_s, 5, true}));
    EXPECT_EQ(boost::json::serialize(edited.toJson()),
              R"({"id":"m1","name":"Anna","colour":5,"restricted":true})");
}

TEST(MediaSnapshot, keysAndForms)
{
    EXPECT_EQ(MediaSnapshot::keyFor(MediaKind::live, u"1234"_s), u"live:1234"_s);
    const MediaSnapshot film{u"77"_s, MediaKind::movie, u"Film"_s,   std::nullopt, u"http://p/1.jpg"_s,
                             u"77"_s, u"mkv"_s,         std::nullopt};
    // Without a storage key the lookup key is built from kind and id.
    EXPECT_EQ(film.lookupKey(), u"movie:77"_s);
    EXPECT_EQ(boost::json::serialize(film.toJson()),
              R"({"key":"movie:77","id":"77","kind":"movie","title":"Film","subtitle":null,)"
              R"("poster":"http://p/1.jpg","stream_id":"77","ext":"mkv"})");
    // The key deliberately disagrees with the kind. A reader that rebuilt it from kind and id
    // would get movie:77 and fail the round trip below.
    const MediaSnapshot stored = film.withStorageKey(u"episode:9"_s);
    EXPECT_EQ(stored.lookupKey(), u"episode:9"_s);
    // A key passed to toJson wins even over the stored one.
    EXPECT_NE(boost::json::serialize(stored.toJson(u"other"_s)).find(R"("key":"other")"), std::string::npos);
    EXPECT_EQ(MediaSnapshot::fromJson(Parsed(boost::json::serialize(stored.toJson())).json()), stored);
}

TEST(MediaSnapshot, readingRules)
{
    // A numeric id is turned into text and an unknown kind falls back to movie, but a missing id
    // or title refuses the record.
    const auto unknownKind =
        MediaSnapshot::fromJson(Parsed(R"({"id": 5, "title": "T", "kind": "radio"})").json());
    ASSERT_TRUE(unknownKind);
    EXPECT_EQ(unknownKind->kind, MediaKind::movie);
    EXPECT_EQ(unknownKind->id, u"5"_s);
    EXPECT_FALSE(MediaSnapshot::fromJson(Parsed(R"({"id": "5"})").json()));
    EXPECT_FALSE(MediaSnapshot::fromJson(Parsed(R"({"title": "T"})").json()));
}

TEST(ResumePoint, fractionAndResumable)
{
    // The fraction is held between 0 and 1. Resuming needs a position strictly above 60 s and a
    // fraction below 0.95, so 60000 fails, 61000 passes, and of 100000 ms 94999 passes where 95000
    // does not. A zero duration gives fraction 0 instead of a division, which leaves only the 60 s
    // rule to decide.
    const struct
    {
        const char* name;
        qint64 position;
        qint64 duration;
        double fraction;
        bool resumable;
    } cases[] = {
        {"at45sOf90min", 45000, 5400000, 45000.0 / 5400000, false},
        {"at61sOf90min", 61000, 5400000, 61000.0 / 5400000, true},
        {"exactly60s", 60000, 5400000, 60000.0 / 5400000, false},
        {"at95percent", 95000, 100000, 0.95, false},
        {"justBelow95percent", 94999, 100000, 0.94999, true},
        {"zeroDuration", 61000, 0, 0.0, true},
        {"zeroDurationEarly", 30000, 0, 0.0, false},
        {"pastTheEnd", 200000, 100000, 1.0, false},
        {"negativePosition", -5000, 100000, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ResumePoint point{u"movie:1"_s, milliseconds(c.position), milliseconds(c.duration), {}, {}};
        EXPECT_DOUBLE_EQ(point.fraction(), c.fraction);
        EXPECT_EQ(point.isResumable(), c.resumable);
    }
}

TEST(ResumePoint, readingRules)
{
    const auto full = ResumePoint::fromJson(
        Parsed(
            R"({"id": "episode:4", "position_ms": "90000", "duration_ms": 1200000, "updated_at": 1700000000123,
                   "label": "S1 E4"})")
            .json());
    ASSERT_TRUE(full);
    EXPECT_EQ(full->position, milliseconds(90000));
    EXPECT_EQ(full->updatedAt.toMSecsSinceEpoch(), 1700000000123);
    EXPECT_EQ(full->label, u"S1 E4"_s);
    // The stamp ends in 123 ms, so storing whole seconds would break this equality.
    EXPECT_EQ(ResumePoint::fromJson(Parsed(boost::json::serialize(full->toJson())).json()), full);

    const auto undated =
        ResumePoint::fromJson(Parsed(R"({"id": "m", "position_ms": 1, "duration_ms": 2})").json());
    ASSERT_TRUE(undated);
    // A record without updated_at is stamped with the current time; the five seconds allow for a
    // slow run.
    EXPECT_LE(qAbs(undated->updatedAt.msecsTo(QDateTime::currentDateTime())), 5000);

    // Id, position and duration are all required. Numeric text such as "90000" is accepted above,
    // but "x" is refused instead of being read as 0.
    for (std::string_view text :
         {R"({"position_ms": 1, "duration_ms": 2})", R"({"id": "m", "duration_ms": 2})",
          R"({"id": "m", "position_ms": 1})", R"({"id": "m", "position_ms": "x",
                                  "duration_ms": 2})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ResumePoint::fromJson(Parsed(text).json()));
    }
}

} // namespace

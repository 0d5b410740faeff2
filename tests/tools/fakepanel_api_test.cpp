/*
 * Checks over HTTP what FakePanel answers to sign-ins, listings, detail pages and guide queries.
 * The PanelApi tests share one panel with seed 7, started once for the suite. They reach it
 * through listing() for plain array answers, through api() to sign in as a chosen account, and
 * through fetch() when the raw body or status matters. The counts they expect repeat the sizes in
 * that scenario, so the two have to change together. The recorded and transport tests start panels
 * of their own, because those settings are part of the scenario given at start.
 */
#include "support/panel/httpfetch.h"
#include "support/panel/fakepanel.h"
#include "support/realdata/realdata.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One entry for the scenario's account list. SignInAnswersEachAccountStateLikeARealPanel shows
// what each state word leads to: "trial" signs in as Active with is_trial "1", while "banned"
// comes back as status Banned.
QJsonObject account(const QString& username, const QString& password, const QString& state)
{
    return {{u"username"_s, username}, {u"password"_s, password}, {u"state"_s, state}};
}

// Address of an API call signed in as the given account. An empty `action` makes it the sign-in
// request itself.
QUrl api(const FakePanel& panel, const QString& username, const QString& password, const QString& action = {})
{
    QUrl url = panel.apiUrl(action);
    QUrlQuery query(url);
    // addQueryItem appends without replacing, so credentials already in the address have to go
    // first, or the query would carry two pairs.
    query.removeAllQueryItems(u"username"_s);
    query.removeAllQueryItems(u"password"_s);
    query.addQueryItem(u"username"_s, username);
    query.addQueryItem(u"password"_s, password);
    url.setQuery(query);
    return url;
}

// Fetches an action whose answer is a JSON array. A body that is not an array turns into an empty
// one, so callers check the size before they loop over it.
QJsonArray listing(const FakePanel& panel, const QString& action,
                   const QList<QPair<QString, QString>>& params = {})
{
    const Fetched answer = fetch(panel.apiUrl(action, params));
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(answer.status, 200) << action.toStdString();
    return answer.json().array();
}

// The panel is shared by all tests of the fixture, so a test must not change it. One that needs
// another scenario starts its own panel, as TheSeedDecidesTheCatalogue does.
class PanelApi : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // One account for each state, and sizes that the tests below repeat as literal numbers:
        // 400 channels, 300 films, 60 series, 14 live categories. The film length of 4 seconds
        // returns as "00:00:04" in the film details.
        const QJsonObject scenario{
            {u"seed"_s, 7},
            {u"accounts"_s,
             QJsonArray{account(u"demo"_s, u"demo"_s, u"active"_s), account(u"try"_s, u"t"_s, u"trial"_s),
                        account(u"old"_s, u"o"_s, u"expired"_s), account(u"ban"_s, u"b"_s, u"banned"_s),
                        account(u"off"_s, u"d"_s, u"disabled"_s)}},
            {u"sizes"_s,
             QJsonObject{{u"live"_s, 400}, {u"vod"_s, 300}, {u"series"_s, 60}, {u"live_categories"_s, 14}}},
            {u"media"_s, QJsonObject{{u"film_s"_s, 4}, {u"episode_s"_s, 3}}}};
        // Ownership moves to the static pointer, and TearDownTestSuite deletes it. That ends the
        // panel with the suite instead of at static destruction, after main has returned.
        panel = FakePanel::start({.scenario = scenario}).release();
    }
    static void TearDownTestSuite()
    {
        delete panel;
        panel = nullptr;
    }
    // A panel that did not start leaves the pointer null. The fatal failure here keeps the test
    // body from running and dereferencing it.
    void SetUp() override { ASSERT_TRUE(panel); }

    static inline FakePanel* panel = nullptr;
};

TEST_F(PanelApi, SignInAnswersEachAccountStateLikeARealPanel)
{
    struct Row
    {
        const char* name;
        QString username, password;
        int auth;
        QString status;
        QString trial;
        int expiresInDays; // sign of the expiry; 0 when not checked
    };
    // auth tells only whether the name and password match: expired, banned and disabled accounts
    // still get 1 and differ in status. Just the last two rows, with wrong credentials, get 0.
    const Row rows[] = {
        {"active", u"demo"_s, u"demo"_s, 1, u"Active"_s, u"0"_s, 1},
        {"trial", u"try"_s, u"t"_s, 1, u"Active"_s, u"1"_s, 1},
        {"expired", u"old"_s, u"o"_s, 1, u"Expired"_s, u"0"_s, -1},
        {"banned", u"ban"_s, u"b"_s, 1, u"Banned"_s, u"0"_s, 1},
        {"disabled", u"off"_s, u"d"_s, 1, u"Disabled"_s, u"0"_s, 1},
        {"wrong password", u"demo"_s, u"nope"_s, 0, {}, {}, 0},
        {"unknown user", u"who"_s, u"demo"_s, 0, {}, {}, 0},
    };
    // Taken once before the requests, so the server clock compared with it below is allowed to
    // differ by 60 seconds.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Fetched answer = fetch(api(*panel, row.username, row.password));
        ASSERT_EQ(answer.status, 200);
        const QJsonObject user = answer.json()[u"user_info"_s].toObject();
        EXPECT_EQ(user[u"auth"_s].toInt(), row.auth);
        // A refused sign-in carries no server_info, and the remaining fields have no expected
        // values in such a row.
        if (row.auth == 0) {
            EXPECT_FALSE(answer.json().object().contains(u"server_info"_s));
            continue;
        }
        EXPECT_EQ(user[u"status"_s].toString(), row.status);
        EXPECT_EQ(user[u"is_trial"_s].toString(), row.trial);
        const qint64 expires = user[u"exp_date"_s].toString().toLongLong();
        // Compares two truths, not two times: for the expired row both sides are false, for the
        // others both are true.
        EXPECT_EQ(expires > now, row.expiresInDays > 0);
        // Panels send these numbers as texts.
        EXPECT_TRUE(user[u"max_connections"_s].isString());
        EXPECT_EQ(user[u"active_cons"_s].toString(), u"0"_s);
        const QJsonObject server = answer.json()[u"server_info"_s].toObject();
        // toString() gives an empty text for a JSON number, which would read as port 0, so this
        // also requires the port to be sent as text.
        EXPECT_EQ(server[u"port"_s].toString().toInt(), panel->origin().port());
        EXPECT_NEAR(server[u"timestamp_now"_s].toDouble(), static_cast<double>(now), 60);
    }
}

TEST_F(PanelApi, ListingsAreRefusedToLinesNotInGoodStanding)
{
    // The first element names std::pair to give the list its type; the second takes it over.
    for (const auto& [username, password] : {std::pair{u"old"_s, u"o"_s}, {u"ban"_s, u"b"_s}}) {
        const Fetched answer = fetch(api(*panel, username, password, u"get_live_streams"_s));
        // Both accounts get auth 1 from a plain sign-in, but asking for a listing turns it into 0.
        EXPECT_EQ(answer.json()[u"user_info"_s][u"auth"_s].toInt(), 0) << username.toStdString();
    }
    // A trial line is in good standing and gets the whole listing.
    EXPECT_EQ(fetch(api(*panel, u"try"_s, u"t"_s, u"get_live_streams"_s)).json().array().size(), 400);
}

TEST_F(PanelApi, ListingsCarryTheVarietyRealPanelsSend)
{
    const QJsonArray categories = listing(*panel, u"get_live_categories"_s);
    ASSERT_EQ(categories.size(), 14);
    QSet<QString> categoryIds;
    for (const auto& c : categories)
        categoryIds.insert(c[u"category_id"_s].toString());

    const QJsonArray channels = listing(*panel, u"get_live_streams"_s);
    ASSERT_EQ(channels.size(), 400);
    // Counters for the forms a field can take. Most checks only ask that a form occurs at least
    // once, so a client reading this panel meets each of them.
    int textIds = 0, numberIds = 0, nullIcons = 0, emptyIcons = 0, textArchive = 0, superscript = 0,
        nullEpg = 0;
    QSet<QString> prefixes, ids;
    for (const auto& item : channels) {
        const QJsonObject ch = item.toObject();
        // The id comes as a text or as a number, depending on the channel.
        const QJsonValue id = ch[u"stream_id"_s];
        (id.isString() ? textIds : numberIds)++;
        // Both forms are brought to text, so "12" and 12 would count as the same id. The 400
        // distinct entries expected below prove that no id repeats across the forms.
        ids.insert(id.isString() ? id.toString() : QString::number(id.toInteger()));
        nullIcons += ch[u"stream_icon"_s].isNull();
        // The default "x" stands in for null, so only a real empty text counts here and a null
        // icon is not counted twice.
        emptyIcons += ch[u"stream_icon"_s].toString(u"x"_s).isEmpty();
        nullEpg += ch[u"epg_channel_id"_s].isNull();
        textArchive += ch[u"tv_archive_duration"_s].isString();
        const QString name = ch[u"name"_s].toString();
        superscript += name.contains(u"ᴴᴰ"_s) || name.contains(u"⁴ᴷ"_s) || name.contains(u"ᵁᴴᴰ"_s);
        for (const QString& prefix : {u"EN - "_s, u"FR| "_s, u"DE: "_s})
            if (name.startsWith(prefix))
                prefixes.insert(prefix);
        EXPECT_FALSE(name.isEmpty());
        // The time must be a text of seconds: a JSON number would give an empty text, read as 0,
        // and fail. The bound lies in September 2001.
        EXPECT_TRUE(ch[u"added"_s].toString().toLongLong() > 1000000000);
        // A channel may have no category, but one that is named must be in the category listing.
        if (!ch[u"category_id"_s].isNull())
            EXPECT_TRUE(categoryIds.contains(ch[u"category_id"_s].toString()));
    }
    EXPECT_EQ(ids.size(), 400);
    EXPECT_GT(textIds, 0);
    EXPECT_GT(numberIds, textIds);
    EXPECT_GT(nullIcons, 0);
    EXPECT_GT(emptyIcons, 0);
    EXPECT_GT(nullEpg, 0);
    EXPECT_GT(textArchive, 0);
    EXPECT_GT(superscript, 0);
    // All three prefixes have to occur, each counted once however many channels carry it.
    EXPECT_EQ(prefixes.size(), 3);

    const QJsonArray films = listing(*panel, u"get_vod_streams"_s);
    ASSERT_EQ(films.size(), 300);
    int withYear = 0, textRatings = 0, numberRatings = 0, emptyRatings = 0;
    for (const auto& item : films) {
        const QJsonObject f = item.toObject();
        // Matches a year from 1900 to 2099 in brackets, such as "(1987)"; a bare year in the title
        // does not count.
        withYear += f[u"name"_s].toString().contains(QRegularExpression(u"\\((19|20)\\d\\d\\)"_s));
        const QJsonValue rating = f[u"rating"_s];
        // Picks one of three counters and raises it: an empty text, a text with content, or
        // anything that is not a text.
        rating.isString() ? (rating.toString().isEmpty() ? emptyRatings : textRatings)++ : numberRatings++;
        EXPECT_FALSE(f[u"container_extension"_s].toString().isEmpty());
    }
    EXPECT_GT(withYear, 100);
    EXPECT_GT(textRatings, 0);
    EXPECT_GT(numberRatings, 0);
    EXPECT_GT(emptyRatings, 0);

    const QJsonArray series = listing(*panel, u"get_series"_s);
    ASSERT_EQ(series.size(), 60);
    int nullBackdrops = 0, listBackdrops = 0;
    for (const auto& item : series) {
        // The field is either null or a list, and both forms have to turn up among the 60 series.
        nullBackdrops += item[u"backdrop_path"_s].isNull();
        listBackdrops += item[u"backdrop_path"_s].isArray();
    }
    EXPECT_GT(nullBackdrops, 0);
    EXPECT_GT(listBackdrops, 0);
}

TEST_F(PanelApi, CategoryFilterNarrowsAListing)
{
    const QString category = listing(*panel, u"get_live_categories"_s).at(2)[u"category_id"_s].toString();
    const QJsonArray some = listing(*panel, u"get_live_streams"_s, {{u"category_id"_s, category}});
    // Without this an empty answer would pass, since the loop below would have nothing to check.
    ASSERT_FALSE(some.isEmpty());
    // Fewer than the full 400, so the filter did leave something out.
    EXPECT_LT(some.size(), 400);
    for (const auto& ch : some)
        EXPECT_EQ(ch[u"category_id"_s].toString(), category);
}

TEST_F(PanelApi, TheSeedDecidesTheCatalogue)
{
    // The shared panel has seed 7 and 300 films, the same as `same` below. Its accounts and other
    // sizes differ, so equal bodies also show that those settings do not alter the films.
    const QByteArray first = fetch(panel->apiUrl(u"get_vod_streams"_s)).body;
    auto same = FakePanel::start({.scenario = {{u"seed"_s, 7}, {u"sizes"_s, QJsonObject{{u"vod"_s, 300}}}}});
    auto other = FakePanel::start({.scenario = {{u"seed"_s, 8}, {u"sizes"_s, QJsonObject{{u"vod"_s, 300}}}}});
    ASSERT_TRUE(same && other);
    // Only the port inside the panel's own address: the same digits may occur anywhere in the data.
    const auto withoutPort = [](QByteArray body, const FakePanel& p) {
        return body.replace("127.0.0.1:" + QByteArray::number(p.origin().port()), "127.0.0.1:PORT");
    };
    EXPECT_EQ(withoutPort(fetch(same->apiUrl(u"get_vod_streams"_s)).body, *same), withoutPort(first, *panel));
    EXPECT_NE(withoutPort(fetch(other->apiUrl(u"get_vod_streams"_s)).body, *other),
              withoutPort(first, *panel));
}

TEST_F(PanelApi, FilmDetailsMatchTheListingAndTheServedFile)
{
    const QJsonObject film = listing(*panel, u"get_vod_streams"_s).at(5).toObject();
    // The listing may give the id in either form, while the query needs a text.
    const QString id = film[u"stream_id"_s].isString() ? film[u"stream_id"_s].toString()
                                                       : QString::number(film[u"stream_id"_s].toInteger());
    const QJsonDocument info = fetch(panel->apiUrl(u"get_vod_info"_s, {{u"vod_id"_s, id}})).json();
    // The details send the id as a number even where the listing has a text: toInteger() on a text
    // would give 0 and not match.
    EXPECT_EQ(QString::number(info[u"movie_data"_s][u"stream_id"_s].toInteger()), id);
    EXPECT_EQ(info[u"movie_data"_s][u"name"_s].toString(), film[u"name"_s].toString());
    // The length the panel announces is the length of what it serves.
    EXPECT_EQ(info[u"info"_s][u"duration"_s].toString(), u"00:00:04"_s);
    EXPECT_FALSE(info[u"info"_s][u"cover_big"_s].toString().isEmpty());

    // An unknown film is answered with an empty list under "info", where a known one has an
    // object.
    EXPECT_EQ(fetch(panel->apiUrl(u"get_vod_info"_s, {{u"vod_id"_s, u"999"_s}})).body, R"({"info":[]})");
}

TEST_F(PanelApi, SeriesDetailsCarryCreditsAndTheListingsBackdrop)
{
    const QJsonArray all = listing(*panel, u"get_series"_s);
    // Totals over all series. A single series may lack a backdrop, stills or a director, so these
    // are only required to occur somewhere.
    int withBackdrop = 0, without = 0, stills = 0, directors = 0;
    for (const auto& entry : all) {
        const QJsonObject series = entry.toObject();
        const QString id = QString::number(series[u"series_id"_s].toInteger());
        const QJsonObject info =
            fetch(panel->apiUrl(u"get_series_info"_s, {{u"series_id"_s, id}})).json()[u"info"_s].toObject();
        for (const char* key : {"plot", "cast", "genre"})
            EXPECT_FALSE(info[QLatin1String(key)].toString().isEmpty()) << key << " of " << id.toStdString();
        // Panels often leave the director out.
        directors += !info[u"director"_s].toString().isEmpty();
        // A series without a backdrop in the listing has none on its page either.
        EXPECT_EQ(info[u"backdrop_path"_s], series[u"backdrop_path"_s]) << id.toStdString();
        // A null backdrop reads as an empty array and so counts as having none.
        const bool has = info[u"backdrop_path"_s].toArray().size() == 1;
        withBackdrop += has;
        without += !has;
        const QJsonValue episodes =
            fetch(panel->apiUrl(u"get_series_info"_s, {{u"series_id"_s, id}})).json()[u"episodes"_s];
        // Stills are counted only for series whose episodes come as an object of seasons; those
        // sent as a list are passed over.
        if (episodes.isObject())
            for (const auto& season : episodes.toObject())
                for (const auto& e : season.toArray())
                    stills += !e[u"info"_s][u"movie_image"_s].toString().isEmpty();
    }
    EXPECT_GT(withBackdrop, 0);
    EXPECT_GT(without, 0);
    EXPECT_GT(stills, 0);
    EXPECT_GT(directors, 0);
}

TEST_F(PanelApi, SeriesDetailsComeWithSeasonsAndEpisodesInBothForms)
{
    bool objectForm = false, listForm = false, specials = false;
    QSet<QString> episodeIds;
    // Twelve series are enough to meet both episode forms and a season 0. The ids are assumed to
    // run from 1, and an id without a series would fail the check for seasons.
    for (int seriesId = 1; seriesId <= 12; ++seriesId) {
        const QJsonDocument info =
            fetch(panel->apiUrl(u"get_series_info"_s, {{u"series_id"_s, QString::number(seriesId)}})).json();
        const QJsonArray seasons = info[u"seasons"_s].toArray();
        ASSERT_FALSE(seasons.isEmpty());
        // Sum of the episode counts the seasons announce, which has to equal the number of
        // episodes delivered in either form.
        int announced = 0;
        for (const auto& s : seasons) {
            announced += s[u"episode_count"_s].toInt();
            specials |= s[u"season_number"_s].toInt() == 0;
        }
        QJsonArray episodes;
        if (info[u"episodes"_s].isObject()) {
            objectForm = true;
            // Each value of the object is one season's array; they are joined into one list to be
            // counted like the other form.
            for (const auto& season : info[u"episodes"_s].toObject())
                for (const auto& e : season.toArray())
                    episodes.append(e);
        } else {
            listForm = true;
            // In this form the elements are the episodes themselves, with no season level in
            // between.
            episodes = info[u"episodes"_s].toArray();
        }
        EXPECT_EQ(episodes.size(), announced);
        for (const auto& e : episodes) {
            const QJsonValue id = e[u"id"_s];
            episodeIds.insert(id.isString() ? id.toString() : QString::number(id.toInteger()));
        }
    }
    EXPECT_TRUE(objectForm);
    EXPECT_TRUE(listForm);
    EXPECT_TRUE(specials);
    // The set holds distinct ids from all twelve series, so ids repeated between series would
    // lower the count.
    EXPECT_GT(episodeIds.size(), 30);
    // An unknown series is answered with a bare empty list, unlike an unknown film, which gets an
    // object around it.
    EXPECT_EQ(fetch(panel->apiUrl(u"get_series_info"_s, {{u"series_id"_s, u"9999"_s}})).body, "[]");
}

TEST_F(PanelApi, GuideEntriesSurroundTheCurrentTime)
{
    const QJsonArray channels = listing(*panel, u"get_live_streams"_s);
    // The first channel found of each kind: with a guide, with a guide and an archive, and without
    // a guide id.
    QString withGuide, withArchive, withoutGuide;
    for (const auto& ch : channels) {
        // Going through QVariant reads the id whether it is a text or a number.
        const QString id = QString::number(ch[u"stream_id"_s].toVariant().toLongLong());
        const bool guide = !ch[u"epg_channel_id"_s].toString().isEmpty();
        if (guide && withGuide.isEmpty())
            withGuide = id;
        if (guide && ch[u"tv_archive"_s].toInt() == 1 && withArchive.isEmpty())
            withArchive = id;
        // Only a null id counts here, while an empty text falls in neither group.
        if (ch[u"epg_channel_id"_s].isNull() && withoutGuide.isEmpty())
            withoutGuide = id;
    }
    ASSERT_FALSE(withGuide.isEmpty() || withArchive.isEmpty() || withoutGuide.isEmpty());

    // Read before the request, which the check on the first entry's stop time relies on.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonArray shortGuide =
        fetch(panel->apiUrl(u"get_short_epg"_s, {{u"stream_id"_s, withGuide}, {u"limit"_s, u"3"_s}}))
            .json()[u"epg_listings"_s]
            .toArray();
    ASSERT_EQ(shortGuide.size(), 3);
    // The first entry is the programme on air: it has started by now and stops later.
    EXPECT_LE(shortGuide[0][u"start_timestamp"_s].toString().toLongLong(), now);
    EXPECT_GT(shortGuide[0][u"stop_timestamp"_s].toString().toLongLong(), now);
    for (qsizetype i = 0; i < shortGuide.size(); ++i) {
        // Titles travel as Base64 of UTF-8 text and have to be decoded before they are checked.
        const QString title =
            QString::fromUtf8(QByteArray::fromBase64(shortGuide[i][u"title"_s].toString().toLatin1()));
        EXPECT_FALSE(title.isEmpty());
        // fromUtf8 puts this character in place of bytes that are not valid UTF-8.
        EXPECT_FALSE(title.contains(u'\uFFFD'));
        // Each programme starts exactly when the one before it stops, with no gap or overlap.
        if (i > 0)
            EXPECT_EQ(shortGuide[i][u"start_timestamp"_s], shortGuide[i - 1][u"stop_timestamp"_s]);
    }

    const QJsonArray table = fetch(panel->apiUrl(u"get_simple_data_table"_s, {{u"stream_id"_s, withArchive}}))
                                 .json()[u"epg_listings"_s]
                                 .toArray();
    int playing = 0, archived = 0;
    for (const auto& p : table) {
        playing += p[u"now_playing"_s].toInt();
        archived += p[u"has_archive"_s].toInt();
    }
    // Exactly one entry of the full table is on air, and some earlier ones can be replayed.
    EXPECT_EQ(playing, 1);
    EXPECT_GT(archived, 0);
    EXPECT_EQ(fetch(panel->apiUrl(u"get_short_epg"_s, {{u"stream_id"_s, withoutGuide}})).body,
              R"({"epg_listings":[]})");
}

TEST(PanelRecorded, ServesARecordedFolderByteForByte)
{
    // The skip returns from the function it stands in, so it has to be in the test body, ahead of
    // any use of the folder.
    ONDRIL_SKIP_WITHOUT_REALDATA();
    const QString dir = RealData::path(u"xtream/tellytv_go.xtream-codes/tnt"_s);
    QFile recorded(dir + u"/get_live_streams.json"_s);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly)) << dir.toStdString();
    const QByteArray expected = recorded.readAll();

    // A plain text under "recorded" names the folder and leaves the sign-in to the panel; the
    // object form further down can ask for the recorded sign-in too.
    auto panel = FakePanel::start({.scenario = {{u"recorded"_s, dir}}});
    ASSERT_TRUE(panel);
    EXPECT_EQ(fetch(panel->apiUrl(u"get_live_streams"_s)).body, expected);
    // The sign-in is made for the scenario's account, so the recorded listings can be loaded.
    EXPECT_EQ(fetch(panel->apiUrl()).json()[u"user_info"_s][u"auth"_s].toInt(), 1);
    EXPECT_EQ(fetch(panel->apiUrl(u"get_vod_info"_s, {{u"vod_id"_s, u"1"_s}})).body, R"({"info":[]})");

    QFile auth(dir + u"/auth.json"_s);
    ASSERT_TRUE(auth.open(QIODevice::ReadOnly));
    auto asRecorded = FakePanel::start(
        {.scenario = {{u"recorded"_s, QJsonObject{{u"dir"_s, dir}, {u"signin"_s, u"recorded"_s}}}}});
    ASSERT_TRUE(asRecorded);
    // With "signin" set to "recorded", the sign-in is the stored auth.json byte for byte.
    EXPECT_EQ(fetch(asRecorded->apiUrl()).body, auth.readAll());
}

TEST(PanelTransport, HttpsUnderASubPathWithGzip)
{
    // The sub-path is given with a slash at its end, and baseUrl() is expected to drop it.
    auto panel = FakePanel::start(
        {.scenario = {{u"https"_s, true}, {u"sub_path"_s, u"/panel/v2/"_s}, {u"gzip"_s, true}}});
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->baseUrl().scheme(), u"https"_s);
    EXPECT_EQ(panel->baseUrl().path(), u"/panel/v2"_s);
    // The certificate is the panel's own, so a client must be handed it as an authority for the
    // handshake to succeed.
    const FetchOptions trusted{.caCertificate = panel->certificatePath()};
    const Fetched signIn = fetch(panel->apiUrl(), trusted);
    EXPECT_EQ(signIn.error, QNetworkReply::NoError);
    EXPECT_EQ(signIn.json()[u"server_info"_s][u"server_protocol"_s].toString(), u"https"_s);

    // Without the sub-path there is no API.
    QUrl root = panel->apiUrl();
    root.setPath(u"/player_api.php"_s);
    EXPECT_EQ(fetch(root, trusted).status, 404);
    // An untrusted certificate fails the handshake.
    EXPECT_EQ(fetch(panel->apiUrl()).error, QNetworkReply::SslHandshakeFailedError);

    FetchOptions gzip = trusted;
    // Qt unpacks a reply by itself only when it chose the encoding. Naming it in the request
    // leaves the body packed, so its first bytes can be checked.
    gzip.headers = {{"Accept-Encoding", "gzip"}};
    const Fetched packed = fetch(panel->apiUrl(u"get_live_streams"_s), gzip);
    EXPECT_EQ(packed.header("Content-Encoding"), "gzip");
    // A gzip stream begins with these two bytes.
    EXPECT_TRUE(packed.body.startsWith("\x1f\x8b"));
    FetchOptions identity = trusted;
    // A client that asks for no compression gets plain JSON, even with gzip switched on in the
    // scenario.
    identity.headers = {{"Accept-Encoding", "identity"}};
    const Fetched plain = fetch(panel->apiUrl(u"get_live_streams"_s), identity);
    EXPECT_TRUE(plain.header("Content-Encoding").isEmpty());
    EXPECT_TRUE(plain.body.startsWith("[{"));
}

} // namespace

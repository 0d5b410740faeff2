/*
 * Answers an API request in stages: credentials first, then the sign-in when no action is named,
 * then the account's standing, and last the action itself. Actions go either to the recorded
 * answers or to the writers built over the catalogue, so one of the two must have been given to
 * the constructor. Complete generated listings go through a cache guarded by a mutex and are
 * handed out as shared strings, while those for one category or one item are written anew for each
 * request.
 */
#include "xtreamapi.h"

#include "accountbook.h"
#include "catalog.h"
#include "detailwriter.h"
#include "guidewriter.h"
#include "httprequest.h"
#include "jsonwriter.h"
#include "listingwriter.h"
#include "panelclock.h"
#include "recordedanswers.h"
#include "scenario.h"

#include <charconv>

namespace {

// from_chars leaves value alone when it reads no number, so an empty or missing id becomes -1. It
// stops at the first other character: "12ab" gives 12.
std::int64_t toId(const std::string& text)
{
    std::int64_t value = -1;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

XtreamApi::XtreamApi(const Scenario& scenario, AccountBook& accounts, const Catalog* catalog,
                     RecordedAnswers* recorded, Server server)
    : m_scenario(scenario), m_accounts(accounts), m_catalog(catalog), m_recorded(recorded), m_server(server)
{
    // Without a catalogue the writers stay null and action() must not be reached; handle() then
    // depends on m_recorded.
    if (m_catalog) {
        m_listings = std::make_unique<ListingWriter>(*m_catalog, scenario.unicodeEscaped);
        m_details = std::make_unique<DetailWriter>(
            *m_catalog, DetailWriter::Options{scenario.unicodeEscaped, scenario.episodesForm,
                                              scenario.media.filmSeconds, scenario.media.episodeSeconds});
        m_guide = std::make_unique<GuideWriter>(*m_catalog, scenario.unicodeEscaped);
    }
}

// Defined here because the header only declares the writer classes, and unique_ptr needs the
// complete types to delete them.
XtreamApi::~XtreamApi() = default;

Response XtreamApi::json(std::string text) const
{
    Response r = Response::json(std::move(text));
    r.contentType = m_scenario.apiContentType;
    return r;
}

Response XtreamApi::sharedJson(std::shared_ptr<const std::string> text) const
{
    Response r = Response::shared(std::move(text), m_scenario.apiContentType);
    r.compressible = true;
    return r;
}

Response XtreamApi::handle(const HttpRequest& request, std::string& credentials)
{
    const auto username = request.param("username");
    const auto password = request.param("password");
    if (!username || !password) {
        credentials = "missing";
        return json(R"({"user_info":{"auth":0}})");
    }
    const auto account = m_accounts.find(*username, *password);
    // This is set before the standing is checked, so an expired account is still logged as "ok".
    credentials = account ? "ok" : "bad";
    if (!account)
        return json(R"({"user_info":{"auth":0}})");
    const std::string action = request.param("action").value_or("");
    // Sign-in is answered before the standing check, so an account not in good standing still gets
    // it while its actions are refused.
    if (action.empty())
        return signIn(*username, *password);
    if (!account->inGoodStanding()) {
        // Panels refuse the listings of a line that is expired, banned or disabled.
        JsonWriter out;
        out.beginObject().key("user_info").beginObject().num("auth", 0).str("status", account->status);
        out.endObject().endObject();
        return json(out.take());
    }
    // this-> is needed because the local string action hides the method of that name.
    return m_recorded ? recordedAction(action, request) : this->action(action, request);
}

Response XtreamApi::signIn(const std::string& username, const std::string& password)
{
    // A recorded sign-in is the same for whichever account asked; when there is none, the answer
    // is generated below.
    if (m_recorded && m_scenario.recordedSignIn)
        if (auto recorded = m_recorded->signIn())
            return sharedJson(recorded);
    const auto account = m_accounts.find(username, password);
    // Taken once so that timestamp_now and time_now describe the same second.
    const std::int64_t now = panelclock::epochSeconds();
    JsonWriter out(1024, m_scenario.unicodeEscaped);
    out.beginObject().key("user_info");
    account->writeUserInfo(out, m_accounts.openStreams(username));
    out.key("server_info").beginObject();
    out.str("url", "127.0.0.1").str("port", std::to_string(m_server.port));
    out.str("https_port", m_server.https ? std::to_string(m_server.port) : "");
    out.str("server_protocol", m_server.https ? "https" : "http").str("rtmp_port", "8001");
    out.str("timezone", panelclock::zoneName()).num("timestamp_now", now);
    out.str("time_now", panelclock::localDateTime(now)).boolean("process", true);
    out.endObject().endObject();
    return json(out.take());
}

std::shared_ptr<const std::string> XtreamApi::cachedListing(const std::string& action)
{
    // Held while the text is built, so simultaneous first requests build it once and the others
    // wait. Entries are not dropped, so a listing stays as first built for the life of this
    // object.
    std::lock_guard lock(m_cacheMutex);
    if (const auto it = m_cache.find(action); it != m_cache.end())
        return it->second;
    // A name not tested below gets the series list, so callers must pass one of the six listing
    // actions.
    std::string text;
    if (action == "get_live_categories")
        text = m_listings->categories(Catalog::Kind::Live);
    else if (action == "get_vod_categories")
        text = m_listings->categories(Catalog::Kind::Vod);
    else if (action == "get_series_categories")
        text = m_listings->categories(Catalog::Kind::Series);
    else if (action == "get_live_streams")
        text = m_listings->liveStreams({});
    else if (action == "get_vod_streams")
        text = m_listings->vodStreams({});
    else
        text = m_listings->series({});
    auto shared = std::make_shared<const std::string>(std::move(text));
    m_cache[action] = shared;
    return shared;
}

Response XtreamApi::action(const std::string& action, const HttpRequest& request)
{
    const std::string category = request.param("category_id").value_or("");
    if (action == "get_live_categories" || action == "get_vod_categories" ||
        action == "get_series_categories")
        return sharedJson(cachedListing(action));
    if (action == "get_live_streams" || action == "get_vod_streams" || action == "get_series") {
        if (category.empty())
            return sharedJson(cachedListing(action));
        if (action == "get_live_streams")
            return json(m_listings->liveStreams(category));
        if (action == "get_vod_streams")
            return json(m_listings->vodStreams(category));
        return json(m_listings->series(category));
    }
    if (action == "get_vod_info")
        return json(m_details->vodInfo(toId(request.param("vod_id").value_or(""))));
    if (action == "get_series_info")
        return json(m_details->seriesInfo(toId(request.param("series_id").value_or(""))));
    if (action == "get_short_epg") {
        // Kept when limit is absent or not a number, while a negative one is raised to 0: "abc"
        // gives 4 and "-3" gives 0.
        int limit = 4;
        if (const auto text = request.param("limit"))
            std::from_chars(text->data(), text->data() + text->size(), limit);
        return json(m_guide->shortEpg(toId(request.param("stream_id").value_or("")), std::max(0, limit)));
    }
    if (action == "get_simple_data_table")
        return json(m_guide->simpleDataTable(toId(request.param("stream_id").value_or(""))));
    return json("[]");
}

Response XtreamApi::recordedAction(const std::string& action, const HttpRequest& request)
{
    // When several ids are sent the last one in this order wins, so stream_id beats vod_id; with
    // none, item stays empty.
    std::string item;
    for (const char* key : {"vod_id", "series_id", "stream_id"})
        if (const auto id = request.param(key))
            item = *id;
    if (auto recorded = m_recorded->answer(action, item))
        return sharedJson(recorded);
    // What panels send for things they do not have.
    if (action == "get_vod_info")
        return json(R"({"info":[]})");
    if (action == "get_short_epg" || action == "get_simple_data_table")
        return json(R"({"epg_listings":[]})");
    return json("[]");
}

#include "recordedanswers.h"

#include <boost/json.hpp>
#include <fstream>
#include <sstream>

namespace json = boost::json;

namespace {

std::string textOf(const json::value* v)
{
    if (!v)
        return {};
    if (v->is_string())
        return std::string(v->as_string());
    if (v->is_int64())
        return std::to_string(v->as_int64());
    if (v->is_uint64())
        return std::to_string(v->as_uint64());
    return {};
}

} // namespace

RecordedAnswers::RecordedAnswers(std::string dir) : m_dir(std::move(dir)) {}

std::shared_ptr<const std::string> RecordedAnswers::file(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    if (const auto it = m_files.find(name); it != m_files.end())
        return it->second;
    std::ifstream in(m_dir + "/" + name, std::ios::binary);
    std::shared_ptr<const std::string> content;
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        content = std::make_shared<const std::string>(text.str());
    }
    m_files[name] = content;
    return content;
}

std::shared_ptr<const std::string> RecordedAnswers::answer(const std::string& action,
                                                           const std::string& itemId)
{
    if (!itemId.empty())
        if (auto one = file(action + "_" + itemId + ".json"))
            return one;
    return file(action + ".json");
}

std::shared_ptr<const std::string> RecordedAnswers::signIn()
{
    if (auto auth = file("auth.json"))
        return auth;
    return file("player_api.json");
}

void RecordedAnswers::indexNames()
{
    if (m_indexed)
        return;
    m_indexed = true;
    std::map<std::string, std::string> groups;
    boost::system::error_code code;
    if (const auto categories = file("get_live_categories.json")) {
        const json::value v = json::parse(*categories, code);
        if (!code && v.is_array())
            for (const auto& c : v.as_array())
                if (c.is_object())
                    groups[textOf(c.as_object().if_contains("category_id"))] =
                        textOf(c.as_object().if_contains("category_name"));
    }
    const auto addNames = [&](const char* action, const char* idKey, const char* kind, bool live) {
        const auto text = file(action);
        if (!text)
            return;
        const json::value v = json::parse(*text, code);
        if (code || !v.is_array())
            return;
        for (const auto& item : v.as_array()) {
            if (!item.is_object())
                continue;
            const auto& o = item.as_object();
            const std::string id = textOf(o.if_contains(idKey));
            const std::string name = textOf(o.if_contains("name"));
            if (id.empty())
                continue;
            m_names[std::string(kind) + ":" + id] = name;
            if (live)
                m_live.push_back({id, name, textOf(o.if_contains("epg_channel_id")),
                                  textOf(o.if_contains("stream_icon")),
                                  groups[textOf(o.if_contains("category_id"))]});
        }
    };
    addNames("get_live_streams.json", "stream_id", "live", true);
    addNames("get_vod_streams.json", "stream_id", "movie", false);
    addNames("get_series.json", "series_id", "series", false);
}

std::vector<RecordedAnswers::LiveChannel> RecordedAnswers::liveChannels()
{
    // file() takes m_mutex itself, so the index has a lock of its own; it is built once.
    std::lock_guard lock(m_indexMutex);
    indexNames();
    return m_live;
}

std::string RecordedAnswers::nameFor(const std::string& kind, const std::string& id)
{
    liveChannels();
    const auto it = m_names.find(kind + ":" + id);
    return it == m_names.end() ? std::string() : it->second;
}

#include "requestlog.h"

#include "panelclock.h"

#include <algorithm>
#include <boost/json.hpp>

namespace json = boost::json;

RequestLog::RequestLog(std::FILE* mirror) : m_mirror(mirror) {}

std::int64_t RequestLog::begin(Entry entry)
{
    std::lock_guard lock(m_mutex);
    entry.seq = m_nextSeq++;
    entry.startMs = panelclock::sinceStartMs();
    entry.epochMs = panelclock::epochMs();
    if (entry.api) {
        entry.apiInFlight = ++m_apiInFlight;
        m_apiHighWater = std::max(m_apiHighWater, m_apiInFlight);
    }
    if (entry.stream) {
        entry.streamsInFlight = ++m_streamsInFlight;
        m_streamsHighWater = std::max(m_streamsHighWater, m_streamsInFlight);
    }
    m_inFlight[entry.seq] = {entry.api, entry.stream};
    m_entries.push_back(std::move(entry));
    return m_entries.back().seq;
}

RequestLog::Entry* RequestLog::find(std::int64_t seq)
{
    const std::int64_t index = seq - m_firstSeq;
    if (index < 0 || index >= static_cast<std::int64_t>(m_entries.size()))
        return nullptr;
    return &m_entries[static_cast<std::size_t>(index)];
}

void RequestLog::setCredentials(std::int64_t seq, std::string state)
{
    std::lock_guard lock(m_mutex);
    if (Entry* e = find(seq))
        e->credentials = std::move(state);
}

void RequestLog::setFault(std::int64_t seq, std::string fault)
{
    std::lock_guard lock(m_mutex);
    if (Entry* e = find(seq))
        e->fault = std::move(fault);
}

void RequestLog::finish(std::int64_t seq, int status, std::int64_t bytes, std::string outcome)
{
    std::lock_guard lock(m_mutex);
    // The counters follow the request even when a reset forgot its entry meanwhile.
    if (const auto kind = m_inFlight.find(seq); kind != m_inFlight.end()) {
        if (kind->second.first)
            --m_apiInFlight;
        if (kind->second.second)
            --m_streamsInFlight;
        m_inFlight.erase(kind);
    }
    Entry* e = find(seq);
    if (!e)
        return;
    e->endMs = panelclock::sinceStartMs();
    e->status = status;
    e->bytes = bytes;
    e->outcome = std::move(outcome);
    if (m_mirror) {
        const std::string line = json::serialize(toJson(*e)) + "\n";
        std::fwrite(line.data(), 1, line.size(), m_mirror);
        std::fflush(m_mirror);
    }
}

json::object RequestLog::toJson(const Entry& e)
{
    json::object o;
    o["seq"] = e.seq;
    o["start_ms"] = e.startMs;
    if (e.endMs >= 0)
        o["end_ms"] = e.endMs;
    else
        o["end_ms"] = nullptr;
    o["epoch_ms"] = e.epochMs;
    o["method"] = e.method;
    o["path"] = e.path;
    if (e.api)
        o["action"] = e.action;
    else
        o["action"] = nullptr;
    json::object params;
    for (const auto& [k, v] : e.params)
        params[k] = v;
    o["params"] = std::move(params);
    json::object headers;
    for (const auto& [k, v] : e.headers)
        headers[k] = v;
    o["headers"] = std::move(headers);
    o["credentials"] = e.credentials;
    o["fault"] = e.fault;
    o["status"] = e.status;
    o["bytes"] = e.bytes;
    o["outcome"] = e.outcome;
    o["api"] = e.api;
    o["stream"] = e.stream;
    o["api_in_flight"] = e.apiInFlight;
    o["streams_in_flight"] = e.streamsInFlight;
    return o;
}

json::array RequestLog::entries(std::int64_t sinceSeq) const
{
    std::lock_guard lock(m_mutex);
    json::array out;
    for (const auto& e : m_entries)
        if (e.seq > sinceSeq)
            out.push_back(toJson(e));
    return out;
}

json::object RequestLog::stats() const
{
    std::lock_guard lock(m_mutex);
    json::object o;
    o["requests"] = static_cast<std::int64_t>(m_entries.size());
    o["next_seq"] = m_nextSeq;
    o["api_in_flight"] = m_apiInFlight;
    o["max_api_in_flight"] = m_apiHighWater;
    o["streams_in_flight"] = m_streamsInFlight;
    o["max_streams_in_flight"] = m_streamsHighWater;
    o["now_ms"] = panelclock::sinceStartMs();
    return o;
}

void RequestLog::reset()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_firstSeq = m_nextSeq;
    m_apiHighWater = m_apiInFlight;
    m_streamsHighWater = m_streamsInFlight;
}

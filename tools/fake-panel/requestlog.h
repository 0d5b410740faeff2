#pragma once

#include <boost/json/fwd.hpp>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Every request the panel saw (control requests aside), with credentials redacted, and how many API
// requests and streams were in flight at once, so tests can assert retries, slots and timings from
// the server's side. Shared by all request threads.
class RequestLog
{
public:
    struct Entry
    {
        std::int64_t seq = 0;
        std::int64_t startMs = 0;
        std::int64_t endMs = -1;
        std::int64_t epochMs = 0;
        std::string method;
        std::string path;
        std::string action;
        std::vector<std::pair<std::string, std::string>> params;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string credentials;
        std::string fault;
        int status = 0;
        std::int64_t bytes = 0;
        std::string outcome;
        bool api = false;
        bool stream = false;
        int apiInFlight = 0;
        int streamsInFlight = 0;
    };

    explicit RequestLog(std::FILE* mirror = nullptr);

    // Records the start of a request; answers its sequence number.
    std::int64_t begin(Entry entry);
    void setCredentials(std::int64_t seq, std::string state);
    void setFault(std::int64_t seq, std::string fault);
    void finish(std::int64_t seq, int status, std::int64_t bytes, std::string outcome);

    boost::json::array entries(std::int64_t sinceSeq) const;
    boost::json::object stats() const;
    void reset();

private:
    Entry* find(std::int64_t seq);
    static boost::json::object toJson(const Entry& e);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::map<std::int64_t, std::pair<bool, bool>> m_inFlight;
    std::int64_t m_nextSeq = 1;
    std::int64_t m_firstSeq = 1;
    int m_apiInFlight = 0;
    int m_apiHighWater = 0;
    int m_streamsInFlight = 0;
    int m_streamsHighWater = 0;
    std::FILE* m_mirror;
};

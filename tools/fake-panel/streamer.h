#pragma once

#include "scenario.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AccountBook;
class Catalog;
class MediaStore;
class RecordedAnswers;
class ResponseWriter;
class TsLoop;
struct Account;
struct HttpRequest;

// The panel's media: live channels as endless MPEG-TS paced in real time and as live HLS, films and
// episodes as files with HTTP ranges, catch-up at streaming/timeshift.php, and artwork images. All
// live viewers of a channel see the same moment, as on a real panel.
class Streamer
{
public:
    struct Sources
    {
        AccountBook& accounts;
        const Catalog* catalog;
        RecordedAnswers* recorded;
        MediaStore& media;
        Scenario::Media settings;
        int imageVariety = 0;
    };

    explicit Streamer(Sources sources);

    // segments are the request's path segments below the sub-path; credentials gets "ok", "bad" or
    // "refused" for the request log.
    void live(const HttpRequest& request, const std::vector<std::string>& segments, ResponseWriter& writer,
              std::string& credentials);
    void vod(const HttpRequest& request, const std::vector<std::string>& segments, ResponseWriter& writer,
             std::string& credentials);
    void timeshift(const HttpRequest& request, ResponseWriter& writer, std::string& credentials);
    // timeshift/USER/PASS/MINUTES/YYYY-MM-DD:HH-MM/ID.ts, the same recording by path.
    void timeshiftPath(const HttpRequest& request, const std::vector<std::string>& segments, ResponseWriter& writer,
                       std::string& credentials);
    void image(const std::vector<std::string>& segments, ResponseWriter& writer);

    // Parses a Range header against a size: 0 no range, 1 a range in from..to, -1 not satisfiable.
    static int parseRange(const std::string& header, std::int64_t size, std::int64_t& from, std::int64_t& to);
    // A file with HTTP ranges (and HEAD); 404 when it cannot be read.
    static void serveFile(const std::string& path, const std::string& contentType, const HttpRequest& request,
                          ResponseWriter& writer);

private:
    void recording(const HttpRequest& request, const std::string& username, const std::string& password,
                   const std::string& start, const std::string& durationText, const std::string& streamText,
                   ResponseWriter& writer, std::string& credentials);
    std::optional<Account> authorise(const std::string& username, const std::string& password,
                                     ResponseWriter& writer, std::string& credentials);
    std::string channelTitle(std::int64_t id, bool& known) const;
    void paceLive(const TsLoop& loop, const HttpRequest& request, ResponseWriter& writer);
    void hlsPlaylist(const TsLoop& loop, const std::string& id, ResponseWriter& writer);
    void hlsSegment(const TsLoop& loop, std::int64_t sequence, ResponseWriter& writer);
    void serveRecording(const TsLoop& loop, std::int64_t chunks, const HttpRequest& request,
                        ResponseWriter& writer);

    Sources m_sources;
};

#pragma once

#include "accountbook.h"
#include "faultbook.h"
#include "gzipcache.h"
#include "requestlog.h"
#include "scenario.h"
#include "tlscontext.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Catalog;
class Connection;
class ControlApi;
class HttpServer;
class MediaStore;
class RecordedAnswers;
class ResponseWriter;
class Streamer;
class XtreamApi;
struct HttpRequest;

// The whole fake panel: owns the server, the catalogue or the recorded answers, the accounts, the
// faults, the media and the request log, and routes each request (API, playlists, streams, images,
// control) after applying the fault that matches it.
class Panel
{
public:
    struct Settings
    {
        std::string host = "127.0.0.1";
        int port = 0;
        std::string cacheDir;
        std::FILE* logMirror = nullptr;
        bool verbose = false;
    };

    Panel(Scenario scenario, Settings settings);
    ~Panel();

    // Listens and builds what depends on the address; false with the reason in error.
    bool start(std::string& error);
    // The one JSON line printed when ready.
    std::string readyLine() const;
    void stop();

private:
    struct Route
    {
        std::string path;                  // below the sub-path
        std::vector<std::string> segments; // decoded, below the sub-path
        bool inside = true;                // under the sub-path (or no sub-path)
    };

    bool handle(HttpRequest& request, Connection& connection);
    void answerFault(const Fault& fault, ResponseWriter& writer);
    void route(const HttpRequest& request, const Route& route, ResponseWriter& writer, std::int64_t seq);
    Route routeOf(const HttpRequest& request) const;
    std::string redactedPath(const HttpRequest& request, const Route& route) const;
    bool hasRequiredHeaders(const HttpRequest& request, const Route& route) const;
    std::string playlistText(const Scenario::Playlist& playlist);
    // xmltv.php (the whole guide, as an Xtream panel gives it) and the M3U playlist's two guide
    // files, /epg/guide.xml plain and /epg/guide.xml.gz gzip.
    void serveGuide(const HttpRequest& request, const Route& route, ResponseWriter& writer, std::int64_t seq);
    bool serveStatic(const HttpRequest& request, const Route& route, ResponseWriter& writer);

    Scenario m_scenario;
    Settings m_settings;
    AccountBook m_accounts;
    FaultBook m_faults;
    RequestLog m_log;
    GzipCache m_gzip;
    TlsContext m_tls;
    std::string m_certificate;
    std::string m_origin;
    std::string m_base;
    int m_port = 0;
    std::unique_ptr<Catalog> m_catalog;
    std::unique_ptr<RecordedAnswers> m_recorded;
    std::unique_ptr<XtreamApi> m_api;
    std::unique_ptr<ControlApi> m_control;
    std::unique_ptr<MediaStore> m_media;
    std::unique_ptr<Streamer> m_streamer;
    std::unique_ptr<HttpServer> m_server;
    std::mutex m_playlistMutex;
    std::map<std::string, std::shared_ptr<const std::string>> m_playlists;
};

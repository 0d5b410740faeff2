/*
 * Turns a scenario into a running HTTP or HTTPS server and answers its requests. start() builds
 * the parts in the order they depend on each other and lets requests in last. From then on
 * handle() takes each request: it strips the sub-path, opens a log entry, looks for a matching
 * fault, then plays the fault, refuses for missing headers or calls route(), and closes the log
 * entry. route() tries its matches in a fixed order and ends in a 404. Playlist texts are built
 * once and shared between request threads through a map guarded by a mutex.
 */
#include "panel.h"

#include "catalog.h"
#include "connection.h"
#include "controlapi.h"
#include "httprequest.h"
#include "httpserver.h"
#include "guidewriter.h"
#include "m3uwriter.h"
#include "mediastore.h"
#include "process.h"
#include "recordedanswers.h"
#include "responsewriter.h"
#include "streamer.h"
#include "xtreamapi.h"

#include <algorithm>
#include <boost/json.hpp>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace json = boost::json;

namespace {

// The number is the only thing that varies: 404 stands in both the title and the heading, with no
// reason phrase beside it.
std::string statusPage(int status)
{
    const std::string code = std::to_string(status);
    return "<html>\r\n<head><title>" + code + "</title></head>\r\n<body>\r\n<center><h1>" + code +
           "</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n";
}

// Sent for a fault that asks for HTML. As answerFault() falls back to status 200, a client can get
// this page with a success status where it expected data.
const char* busyPage()
{
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>Just a "
           "moment...</title></head>\n"
           "<body><h1>Checking your browser before accessing the panel.</h1>\n<p>This process is automatic. "
           "Your "
           "browser will redirect to your requested content shortly.</p>\n</body>\n</html>\n";
}

// Reads the bytes as they are, without changing line ends. A file that cannot be opened gives an
// empty string and no error, so the caller cannot tell it from an empty file.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Drops empty parts, so leading, doubled and trailing slashes do not count: "/live//5.ts" gives
// "live" and "5.ts". Nothing is decoded here.
std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // The last part has no slash after it, so end becomes the path's size and start lands one past
    // it, which ends the loop. For "a/b" start goes 0, 2, 4.
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string::npos ? path.size() : slash;
        if (end > start)
            out.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

} // namespace

// Members are initialised in the order panel.h declares them. m_scenario and m_settings must stay
// declared before m_accounts and m_log, which read from them; the moved-from parameters must not
// be used instead.
Panel::Panel(Scenario scenario, Settings settings)
    : m_scenario(std::move(scenario)), m_settings(std::move(settings)), m_accounts(m_scenario.accounts),
      m_log(m_settings.logMirror)
{
    m_faults.replace(m_scenario.faults);
}

// Stopping has to happen here in the body: m_playlists and its mutex are declared after m_server,
// so they are destroyed before it, and a request still running would use them.
Panel::~Panel()
{
    stop();
}

// Each step needs the ones before it: the server needs the TLS context, the URLs need the port,
// the catalogue needs the origin, and the API and streamer need the catalogue or the recorded
// answers. On failure it returns early with the later parts still null.
bool Panel::start(std::string& error)
{
    if (m_scenario.https) {
        // Stays empty without HTTPS, which readyLine() reports as a null certificate.
        m_certificate = m_settings.cacheDir + "/panel-certificate.pem";
        if (!m_tls.create(m_certificate, error))
            return false;
    }
    m_server = std::make_unique<HttpServer>(
        [this](HttpRequest& request, Connection& connection) { return handle(request, connection); },
        m_scenario.https ? m_tls.context() : nullptr);
    // The port listen() returns goes into every URL below, not the configured one, which is 0 by
    // default. A negative result means failure.
    m_port = m_server->listen(m_settings.host, m_settings.port, error);
    if (m_port < 0)
        return false;
    m_origin = std::string(m_scenario.https ? "https://" : "http://") + m_settings.host + ":" +
               std::to_string(m_port);
    // With sub-path "tv" the base is the origin plus "/tv". An empty sub-path is handled apart so
    // that the base gets no trailing slash.
    m_base = m_scenario.subPath.empty() ? m_origin : m_origin + "/" + m_scenario.subPath;
    // Exactly one of m_recorded and m_catalog is set from here on. The rest of the code tests
    // m_catalog and takes m_recorded when it is null.
    if (!m_scenario.recordedDir.empty()) {
        m_recorded = std::make_unique<RecordedAnswers>(m_scenario.recordedDir);
    } else {
        const auto& s = m_scenario.sizes;
        m_catalog = std::make_unique<Catalog>(
            m_scenario.seed,
            Catalog::Sizes{s.live, s.vod, s.series, s.liveCategories, s.vodCategories, s.seriesCategories},
            m_origin);
    }
    m_api = std::make_unique<XtreamApi>(m_scenario, m_accounts, m_catalog.get(), m_recorded.get(),
                                        XtreamApi::Server{m_port, m_scenario.https});
    m_control = std::make_unique<ControlApi>(m_log, m_faults, m_accounts);
    m_media = std::make_unique<MediaStore>(m_settings.cacheDir, m_scenario.media);
    m_streamer = std::make_unique<Streamer>(
        Streamer::Sources{m_accounts, m_catalog.get(), m_recorded.get(), *m_media, m_scenario.media, m_scenario.imageVariety});
    // Must come last: handle() uses m_control and m_streamer without checking them for null.
    m_server->start();
    return true;
}

void Panel::stop()
{
    // An encode in progress would hold up a request thread; it is not waited for.
    Process::killAll();
    // Null when start() was never called or failed at the certificate. The destructor calls stop()
    // again after an explicit stop, so what is done here has to bear repeating.
    if (m_server)
        m_server->stop();
}

// Only meaningful after start(): before it the port is 0 and both URLs are empty.
std::string Panel::readyLine() const
{
    json::object o;
    o["ready"] = true;
    o["base_url"] = m_base;
    o["origin"] = m_origin;
    o["port"] = m_port;
    o["https"] = m_scenario.https;
    o["pid"] = static_cast<std::int64_t>(::getpid());
    o["cache_dir"] = m_settings.cacheDir;
    if (m_certificate.empty())
        o["certificate"] = nullptr;
    else
        o["certificate"] = m_certificate;
    json::array accounts;
    for (const auto& a : m_scenario.accounts)
        accounts.push_back(
            json::object{{"username", a.username}, {"password", a.password}, {"state", a.state}});
    o["accounts"] = std::move(accounts);
    // The ready-made URL logs in as the first account; with no accounts the key is left out
    // altogether.
    if (!m_scenario.accounts.empty()) {
        const auto& a = m_scenario.accounts.front();
        o["m3u_url"] = m_base + "/get.php?username=" + M3uWriter::segment(a.username) +
                       "&password=" + M3uWriter::segment(a.password) + "&type=m3u_plus&output=ts";
    }
    json::array playlists;
    // Built on the origin, not the base, because route() compares a playlist's path with the
    // request's full path, sub-path included.
    for (const auto& p : m_scenario.playlists)
        playlists.push_back(json::string(m_origin + p.path));
    o["playlists"] = std::move(playlists);
    return json::serialize(o);
}

// With sub-path "tv", "/tv/get.php" becomes "/get.php". A path outside it, which includes a bare
// "/tv" without a further slash, keeps its full path and segments and is marked as not inside.
Panel::Route Panel::routeOf(const HttpRequest& request) const
{
    Route r{request.path, request.segments, true};
    if (m_scenario.subPath.empty())
        return r;
    const std::string prefix = "/" + m_scenario.subPath;
    if (request.path.rfind(prefix + "/", 0) != 0) {
        r.inside = false;
        return r;
    }
    r.path = request.path.substr(prefix.size());
    // The sub-path may itself have several parts: "a/b" removes two segments. The minimum keeps
    // the erased range within the list.
    const std::size_t depth = splitPath(m_scenario.subPath).size();
    r.segments.erase(r.segments.begin(),
                     r.segments.begin() + static_cast<std::ptrdiff_t>(std::min(depth, r.segments.size())));
    return r;
}

// Every rule whose glob matches the path must be met in full, so several rules can add up. With no
// matching rule the request passes.
bool Panel::hasRequiredHeaders(const HttpRequest& request, const Route& route) const
{
    const std::string& path = route.inside ? route.path : request.path;
    for (const auto& rule : m_scenario.requiredHeaders) {
        if (!Fault::globMatch(rule.path, path))
            continue;
        for (const auto& [name, value] : rule.headers) {
            // The scenario may spell header names in any case; they are looked up in lower case.
            // Values are compared exactly.
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            if (request.header(lower) != value)
                return false;
        }
    }
    return true;
}

std::string Panel::redactedPath(const HttpRequest& request, const Route& route) const
{
    const auto& s = route.segments;
    if (!route.inside || s.size() < 3 ||
        (s[0] != "live" && s[0] != "movie" && s[0] != "series" && s[0] != "timeshift"))
        return request.path;
    std::string prefix = m_scenario.subPath.empty() ? std::string() : "/" + m_scenario.subPath;
    std::string out = prefix + "/" + s[0] + "/***/***";
    for (std::size_t i = 3; i < s.size(); ++i)
        out += "/" + s[i];
    return out;
}

bool Panel::handle(HttpRequest& request, Connection& connection)
{
    // Made for each request, while m_gzip is shared by all of them. A null pointer is passed when
    // the scenario turns gzip off.
    ResponseWriter writer(connection, request, m_server->stopSignal(),
                          {m_scenario.gzip ? &m_gzip : nullptr, m_scenario.chunked});
    // Control requests leave before the log, the faults and the header check, so a test can steer
    // the panel without disturbing what it measures.
    if (request.path.rfind("/_control/", 0) == 0) {
        m_control->handle(request, writer);
        return writer.keepAlive();
    }
    const Route r = routeOf(request);
    const bool isApi = r.inside && r.path == "/player_api.php";
    const auto& s = r.segments;
    // For the log only; route() decides on its own. "/live/u/p/5.ts" counts as a stream, while
    // "/live/u/p/5.m3u8" and live paths with five segments do not.
    const bool isStream =
        r.inside && ((s.size() == 4 && (s[0] == "live" || s[0] == "movie" || s[0] == "series") &&
                      !s[3].ends_with(".m3u8")) ||
                     r.path == "/streaming/timeshift.php" || (s.size() == 6 && s[0] == "timeshift"));

    RequestLog::Entry entry;
    entry.method = request.method;
    entry.path = redactedPath(request, r);
    entry.api = isApi;
    entry.stream = isStream;
    if (isApi) {
        // A player_api.php call without an action is named "auth", so that the log and the fault
        // lookup below have a name for it.
        entry.action = request.param("action").value_or("");
        if (entry.action.empty())
            entry.action = "auth";
    }
    // Parameters are logged without the login, as the path is.
    for (const auto& [key, value] : request.query)
        if (key != "username" && key != "password")
            entry.params.emplace_back(key, value);
    for (const auto& [name, value] : request.headers) {
        const bool secret = name == "authorization" || name == "proxy-authorization" || name == "cookie";
        entry.headers.emplace_back(name, secret ? std::string("***") : value);
    }
    // Copied first, because the entry is moved into the log on the next line and the fault lookup
    // still needs the action.
    const std::string action = entry.action;
    const std::int64_t seq = m_log.begin(std::move(entry));

    // Faults are matched on the path below the sub-path, so the same fault works whatever sub-path
    // the scenario sets.
    auto fault = m_faults.take(action, isApi, r.inside ? r.path : request.path);
    if (fault) {
        m_log.setFault(seq, fault->label());
        writer.setFault(fault);
    }
    // A delay that reports false ends in a drop. After a completed delay the chain goes on, so one
    // fault can both wait and replace the answer, and one that only waits leads to the normal
    // answer.
    if (fault && fault->delayMs > 0 && !writer.delay(fault->delayMs))
        writer.drop();
    else if (fault && fault->replacesAnswer())
        answerFault(*fault, writer);
    else if (!hasRequiredHeaders(request, r))
        writer.reply(Response::text(403, "text/html", statusPage(403)));
    else
        route(request, r, writer, seq);

    // Every branch above comes through here, so each entry opened by begin() is closed with what
    // the writer really sent.
    m_log.finish(seq, writer.status(), writer.bytes(), writer.outcome());
    if (m_settings.verbose)
        std::fprintf(stderr, "fake-panel: %s %s -> %d (%lld bytes, %s)\n", request.method.c_str(),
                     redactedPath(request, r).c_str(), writer.status(),
                     static_cast<long long>(writer.bytes()), writer.outcome().c_str());
    return writer.keepAlive();
}

// The first setting present wins: drop, then a given body, then the HTML page, then a bare status
// page.
void Panel::answerFault(const Fault& fault, ResponseWriter& writer)
{
    if (fault.drop)
        return writer.drop(fault.reset);
    const int status = fault.status.value_or(200);
    if (fault.body) {
        Response r = Response::text(
            status, fault.contentType.empty() ? m_scenario.apiContentType : fault.contentType, *fault.body);
        r.compressible = true;
        return writer.reply(r);
    }
    if (fault.html)
        return writer.reply(Response::text(status, "text/html; charset=UTF-8", busyPage()));
    writer.reply(Response::text(status, "text/html", statusPage(status)));
}

// Runs under m_playlistMutex, held by route(), so it must not take that lock itself.
std::string Panel::playlistText(const Scenario::Playlist& playlist)
{
    std::vector<M3uWriter::Channel> channels;
    if (m_catalog) {
        const auto& categories = m_catalog->categories(Catalog::Kind::Live);
        // The scenario's number is an upper limit: asking for 500 channels from a catalogue of 200
        // gives 200.
        const int n = std::min(playlist.channels, m_catalog->count(Catalog::Kind::Live));
        for (int i = 0; i < n; ++i) {
            const auto ch = m_catalog->channel(i);
            // Only channels with epgForm 0 get a guide id; the others are listed with an empty
            // one.
            channels.push_back({std::to_string(ch.id), ch.name, ch.epgForm == 0 ? ch.epgId : std::string(),
                                m_catalog->imageUrl("logo", ch.id),
                                categories[static_cast<std::size_t>(ch.category)].name});
        }
    } else {
        for (const auto& ch : m_recorded->liveChannels()) {
            // Tested before adding, so a limit of 0 gives no channels.
            if (static_cast<int>(channels.size()) >= playlist.channels)
                break;
            channels.push_back({ch.id, ch.name, ch.epgId, ch.logo, ch.group});
        }
    }
    // Without accounts the playlist is written with a default Account's login.
    const Account first = m_scenario.accounts.empty() ? Account{} : m_scenario.accounts.front();
    return M3uWriter::playlist(channels, m_base, first.username, first.password, playlist.quirks);
}

// Returns false when nothing was sent, and route() then answers 404. The first folder whose prefix
// matches decides: if the file is not there, later folders are not tried.
bool Panel::serveStatic(const HttpRequest& request, const Route& route, ResponseWriter& writer)
{
    for (const auto& dir : m_scenario.staticDirs) {
        if (route.path.rfind(dir.prefix, 0) != 0)
            continue;
        // Checked after decoding, so "%2e%2e" cannot climb out of the folder either.
        const std::string rest = HttpRequest::percentDecode(route.path.substr(dir.prefix.size()), false);
        // Whole parts are compared, so a name such as "a..b.ts" is still served.
        for (const auto& part : splitPath(rest))
            if (part == "..")
                return false;
        const std::string file = dir.dir + "/" + rest;
        // With an error code the check does not throw; a path that cannot be examined counts as no
        // file.
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error))
            return false;
        const bool list = rest.ends_with(".m3u") || rest.ends_with(".m3u8");
        if (!list && !rest.ends_with(".json")) {
            // Media and anything else: with ranges, as players seek.
            const std::size_t dot = rest.rfind('.');
            const std::string extension = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
            const std::string type =
                extension.empty() ? "application/octet-stream" : MediaStore::contentTypeFor(extension);
            Streamer::serveFile(file, type, request, writer);
            return true;
        }
        // Playlists and JSON are read whole so that they can be compressed.
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return false;
        std::ostringstream text;
        text << in.rdbuf();
        Response r = Response::text(200, list ? "audio/x-mpegurl" : "application/json", text.str());
        r.compressible = true;
        writer.reply(r);
        return true;
    }
    return false;
}

// The order matters: a scenario playlist can take over any path below it, even player_api.php, and
// static files are tried only when nothing built in matches.
void Panel::route(const HttpRequest& request, const Route& r, ResponseWriter& writer, std::int64_t seq)
{
    const auto& s = r.segments;
    for (const auto& playlist : m_scenario.playlists) {
        if (request.path != playlist.path)
            continue;
        std::shared_ptr<const std::string> text;
        {
            // Held while the text is built, so requests arriving together build it once and the
            // rest wait. The shared pointer lets the reply go out after the lock is released, so a
            // slow client holds up nobody.
            std::lock_guard lock(m_playlistMutex);
            auto& cached = m_playlists[playlist.path];
            if (!cached)
                cached = std::make_shared<const std::string>(playlist.file.empty() ? playlistText(playlist)
                                                                                   : readFile(playlist.file));
            text = cached;
        }
        Response response = Response::shared(text, "audio/x-mpegurl");
        response.compressible = true;
        return writer.reply(response);
    }
    if (r.inside && r.path == "/player_api.php") {
        std::string credentials;
        Response response = m_api->handle(request, credentials);
        m_log.setCredentials(seq, credentials);
        return writer.reply(response);
    }
    if (r.inside && r.path == "/get.php") {
        const auto username = request.param("username").value_or("");
        const auto password = request.param("password").value_or("");
        const auto account = m_accounts.find(username, password);
        m_log.setCredentials(seq, account ? "ok" : "bad");
        if (!account)
            return writer.reply(Response::text(401, "text/html", ""));
        if (!account->inGoodStanding())
            return writer.reply(Response::text(403, "text/html", ""));
        // Anything but "m3u" means the extended form, also when the parameter is missing.
        const bool plus = request.param("type").value_or("m3u_plus") != "m3u";
        const std::string output = request.param("output").value_or("ts");
        // "hls" and "m3u8" mean the same and so share a cache entry; any other output falls back
        // to "ts".
        const std::string extension = output == "m3u8" || output == "hls" ? "m3u8" : "ts";
        Scenario::Playlist all;
        // The text holds the login, so the login is part of the key. User "ann" with password "pw"
        // and the defaults gives "get.php|ann|pw|+|ts". The object serves only to carry this key.
        all.path = "get.php|" + username + "|" + password + "|" + (plus ? "+" : "") + "|" + extension;
        std::shared_ptr<const std::string> text;
        {
            std::lock_guard lock(m_playlistMutex);
            auto& cached = m_playlists[all.path];
            if (!cached) {
                std::vector<M3uWriter::Channel> channels;
                if (m_catalog) {
                    const auto& categories = m_catalog->categories(Catalog::Kind::Live);
                    for (int i = 0; i < m_catalog->count(Catalog::Kind::Live); ++i) {
                        const auto ch = m_catalog->channel(i);
                        // Unlike playlistText(), this takes the whole catalogue and leaves the
                        // logo empty when iconForm is not 0.
                        channels.push_back(
                            {std::to_string(ch.id), ch.name, ch.epgForm == 0 ? ch.epgId : std::string(),
                             ch.iconForm == 0 ? m_catalog->imageUrl("logo", ch.id) : std::string(),
                             categories[static_cast<std::size_t>(ch.category)].name});
                    }
                } else {
                    for (const auto& ch : m_recorded->liveChannels())
                        channels.push_back({ch.id, ch.name, ch.epgId, ch.logo, ch.group});
                }
                // The guide URLs are given only with a catalogue, as route() serves those paths
                // only then.
                cached = std::make_shared<const std::string>(
                    M3uWriter::getPhp(channels, m_base, username, password, plus, extension,
                                      m_catalog ? std::vector<std::string>{m_base + "/epg/guide.xml",
                                                                           m_base + "/epg/guide.xml.gz"}
                                                : std::vector<std::string>{}));
            }
            text = cached;
        }
        Response response = Response::shared(text, "audio/x-mpegurl");
        response.compressible = true;
        return writer.reply(response);
    }
    // Filled in by the streamer, so it can be logged only once the streaming call has returned.
    std::string credentials;
    if (r.inside && s.size() >= 4 && s.size() <= 5 && s[0] == "live") {
        m_streamer->live(request, s, writer, credentials);
        return m_log.setCredentials(seq, credentials);
    }
    if (r.inside && s.size() == 4 && (s[0] == "movie" || s[0] == "series")) {
        m_streamer->vod(request, s, writer, credentials);
        return m_log.setCredentials(seq, credentials);
    }
    if (r.inside && r.path == "/streaming/timeshift.php") {
        m_streamer->timeshift(request, writer, credentials);
        return m_log.setCredentials(seq, credentials);
    }
    if (r.inside && s.size() == 6 && s[0] == "timeshift") {
        m_streamer->timeshiftPath(request, s, writer, credentials);
        return m_log.setCredentials(seq, credentials);
    }
    if (m_catalog && r.inside && (r.path == "/xmltv.php" || r.path == "/epg/guide.xml" || r.path == "/epg/guide.xml.gz"))
        return serveGuide(request, r, writer, seq);
    // Uses the request's own segments, not those below the sub-path: the catalogue is built with
    // the origin, which has no sub-path.
    if (request.segments.size() == 3 && request.segments[0] == "images")
        return m_streamer->image(request.segments, writer);
    if (serveStatic(request, r, writer))
        return;
    writer.reply(Response::text(404, "text/html", statusPage(404)));
}

// Needs m_catalog to be set, which route() checks before calling. Only xmltv.php asks for a login;
// the two guide files are open.
void Panel::serveGuide(const HttpRequest& request, const Route& r, ResponseWriter& writer, std::int64_t seq)
{
    // Made at each request: the guide runs around the current time.
    const GuideWriter guides(*m_catalog, m_scenario.unicodeEscaped);
    if (r.path == "/xmltv.php") {
        const auto account = m_accounts.find(request.param("username").value_or(""), request.param("password").value_or(""));
        m_log.setCredentials(seq, account ? "ok" : "bad");
        if (!account)
            return writer.reply(Response::text(401, "text/html", ""));
        if (!account->inGoodStanding())
            return writer.reply(Response::text(403, "text/html", ""));
        Response response = Response::text(200, "application/xml", guides.xmltv(GuideWriter::XmltvPart::guided));
        response.compressible = true;
        return writer.reply(response);
    }
    if (r.path == "/epg/guide.xml") {
        Response response = Response::text(200, "application/xml", guides.xmltv(GuideWriter::XmltvPart::even));
        response.compressible = true;
        return writer.reply(response);
    }
    // This body is itself a gzip file, so it is not marked as compressible like the other two.
    writer.reply(Response::text(200, "application/gzip", GzipCache::gzip(guides.xmltv(GuideWriter::XmltvPart::odd))));
}

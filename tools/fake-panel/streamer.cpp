/*
 * Turns media requests into bytes: the stream handlers check the account, map a numeric id to a
 * title, and ask the media store for a loop or film made for that title; pictures go the same way
 * without an account. Titles come from the catalogue when there is one and otherwise from the
 * recorded answers, which are then used without a null check. Live streams, HLS and recordings
 * share the chunk numbering of TsLoop: the first two find their place by the panel's clock, a
 * recording counts from chunk 0. An OpenStream held on the handler's stack keeps the account's
 * stream count right on every return.
 */
#include "streamer.h"

#include "accountbook.h"
#include "catalog.h"
#include "httprequest.h"
#include "mediastore.h"
#include "panelclock.h"
#include "recordedanswers.h"
#include "responsewriter.h"
#include "tsloop.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Segment n is chunks 2n and 2n+1. hlsPlaylist and hlsSegment both rely on this, or the listed
// durations would not fit the bytes served.
constexpr int chunksPerSegment = 2;
constexpr int segmentsListed = 4;
constexpr int prebufferChunks = 2;
constexpr int longestRecordingMinutes = 240;

// The whole text must be a number: "12a", "+5", an empty text and a value beyond 64 bits all give
// nullopt. "-5" does parse, so the sign is the caller's to check.
std::optional<std::int64_t> parseId(const std::string& text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// "1001.ts" -> ("1001", "ts")
std::pair<std::string, std::string> splitName(const std::string& name)
{
    // The last dot counts, so "a.b.ts" gives "a.b" and "ts". Without a dot the extension is empty,
    // which live() uses to recognise the bare ID in a segment address.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return {name, ""};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

Response notFound()
{
    return Response::text(404, "text/html", "<html><body><h1>404 Not Found</h1></body></html>\n");
}

// Counts a stream as open for its account while it is being served.
class OpenStream
{
public:
    // Asks the book for a place at once; callers must test open() and answer 403 when it was
    // refused. The username is copied, so closing does not depend on the account object, but the
    // book must outlive this.
    OpenStream(AccountBook& book, const Account& account)
        : m_book(book), m_username(account.username), m_open(book.openStream(account))
    {
    }
    ~OpenStream()
    {
        // A refused stream was not admitted, so closing it would take away a place that belongs to
        // another one.
        if (m_open)
            m_book.closeStream(m_username);
    }
    bool open() const { return m_open; }

private:
    AccountBook& m_book;
    std::string m_username;
    bool m_open;
};

} // namespace

Streamer::Streamer(Sources sources) : m_sources(sources) {}

// Only the first range of a list is used: "bytes=0-99,200-299" is read as 0-99. Where the result
// is 0, from and to are left untouched, and callers count on that by presetting them to the whole
// body. After -1 their values mean nothing.
int Streamer::parseRange(const std::string& header, std::int64_t size, std::int64_t& from, std::int64_t& to)
{
    if (header.rfind("bytes=", 0) != 0)
        return 0;
    std::string ranges = header.substr(6);
    ranges = ranges.substr(0, ranges.find(','));
    const auto dash = ranges.find('-');
    if (dash == std::string::npos)
        return 0;
    const std::string first = ranges.substr(0, dash), last = ranges.substr(dash + 1);
    // "bytes=-200" asks for the last 200 bytes: with size 1000 that is 800 to 999. A suffix longer
    // than the body is cut to all of it, while a suffix of 0 or an empty body cannot be satisfied.
    if (first.empty()) {
        const auto suffix = parseId(last);
        if (!suffix || *suffix <= 0 || size == 0)
            return -1;
        from = std::max<std::int64_t>(0, size - *suffix);
        to = size - 1;
        return 1;
    }
    // The text before the first dash holds no dash itself, so a start that parses cannot be
    // negative.
    const auto start = parseId(first);
    if (!start)
        return 0;
    // Also catches an empty body, where even start 0 lies past the end.
    if (*start >= size)
        return -1;
    from = *start;
    to = size - 1;
    // An open end such as "bytes=900-" keeps the last byte set above. With size 1000,
    // "bytes=900-5000" is cut to 900-999, and "bytes=500-400" is refused.
    if (!last.empty()) {
        const auto end = parseId(last);
        if (!end || *end < from)
            return -1;
        to = std::min(*end, size - 1);
    }
    return 1;
}

// On nullopt the refusal has already been sent, so the caller has to return without writing
// anything more. An unknown username and password pair gets 401; an account that is found but not
// in good standing gets 403.
std::optional<Account> Streamer::authorise(const std::string& username, const std::string& password,
                                           ResponseWriter& writer, std::string& credentials)
{
    const auto account = m_sources.accounts.find(username, password);
    if (!account) {
        credentials = "bad";
        writer.reply(Response::text(401, "text/html", ""));
        return std::nullopt;
    }
    if (!account->inGoodStanding()) {
        credentials = "refused";
        writer.reply(Response::text(403, "text/html", ""));
        return std::nullopt;
    }
    credentials = "ok";
    return account;
}

// Only a catalogue can say that a channel does not exist. With recorded answers each id counts as
// known, and one without a recorded name is called, for example, "Channel 7".
std::string Streamer::channelTitle(std::int64_t id, bool& known) const
{
    known = true;
    if (m_sources.catalog) {
        const auto index = m_sources.catalog->channelIndex(id);
        known = index.has_value();
        return known ? m_sources.catalog->channel(*index).name : std::string();
    }
    const std::string name = m_sources.recorded->nameFor("live", std::to_string(id));
    return name.empty() ? "Channel " + std::to_string(id) : name;
}

// The caller must pass at least four segments; a fifth makes it a request for one HLS segment.
// Playlists and segments return before the OpenStream is made, so HLS is authorised on each
// request but takes no place in the account's stream count; only the endless .ts form does.
void Streamer::live(const HttpRequest& request, const std::vector<std::string>& segments,
                    ResponseWriter& writer, std::string& credentials)
{
    // live/user/password/ID.ts, live/user/password/ID.m3u8, live/user/password/ID/SEQUENCE.ts (HLS)
    const auto account = authorise(segments[1], segments[2], writer, credentials);
    if (!account)
        return;
    const auto [stem, extension] = splitName(segments[3]);
    const auto id = parseId(stem);
    bool known = false;
    const std::string title = id ? channelTitle(*id, known) : std::string();
    const bool segment = segments.size() == 5;
    // With a fifth segment the ID must stand bare, as the playlist writes it; otherwise it needs
    // one of the two extensions. An id that did not parse leaves known false and ends here too.
    if (!known || (!segment && extension != "ts" && extension != "m3u8") || (segment && !extension.empty()))
        return writer.reply(notFound());
    const auto loop = m_sources.media.liveLoop(title);
    if (!loop)
        return writer.reply(Response::text(503, "text/plain", "media could not be made\n"));
    if (segment) {
        const auto [sequenceText, segmentExtension] = splitName(segments[4]);
        const auto sequence = parseId(sequenceText);
        if (!sequence || segmentExtension != "ts" || *sequence < 0)
            return writer.reply(notFound());
        return hlsSegment(*loop, *sequence, writer);
    }
    if (extension == "m3u8")
        return hlsPlaylist(*loop, stem, writer);
    // Stays alive until paceLive returns, which is when the viewer's place is given back.
    const OpenStream stream(m_sources.accounts, *account);
    if (!stream.open())
        return writer.reply(Response::text(403, "text/html", ""));
    paceLive(*loop, request, writer);
}

// Runs until a write or a pause fails; there is no other end. The position comes from the panel's
// clock and not from the moment of connecting, which puts viewers of one channel at the same
// point. No length is given, as the body has none.
void Streamer::paceLive(const TsLoop& loop, const HttpRequest& request, ResponseWriter& writer)
{
    if (!writer.beginBody(200, "video/mp2t", std::nullopt, {{"Access-Control-Allow-Origin", "*"}}) ||
        request.method == "HEAD")
        return;
    // A burst of the last seconds first, as panels do, then one chunk when its time comes.
    const std::int64_t now = loop.chunkAt(panelclock::sinceStartMs());
    // With now = 10 the loop starts at chunk 8. Chunks 8, 9 and 10 have start times already past
    // and go out without waiting; chunk 11 waits for its own. Near the panel's start the first
    // chunk is held at 0.
    for (std::int64_t chunk = std::max<std::int64_t>(0, now - prebufferChunks);; ++chunk) {
        // Measured against the clock anew for each chunk, so time lost in a slow write shortens
        // the next wait instead of adding up.
        const std::int64_t wait = loop.chunkStartMs(chunk) - panelclock::sinceStartMs();
        if (wait > 0 && !writer.pause(static_cast<long>(wait)))
            return;
        if (!writer.write(loop.chunk(chunk)))
            return;
    }
}

void Streamer::hlsPlaylist(const TsLoop& loop, const std::string& id, ResponseWriter& writer)
{
    // Current chunk 11 gives newest = 11 / 2 = 5 and oldest = 5 - 4 + 1 = 2, so segments 2 to 5
    // are listed. Soon after the start the list is shorter, as oldest stops at 0.
    const std::int64_t newest = loop.chunkAt(panelclock::sinceStartMs()) / chunksPerSegment;
    const std::int64_t oldest = std::max<std::int64_t>(0, newest - segmentsListed + 1);
    std::string lines;
    double longest = 1;
    for (std::int64_t n = oldest; n <= newest; ++n) {
        // The time from this segment's first chunk to the next segment's first chunk, divided by
        // 1000.0 to keep the fraction that EXTINF prints.
        const double seconds = static_cast<double>(loop.chunkStartMs((n + 1) * chunksPerSegment) -
                                                   loop.chunkStartMs(n * chunksPerSegment)) /
                               1000.0;
        longest = std::max(longest, seconds);
        char entry[64];
        std::snprintf(entry, sizeof entry, "#EXTINF:%.3f,\n", seconds);
        // A relative address: from live/USER/PASS/7.m3u8 the entry 7/5.ts leads to
        // live/USER/PASS/7/5.ts, the five-segment form that live() takes apart.
        lines += entry + id + "/" + std::to_string(n) + ".ts\n";
    }
    // The target duration is rounded up because no listed segment may exceed it. The media
    // sequence is the number of the first entry, by which a player matches segments between two
    // loads of the sliding list.
    const std::string text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" +
                             std::to_string(static_cast<int>(std::ceil(longest))) +
                             "\n#EXT-X-MEDIA-SEQUENCE:" + std::to_string(oldest) + "\n" + lines;
    Response r = Response::text(200, "application/vnd.apple.mpegurl", text);
    // The list changes as time passes, so a cached copy would hold a player back.
    r.headers.emplace_back("Cache-Control", "no-cache");
    writer.reply(r);
}

// Segment 5 is chunks 10 and 11 joined, the same chunks that paceLive sends under those numbers.
// The sequence is not compared with the clock, so a segment that has left the playlist is still
// served.
void Streamer::hlsSegment(const TsLoop& loop, std::int64_t sequence, ResponseWriter& writer)
{
    std::string bytes;
    for (int k = 0; k < chunksPerSegment; ++k)
        bytes += loop.chunk(sequence * chunksPerSegment + k);
    writer.reply(Response::text(200, "video/mp2t", std::move(bytes)));
}

void Streamer::vod(const HttpRequest& request, const std::vector<std::string>& segments,
                   ResponseWriter& writer, std::string& credentials)
{
    // movie/user/password/ID.ext or series/user/password/EPISODE.ext
    const auto account = authorise(segments[1], segments[2], writer, credentials);
    if (!account)
        return;
    const bool film = segments[0] == "movie";
    const auto [stem, extension] = splitName(segments[3]);
    const auto id = parseId(stem);
    std::string title;
    // With a catalogue an empty name means there is no such item and leads to 404. With recorded
    // answers a number without a name still gets a title such as "Film 12", so there only an id
    // that does not parse fails here.
    if (id && m_sources.catalog)
        title = m_sources.catalog->nameFor(film ? "movie" : "episode", *id);
    else if (id)
        title = m_sources.recorded->nameFor(film ? "movie" : "series", stem);
    if (id && title.empty() && !m_sources.catalog)
        title = (film ? "Film " : "Episode ") + stem;
    if (title.empty() || extension.empty())
        return writer.reply(notFound());
    // Taken before the film is asked for, so an account over its limit is turned away without
    // media being made for it.
    const OpenStream stream(m_sources.accounts, *account);
    if (!stream.open())
        return writer.reply(Response::text(403, "text/html", ""));
    const int seconds = film ? m_sources.settings.filmSeconds : m_sources.settings.episodeSeconds;
    const std::string path = m_sources.media.film(title, extension, seconds);
    if (path.empty())
        return writer.reply(Response::text(503, "text/plain", "media could not be made\n"));
    serveFile(path, MediaStore::contentTypeFor(extension), request, writer);
}

// Sends the file in pieces of up to 64 KiB, so memory use does not grow with its size. The length
// is promised in the head, and the loop must then deliver exactly to - from + 1 bytes.
void Streamer::serveFile(const std::string& path, const std::string& contentType, const HttpRequest& request,
                         ResponseWriter& writer)
{
    std::error_code error;
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path, error));
    std::ifstream in(path, std::ios::binary);
    // Tested before size is used, since file_size gives no real size when it fails.
    if (error || !in)
        return writer.reply(notFound());
    std::int64_t from = 0, to = size - 1;
    const int range = parseRange(request.header("range"), size, from, to);
    if (range < 0) {
        Response r = Response::text(416, "text/html", "");
        r.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return writer.reply(r);
    }
    std::vector<std::pair<std::string, std::string>> headers{{"Accept-Ranges", "bytes"}};
    if (range > 0)
        headers.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(to) +
                                                  "/" + std::to_string(size));
    if (!writer.beginBody(range > 0 ? 206 : 200, contentType, to - from + 1, headers) ||
        request.method == "HEAD")
        return;
    in.seekg(from);
    std::string buffer(64 * 1024, '\0');
    for (std::int64_t left = to - from + 1; left > 0;) {
        const auto n = static_cast<std::streamsize>(
            std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
        // The status and length have already gone out, so a short read can no longer become an
        // error answer and the response is dropped.
        if (!in.read(buffer.data(), n))
            return writer.drop();
        if (!writer.write(std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            return;
        left -= n;
    }
}

// Missing parameters become empty texts: without credentials the sign-in is tried with empty ones,
// and an empty start, duration or stream ends in 400.
void Streamer::timeshift(const HttpRequest& request, ResponseWriter& writer, std::string& credentials)
{
    recording(request, request.param("username").value_or(""), request.param("password").value_or(""),
              request.param("start").value_or(""), request.param("duration").value_or(""),
              request.param("stream").value_or(""), writer, credentials);
}

// Needs six segments. The path has the minutes before the start time while recording() takes the
// start first, hence segments[4] ahead of segments[3]. A wrong extension is answered before
// sign-in and leaves credentials unset.
void Streamer::timeshiftPath(const HttpRequest& request, const std::vector<std::string>& segments,
                             ResponseWriter& writer, std::string& credentials)
{
    const auto [stem, extension] = splitName(segments[5]);
    if (extension != "ts")
        return writer.reply(notFound());
    recording(request, segments[1], segments[2], segments[4], segments[3], stem, writer, credentials);
}

void Streamer::recording(const HttpRequest& request, const std::string& username, const std::string& password,
                         const std::string& start, const std::string& durationText, const std::string& streamText,
                         ResponseWriter& writer, std::string& credentials)
{
    const auto account = authorise(username, password, writer, credentials);
    if (!account)
        return;
    int year, month, day, hour, minute;
    char tail;
    // The %c is there to catch leftovers: a proper start converts five fields and stops, while
    // anything after the minute makes it six. The length of 16 also demands the zero-padded form.
    const bool validStart = start.size() == 16 && std::sscanf(start.c_str(), "%4d-%2d-%2d:%2d-%2d%c", &year,
                                                              &month, &day, &hour, &minute, &tail) == 5;
    const auto duration = parseId(durationText);
    const auto id = parseId(streamText);
    if (!validStart || !duration || *duration <= 0 || !id)
        return writer.reply(
            Response::text(400, "text/html", "<html><body><h1>400 Bad Request</h1></body></html>\n"));
    bool known = false;
    const std::string title = channelTitle(*id, known);
    // Channels without archive days have no catch-up and get 404. Looking the index up again is
    // sound because known is still true from the first lookup. Recorded answers skip this test.
    if (known && m_sources.catalog)
        known = m_sources.catalog->channel(*m_sources.catalog->channelIndex(*id)).archiveDays > 0;
    if (!known)
        return writer.reply(notFound());
    const auto loop = m_sources.media.liveLoop(title);
    if (!loop)
        return writer.reply(Response::text(503, "text/plain", "media could not be made\n"));
    const OpenStream stream(m_sources.accounts, *account);
    if (!stream.open())
        return writer.reply(Response::text(403, "text/html", ""));
    // Capped before it is multiplied, so a huge duration can neither overflow nor promise an
    // enormous file. 90 minutes become 5,400,000 ms, and the chunk at that time is the number of
    // chunks before it, hence the count to serve.
    const std::int64_t minutes = std::min<std::int64_t>(*duration, longestRecordingMinutes);
    serveRecording(*loop, loop->chunkAt(minutes * 60 * 1000), request, writer);
}

void Streamer::serveRecording(const TsLoop& loop, std::int64_t chunks, const HttpRequest& request,
                              ResponseWriter& writer)
{
    // A recording is the channel's loop from its start, as a file of known length.
    const std::int64_t perLoop = loop.chunksPerLoop();
    // The size is worked out without building any data: with 4 chunks per loop, 10 chunks are 2
    // whole loops plus the sizes of chunks 8 and 9. chunkSize() must agree with what chunk()
    // returns, or the promised length would be wrong.
    const std::int64_t fullLoops = chunks / perLoop;
    std::int64_t size = fullLoops * loop.loopBytes();
    for (std::int64_t c = fullLoops * perLoop; c < chunks; ++c)
        size += loop.chunkSize(c);
    std::int64_t from = 0, to = size - 1;
    const int range = parseRange(request.header("range"), size, from, to);
    if (range < 0) {
        Response r = Response::text(416, "text/html", "");
        r.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return writer.reply(r);
    }
    std::vector<std::pair<std::string, std::string>> headers{{"Accept-Ranges", "bytes"}};
    if (range > 0)
        headers.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(to) +
                                                  "/" + std::to_string(size));
    if (!writer.beginBody(range > 0 ? 206 : 200, "video/mp2t", to - from + 1, headers) ||
        request.method == "HEAD")
        return;
    // Jumps over whole loops by division, then walks chunk by chunk within one loop. With 4 chunks
    // of 250 bytes per loop and from = 2300, it starts at chunk 8, offset 2000, and stops at chunk
    // 9, offset 2250.
    std::int64_t chunk = from / loop.loopBytes() * perLoop;
    std::int64_t offset = chunk / perLoop * loop.loopBytes();
    while (offset + loop.chunkSize(chunk) <= from) {
        offset += loop.chunkSize(chunk);
        ++chunk;
    }
    // offset is where the current chunk begins in the whole recording. Continuing with from = 2300
    // and to = 2600: chunk 9 is sent from its byte 50 on, 200 bytes, and chunk 10 gives its first
    // 101, together the 301 promised.
    for (; offset <= to && chunk < chunks; ++chunk) {
        const std::string bytes = loop.chunk(chunk);
        const std::int64_t begin = std::max<std::int64_t>(0, from - offset);
        const std::int64_t end =
            std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size()), to - offset + 1);
        if (!writer.write(std::string_view(bytes).substr(static_cast<std::size_t>(begin),
                                                         static_cast<std::size_t>(end - begin))))
            return;
        offset += static_cast<std::int64_t>(bytes.size());
    }
}

void Streamer::image(const std::vector<std::string>& segments, ResponseWriter& writer)
{
    // images/KIND/ID.png
    const auto [stem, extension] = splitName(segments[2]);
    const auto id = parseId(stem);
    const std::string& kind = segments[1];
    static const std::vector<std::string> kinds{"logo",          "poster",          "cover",
                                                "film-backdrop", "series-backdrop", "still"};
    // The kind is held to this list before it reaches the media store or a caption.
    if (!id || extension != "png" || std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
        return writer.reply(notFound());
    std::string text;
    // With a variety of 50, poster 1234 is captioned "poster 24". No name is looked up, so any id
    // gets a picture.
    if (m_sources.imageVariety > 0) {
        text = kind + " " + std::to_string(*id % m_sources.imageVariety);
    } else if (m_sources.catalog) {
        text = m_sources.catalog->nameFor(kind, *id);
    } else {
        // The recorded names are asked for by live, movie or series, so the six picture kinds are
        // folded into these: film backdrops go with movies; covers, series backdrops and stills
        // with series.
        const std::string group = kind == "logo"                                ? "live"
                                  : kind == "poster" || kind == "film-backdrop" ? "movie"
                                                                                : "series";
        text = m_sources.recorded->nameFor(group, stem);
        if (text.empty())
            text = "#" + stem;
    }
    // Only the catalogue branch can leave the text empty, for an id it has no name for; the others
    // fall back to a number.
    if (text.empty())
        return writer.reply(notFound());
    const std::string path = m_sources.media.image(kind, text);
    if (path.empty())
        return writer.reply(Response::text(503, "text/plain", "image could not be made\n"));
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    Response r = Response::text(200, "image/png", bytes.str());
    r.headers.emplace_back("Cache-Control", "public, max-age=86400");
    writer.reply(r);
}

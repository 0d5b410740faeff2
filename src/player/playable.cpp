/*
 * Builds the value that the player opens, one constructor function per kind of item. Each takes
 * its address and headers from the playlist client, except address, which has only a URL, and
 * fromFields, which copies what it is given. The with functions return altered copies and leave
 * the original as it was. The id functions put a prefix before the key, so a movie and a channel
 * with the same stream id stay apart.
 */
#include "player/playable.h"

#include "data/playlistclient.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// The playlist's headers with the channel's own over them; names differ in case between playlists.
Playable::Headers channelHeaders(const PlaylistClient& client, const Channel& channel)
{
    Playable::Headers headers = client.streamHeaders();
    for (auto own = channel.headers.cbegin(); own != channel.headers.cend(); ++own) {
        // QMap keys are case-sensitive, so insert alone would keep both "user-agent" and
        // "User-Agent". Each spelling of the channel's key is removed first; erase returns the
        // next iterator, which is why only the else branch advances.
        for (auto it = headers.begin(); it != headers.end();) {
            if (it.key().compare(own.key(), Qt::CaseInsensitive) == 0)
                it = headers.erase(it);
            else
                ++it;
        }
        headers.insert(own.key(), own.value());
    }
    return headers;
}

} // namespace

Playable Playable::liveChannel(const Channel& channel, const PlaylistClient& client, StreamFormat format,
                               const std::optional<Programme>& now)
{
    Playable p;
    p.m_id = liveId(channel.streamId);
    p.m_title = channel.name;
    if (now)
        p.m_subtitle = now->title;
    // The alternate is set only for the automatic format; with a fixed format there is no second
    // address to fall back on.
    if (format == StreamFormat::automatic) {
        p.m_url = client.liveStreamUrl(channel, StreamFormat::ts);
        p.m_alternateUrl = client.liveStreamUrl(channel, StreamFormat::hls);
    } else {
        p.m_url = client.liveStreamUrl(channel, format);
    }
    p.m_headers = channelHeaders(client, channel);
    p.m_isLive = true;
    p.m_artwork = channel.streamIcon;
    p.m_kind = MediaKind::live;
    p.m_channel = channel;
    return p;
}

Playable Playable::movie(const Movie& movie, const PlaylistClient& client,
                         std::optional<std::chrono::milliseconds> resumeFrom)
{
    Playable p;
    p.m_id = movieId(movie.streamId);
    p.m_title = movie.name;
    p.m_url = client.movieStreamUrl(movie);
    p.m_headers = client.streamHeaders();
    p.m_artwork = movie.streamIcon;
    p.m_resumeFrom = resumeFrom;
    p.m_kind = MediaKind::movie;
    return p;
}

Playable Playable::episode(const Episode& episode, const Series& series, const PlaylistClient& client,
                           std::optional<std::chrono::milliseconds> resumeFrom)
{
    Playable p;
    p.m_id = episodeId(episode.id);
    p.m_title = episode.title;
    p.m_subtitle = series.name + u" · "_s + episode.label();
    p.m_url = client.episodeStreamUrl(episode);
    p.m_headers = client.streamHeaders();
    // An episode without its own image shows the series cover, which may be absent too.
    p.m_artwork = episode.image ? episode.image : series.cover;
    p.m_resumeFrom = resumeFrom;
    p.m_kind = MediaKind::series;
    p.m_seriesId = series.seriesId;
    return p;
}

// The kind is live but m_isLive keeps its default of false. The controller therefore lets the user
// seek in it and treats its end as the end, not as a lost connection.
Playable Playable::catchup(const Channel& channel, const Programme& programme, const PlaylistClient& client)
{
    Playable p;
    // The start time is part of the id, so two programmes of one channel keep separate progress.
    p.m_id = catchupId(channel.streamId, programme.start);
    p.m_title = programme.title;
    p.m_subtitle = channel.name + u" · catch-up"_s;
    p.m_url = client.timeshiftUrl(channel, programme.start, programme.duration());
    p.m_alternateUrl = client.timeshiftAlternateUrl(channel, programme.start, programme.duration());
    p.m_headers = channelHeaders(client, channel);
    p.m_artwork = channel.streamIcon;
    p.m_kind = MediaKind::live;
    p.m_channel = channel;
    return p;
}

Playable Playable::address(const QUrl& url, bool live)
{
    Playable p;
    const QString name = url.fileName();
    // The title falls back from the file name to the host and then to the whole address, as a bare
    // address has no other name to show.
    p.m_title = !name.isEmpty() ? name : !url.host().isEmpty() ? url.host() : url.toDisplayString();
    p.m_url = url;
    p.m_isLive = live;
    p.m_kind = live ? MediaKind::live : MediaKind::movie;
    return p;
}

Playable Playable::withUrl(const QUrl& url) const
{
    Playable p = *this;
    p.m_url = url;
    // Clearing the alternate keeps a failure on the new address from leading to another switch.
    p.m_alternateUrl.reset();
    return p;
}

Playable Playable::withResumeFrom(std::chrono::milliseconds position) const
{
    Playable p = *this;
    p.m_resumeFrom = position;
    return p;
}

Playable Playable::fromFields(Fields fields)
{
    Playable p;
    p.m_id = std::move(fields.id);
    p.m_title = std::move(fields.title);
    p.m_subtitle = std::move(fields.subtitle);
    p.m_url = std::move(fields.url);
    p.m_alternateUrl = std::move(fields.alternateUrl);
    p.m_headers = std::move(fields.headers);
    p.m_isLive = fields.isLive;
    p.m_artwork = std::move(fields.artwork);
    p.m_resumeFrom = fields.resumeFrom;
    p.m_kind = fields.kind;
    p.m_channel = std::move(fields.channel);
    p.m_seriesId = std::move(fields.seriesId);
    return p;
}

Playable::Fields Playable::fields() const
{
    // The values are matched by position, so this order must follow the declaration of Fields.
    return Fields{m_id, m_title, m_subtitle, m_url, m_alternateUrl, m_headers, m_isLive,
                  m_artwork, m_resumeFrom, m_kind, m_channel, m_seriesId};
}

std::optional<Playable> Playable::fromVariant(const QVariant& value)
{
    // The cast below is valid only for this exact type, so a value of another type gives none and
    // no conversion is tried.
    if (value.metaType() != QMetaType::fromType<Playable>())
        return std::nullopt;
    return *static_cast<const Playable*>(value.constData());
}

QString Playable::liveId(const QString& streamId)
{
    return u"live:"_s + streamId;
}

QString Playable::movieId(const QString& streamId)
{
    return u"movie:"_s + streamId;
}

QString Playable::episodeId(const QString& episodeId)
{
    return u"episode:"_s + episodeId;
}

QString Playable::catchupId(const QString& streamId, const QDateTime& start)
{
    // Milliseconds since the epoch do not depend on the time zone of start: stream "42" starting
    // at 1700000000000 gives "catchup:42:1700000000000".
    return u"catchup:"_s + streamId + u':' + QString::number(start.toMSecsSinceEpoch());
}

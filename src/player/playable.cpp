#include "player/playable.h"

#include "data/playlistclient.h"

#include <QVariant>

using namespace Qt::StringLiterals;

Playable Playable::liveChannel(const Channel& channel, const PlaylistClient& client, StreamFormat format,
                               const std::optional<Programme>& now)
{
    Playable p;
    p.m_id = liveId(channel.streamId);
    p.m_title = channel.name;
    if (now)
        p.m_subtitle = now->title;
    if (format == StreamFormat::automatic) {
        p.m_url = client.liveStreamUrl(channel, StreamFormat::ts);
        p.m_alternateUrl = client.liveStreamUrl(channel, StreamFormat::hls);
    } else {
        p.m_url = client.liveStreamUrl(channel, format);
    }
    p.m_headers = client.streamHeaders();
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
    p.m_artwork = episode.image ? episode.image : series.cover;
    p.m_resumeFrom = resumeFrom;
    p.m_kind = MediaKind::series;
    p.m_seriesId = series.seriesId;
    return p;
}

Playable Playable::catchup(const Channel& channel, const Programme& programme, const PlaylistClient& client)
{
    Playable p;
    p.m_id = catchupId(channel.streamId, programme.start);
    p.m_title = programme.title;
    p.m_subtitle = channel.name + u" · catch-up"_s;
    p.m_url = client.timeshiftUrl(channel, programme.start, programme.duration());
    p.m_headers = client.streamHeaders();
    p.m_artwork = channel.streamIcon;
    p.m_kind = MediaKind::live;
    p.m_channel = channel;
    return p;
}

Playable Playable::withUrl(const QUrl& url) const
{
    Playable p = *this;
    p.m_url = url;
    p.m_alternateUrl.reset();
    return p;
}

Playable Playable::withResumeFrom(std::chrono::milliseconds position) const
{
    Playable p = *this;
    p.m_resumeFrom = position;
    return p;
}

std::optional<Playable> Playable::fromVariant(const QVariant& value)
{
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
    return u"catchup:"_s + streamId + u':' + QString::number(start.toMSecsSinceEpoch());
}

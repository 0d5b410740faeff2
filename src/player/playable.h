#pragma once

#include "data/models/channel.h"
#include "data/models/episode.h"
#include "data/models/mediakind.h"
#include "data/models/movie.h"
#include "data/models/programme.h"
#include "data/models/series.h"
#include "data/models/streamformat.h"

#include <QMap>
#include <QMetaType>
#include <QVariant>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

class PlaylistClient;

// Everything the player needs for one item: addresses and headers from the active playlist
// client, what to show, whether it is live, where to resume, and the identity its progress and
// recently-watched entry are kept under. An immutable value, made only by the named constructors.
class Playable
{
public:
    using Headers = QMap<QString, QString>;

    // Live and catch-up items send the client's headers with the channel's own over them.
    // The playlist's stream format picks the live address: `ts` or `hls` as asked; `automatic`
    // plays ts first with hls as the alternate. `now` is the programme on air, shown as subtitle.
    static Playable liveChannel(const Channel& channel, const PlaylistClient& client, StreamFormat format,
                                const std::optional<Programme>& now = std::nullopt);
    static Playable movie(const Movie& movie, const PlaylistClient& client,
                          std::optional<std::chrono::milliseconds> resumeFrom = std::nullopt);
    static Playable episode(const Episode& episode, const Series& series, const PlaylistClient& client,
                            std::optional<std::chrono::milliseconds> resumeFrom);
    // The client's archive address, and its second form as the alternate when the client has one.
    static Playable catchup(const Channel& channel, const Programme& programme, const PlaylistClient& client);
    // A stream address opened on its own (from the command line or the desktop), outside any
    // playlist. It has no identity, so nothing about it is remembered.
    static Playable address(const QUrl& url, bool live);

    // The same item on another address, with no alternate left to try.
    Playable withUrl(const QUrl& url) const;
    // The same item starting at `position`.
    Playable withResumeFrom(std::chrono::milliseconds position) const;

    // Every field, for an item no named constructor makes (one reopened from a saved snapshot).
    struct Fields
    {
        QString id;
        QString title;
        std::optional<QString> subtitle;
        QUrl url;
        std::optional<QUrl> alternateUrl;
        Headers headers;
        bool isLive = false;
        std::optional<QString> artwork;
        std::optional<std::chrono::milliseconds> resumeFrom;
        MediaKind kind = MediaKind::live;
        std::optional<Channel> channel;
        std::optional<QString> seriesId;
    };
    static Playable fromFields(Fields fields);
    Fields fields() const;

    // Identity keys, also used by user data for resume points and recently watched entries.
    static QString liveId(const QString& streamId);
    static QString movieId(const QString& streamId);
    static QString episodeId(const QString& episodeId);
    static QString catchupId(const QString& streamId, const QDateTime& start);

    const QString& id() const { return m_id; }
    // Whether progress and recently watched entries are kept for it.
    bool isRemembered() const { return !m_id.isEmpty(); }
    const QString& title() const { return m_title; }
    const std::optional<QString>& subtitle() const { return m_subtitle; }
    const QUrl& url() const { return m_url; }
    const std::optional<QUrl>& alternateUrl() const { return m_alternateUrl; }
    const Headers& headers() const { return m_headers; }
    bool isLive() const { return m_isLive; }
    const std::optional<QString>& artwork() const { return m_artwork; }
    std::optional<std::chrono::milliseconds> resumeFrom() const { return m_resumeFrom; }
    MediaKind kind() const { return m_kind; }
    const std::optional<Channel>& channel() const { return m_channel; }
    const std::optional<QString>& seriesId() const { return m_seriesId; }

    bool operator==(const Playable&) const = default;

    // The playable a QVariant holds, or none (there is no empty Playable to fall back on).
    static std::optional<Playable> fromVariant(const QVariant& value);

private:
    Playable() = default;

    QString m_id;
    QString m_title;
    std::optional<QString> m_subtitle;
    QUrl m_url;
    std::optional<QUrl> m_alternateUrl;
    Headers m_headers;
    bool m_isLive = false;
    std::optional<QString> m_artwork;
    std::optional<std::chrono::milliseconds> m_resumeFrom;
    MediaKind m_kind = MediaKind::live;
    std::optional<Channel> m_channel;
    std::optional<QString> m_seriesId;
};

// Travels in a QVariant to the player screen; read it back with Playable::fromVariant.
Q_DECLARE_METATYPE(Playable)

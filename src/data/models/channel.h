#pragma once

#include "core/json/json.h"
#include "data/models/titlefacts.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QUrl>
#include <boost/json/object.hpp>
#include <optional>

// How a channel's archive address is made from its live address (M3U playlists name it in `catchup`).
// `none`: no archive form of its own; `replace` is the playlists' "default": the source template is
// the whole address; `append`: the template follows the live address; `shift`: "utc" and "lutc"
// are added to its query; `flussonic` and `xc`: the servers' own path forms.
enum class CatchupForm : quint8 { none, replace, append, shift, flussonic, xc };

// The name playlists and the compact form use ("default", "append", ...); "" for none.
QString catchupFormName(CatchupForm form);
// Names as playlists write them, any case; "fs" is flussonic. Nothing for an unknown name.
std::optional<CatchupForm> catchupFormFromName(QStringView name);

// A live channel. Read from a panel's listing element or from the compact cache form by the same fromJson.
struct Channel
{
    QString streamId;
    QString name;
    qint64 num = 0;
    std::optional<QString> categoryId;
    std::optional<QString> streamIcon;
    std::optional<QString> epgChannelId;
    bool hasArchive = false;
    qint64 tvArchiveDuration = 0;
    std::optional<QDateTime> added;
    // Set by M3U playlists; Xtream channels are opened through the panel's stream addresses. Kept as
    // text: a parsed QUrl per channel would cost more than reading the whole playlist.
    std::optional<QString> url;
    // Request headers the playlist gives this channel's stream (canonical names: "User-Agent",
    // "Referer", "Origin", others as written). Empty for Xtream channels.
    QMap<QString, QString> headers;
    CatchupForm catchup = CatchupForm::none;
    // The playlist's archive address template, with placeholders such as {utc} and {duration}.
    std::optional<QString> catchupSource;
    TitleFacts titleFacts;

    // Nothing without a stream id or a name.
    static std::optional<Channel> fromJson(const Json& json);
    boost::json::object toJson() const;

    const TitleTags& titleTags() const { return titleFacts.tags(name); }
    ChannelQuality quality() const { return titleFacts.quality(name); }

    bool operator==(const Channel&) const = default;
};

// Moving a channel in memory is safe (its Qt members are relocatable), so big lists grow by realloc.
Q_DECLARE_TYPEINFO(Channel, Q_RELOCATABLE_TYPE);

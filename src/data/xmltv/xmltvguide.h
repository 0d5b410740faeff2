#pragma once

#include "data/models/channel.h"
#include "data/models/channelguide.h"
#include "data/models/programme.h"
#include "data/xmltv/xmltvreader.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <boost/json/value.hpp>
#include <optional>
#include <vector>

// One channel of a guide file with the programmes kept of it, in start order, every one with an end.
struct XmltvGuideChannel
{
    QString id;
    QStringList names;
    QList<Programme> programmes;

    // The compact cache form: {"id", "names", "p": [[start_ms, end_ms, title, description or null]...]}.
    boost::json::value toJson() const;
    static std::optional<XmltvGuideChannel> fromJson(const Json& json);
};

// Reads a guide file's records and keeps the programmes of the channels a playlist could match
// (by id or by name), within a time window, so a guide far bigger than the playlist's needs costs
// only what is kept.
class XmltvGuideCollector
{
public:
    struct Window
    {
        qint64 fromMs;
        qint64 toMs;
    };
    // Without a window every programme is kept.
    XmltvGuideCollector(const QList<Channel>& playlist, std::optional<Window> window = std::nullopt);

    XmltvReader::Handler handler();
    // The channels with programmes, in the order they first appeared. A programme without a stop ends
    // where the channel's next one starts; the last such one is dropped.
    std::vector<XmltvGuideChannel> take();

private:
    struct Collected
    {
        QString id;
        QStringList names;
        bool wanted = false;
        bool decided = false;
        std::vector<XmltvProgramme> programmes;
    };
    Collected& channelOf(const QString& id);

    QSet<QString> m_ids;
    QSet<QString> m_names;
    std::optional<Window> m_window;
    QHash<QString, qsizetype> m_index;
    std::vector<Collected> m_channels;
};

// The programmes of one or more guide files matched to a playlist's channels: a channel takes the
// guide channel its tvg-id names, else the one whose id or display name equals its name, both
// compared case-folded. Guide channels of the same id in several files merge.
class XmltvGuide
{
public:
    XmltvGuide() = default;
    XmltvGuide(const std::vector<XmltvGuideChannel>& channels, const QList<Channel>& playlist);

    // The channel's guide under its stream id; empty when nothing matched it.
    ChannelGuide guideFor(const QString& streamId) const;
    qsizetype matchedChannels() const { return m_byStream.size(); }

private:
    QHash<QString, QList<Programme>> m_byStream;
};

namespace XmltvMatch {
// Names and ids are compared trimmed and case-folded.
QString fold(const QString& text);
} // namespace XmltvMatch

/*
 * Turns the records of an XMLTV guide into programme lists for the channels of a playlist.
 * XmltvGuideCollector gets records through the callbacks of its handler and keeps those that could
 * match, and take then gives every kept programme an end and hands out the channels. These can go
 * to a JSON cache and back with toJson and fromJson. XmltvGuide joins them to the playlist by
 * stream id. Collector and guide both compare through fold, so what one keeps the other can find.
 */
#include "data/xmltv/xmltvguide.h"

#include <QDateTime>
#include <algorithm>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

using namespace Qt::StringLiterals;

namespace {

boost::json::string jsonText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return boost::json::string(boost::json::string_view(utf8.constData(), size_t(utf8.size())));
}

} // namespace

namespace XmltvMatch {

QString fold(const QString& text)
{
    return text.trimmed().toCaseFolded();
}

} // namespace XmltvMatch

using XmltvMatch::fold;

boost::json::value XmltvGuideChannel::toJson() const
{
    boost::json::array nameList;
    for (const QString& name : names)
        nameList.push_back(jsonText(name));
    boost::json::array list;
    list.reserve(size_t(programmes.size()));
    for (const Programme& programme : programmes) {
        // An entry has three elements, or four with a description; fromJson takes both lengths.
        boost::json::array entry{programme.start.toMSecsSinceEpoch(), programme.end.toMSecsSinceEpoch(),
                                 jsonText(programme.title)};
        if (programme.description)
            entry.push_back(jsonText(*programme.description));
        list.push_back(std::move(entry));
    }
    return boost::json::object{{"id", jsonText(id)}, {"names", std::move(nameList)}, {"p", std::move(list)}};
}

std::optional<XmltvGuideChannel> XmltvGuideChannel::fromJson(const Json& json)
{
    XmltvGuideChannel channel;
    channel.id = json.text("id");
    // The id is the one field a cached channel can't do without. Missing or badly typed programmes
    // still give a channel, only with an empty list.
    if (channel.id.isEmpty())
        return std::nullopt;
    channel.names = json.strings("names");
    auto text = [](simdjson::dom::element value) -> std::optional<QString> {
        std::string_view view;
        if (value.get(view) != simdjson::SUCCESS)
            return std::nullopt;
        return QString::fromUtf8(view.data(), qsizetype(view.size()));
    };
    simdjson::dom::array list;
    const std::optional<simdjson::dom::element> programmes = json["p"];
    if (!programmes || programmes->get(list) != simdjson::SUCCESS)
        return channel;
    for (simdjson::dom::element entry : list) {
        simdjson::dom::array fields;
        int64_t start = 0;
        int64_t end = 0;
        // A damaged entry is skipped on its own and the rest of the list is still read. The size
        // check comes first, as it is what allows the unchecked access to element 2 below. An
        // entry with end equal to start is dropped too, so each programme read back has a positive
        // length.
        if (entry.get(fields) != simdjson::SUCCESS || fields.size() < 3 || fields.at(0).get(start) != simdjson::SUCCESS
            || fields.at(1).get(end) != simdjson::SUCCESS || end <= start)
            continue;
        Programme programme;
        programme.channelId = channel.id;
        // A title that is not a string becomes the placeholder, while a description that is not a
        // string, such as null, is left unset.
        programme.title = text(fields.at(2).value_unsafe()).value_or(u"No title"_s);
        programme.start = QDateTime::fromMSecsSinceEpoch(start, Qt::UTC);
        programme.end = QDateTime::fromMSecsSinceEpoch(end, Qt::UTC);
        if (fields.size() > 3)
            programme.description = text(fields.at(3).value_unsafe());
        channel.programmes.append(std::move(programme));
    }
    return channel;
}

XmltvGuideCollector::XmltvGuideCollector(const QList<Channel>& playlist, std::optional<Window> window)
    : m_window(window)
{
    for (const Channel& channel : playlist) {
        // Ids and names go into separate sets because a guide channel's id may match either of
        // them, but its display names are compared with the playlist names only.
        if (channel.epgChannelId)
            m_ids.insert(fold(*channel.epgChannelId));
        m_names.insert(fold(channel.name));
    }
}

// Finds or creates the record for an id exactly as written; ids that differ only in case stay
// apart here and are merged in XmltvGuide. The reference points into a vector, so it holds only
// until the next call, which may grow that vector.
XmltvGuideCollector::Collected& XmltvGuideCollector::channelOf(const QString& id)
{
    const auto found = m_index.constFind(id);
    if (found != m_index.cend())
        return m_channels[size_t(*found)];
    m_index.insert(id, qsizetype(m_channels.size()));
    m_channels.push_back(Collected{.id = id});
    return m_channels.back();
}

XmltvReader::Handler XmltvGuideCollector::handler()
{
    // The callbacks capture this, so the collector must stay in place for as long as the reader
    // may call them.
    return {
        .channel =
            [this](XmltvChannel&& channel) {
                Collected& collected = channelOf(channel.id);
                // A channel declared more than once gathers its names in one list, each spelling
                // once.
                for (QString& name : channel.displayNames) {
                    if (!collected.names.contains(name))
                        collected.names.append(std::move(name));
                }
            },
        .programme =
            [this](XmltvProgramme&& programme) {
                Collected& collected = channelOf(programme.channel);
                if (!collected.decided) {
                    // Decided at the first programme: guides declare their channels before them.
                    const QString id = fold(collected.id);
                    // The result is kept for the channel's later programmes, so the names are
                    // folded once per channel and not once per programme. Names that arrive after
                    // this point no longer change it.
                    collected.wanted = m_ids.contains(id) || m_names.contains(id);
                    for (const QString& name : std::as_const(collected.names))
                        collected.wanted = collected.wanted || m_names.contains(fold(name));
                    collected.decided = true;
                }
                if (!collected.wanted)
                    return;
                // The window is half open. With a window from 100 to 200, a programme from 50 to
                // 100 is dropped, one from 50 to 101 is kept, and one starting at 200 is dropped.
                // A programme without a stop can only be ruled out by its start.
                if (m_window && (programme.startMs >= m_window->toMs
                                 || (programme.stopMs && *programme.stopMs <= m_window->fromMs)))
                    return;
                collected.programmes.push_back(std::move(programme));
            },
    };
}

std::vector<XmltvGuideChannel> XmltvGuideCollector::take()
{
    std::vector<XmltvGuideChannel> out;
    for (Collected& collected : m_channels) {
        if (collected.programmes.empty())
            continue;
        // The search for a missing end below relies on start order. The stable sort keeps
        // programmes with the same start in the order the guide gave them.
        std::stable_sort(collected.programmes.begin(), collected.programmes.end(),
                         [](const XmltvProgramme& a, const XmltvProgramme& b) { return a.startMs < b.startMs; });
        XmltvGuideChannel channel{.id = collected.id, .names = collected.names, .programmes = {}};
        channel.programmes.reserve(qsizetype(collected.programmes.size()));
        for (size_t i = 0; i < collected.programmes.size(); ++i) {
            XmltvProgramme& source = collected.programmes[i];
            std::optional<qint64> stop = source.stopMs;
            // Looks for the first later start that is strictly greater, so programmes sharing a
            // start don't end each other at zero length. With starts 10, 10 and 30 and no stops,
            // the first two both end at 30 and the third is dropped.
            for (size_t next = i + 1; !stop && next < collected.programmes.size(); ++next) {
                if (collected.programmes[next].startMs > source.startMs)
                    stop = collected.programmes[next].startMs;
            }
            if (!stop || *stop <= source.startMs)
                continue;
            Programme programme;
            programme.channelId = collected.id;
            // The subtitle stands in for an empty title before the placeholder does. Moving the
            // title out is fine, since later rounds read only start times from earlier entries.
            programme.title = source.title.isEmpty() ? (source.subTitle ? *source.subTitle : u"No title"_s)
                                                     : std::move(source.title);
            programme.start = QDateTime::fromMSecsSinceEpoch(source.startMs, Qt::UTC);
            programme.end = QDateTime::fromMSecsSinceEpoch(*stop, Qt::UTC);
            programme.description = source.description;
            channel.programmes.append(std::move(programme));
        }
        if (!channel.programmes.isEmpty())
            out.push_back(std::move(channel));
    }
    // The playlist's ids, names and window stay, so the collector can gather another guide
    // afterwards.
    m_channels.clear();
    m_index.clear();
    return out;
}

XmltvGuide::XmltvGuide(const std::vector<XmltvGuideChannel>& channels, const QList<Channel>& playlist)
{
    QHash<QString, QList<Programme>> byId;
    QHash<QString, QString> idByName;
    for (const XmltvGuideChannel& channel : channels) {
        const QString id = fold(channel.id);
        // Lists of the same folded id are joined in the order given and not sorted again here.
        byId[id].append(channel.programmes);
        idByName.insert(id, id);
        // An insert replaces an earlier one, so when two guide channels share a folded name, the
        // later one answers to it.
        for (const QString& name : channel.names)
            idByName.insert(fold(name), id);
    }
    for (const Channel& channel : playlist) {
        const QList<Programme>* programmes = nullptr;
        if (channel.epgChannelId) {
            const auto found = byId.constFind(fold(*channel.epgChannelId));
            if (found != byId.cend())
                programmes = &*found;
        }
        // The name is tried only when the tvg-id is absent or names no guide channel. An id that
        // is found decides the match, even if its list is empty.
        if (!programmes) {
            const auto named = idByName.constFind(fold(channel.name));
            if (named != idByName.cend())
                programmes = &byId[*named];
        }
        if (programmes && !programmes->isEmpty())
            m_byStream.insert(channel.streamId, *programmes);
    }
}

ChannelGuide XmltvGuide::guideFor(const QString& streamId) const
{
    const auto found = m_byStream.constFind(streamId);
    if (found == m_byStream.cend())
        return ChannelGuide::empty();
    return ChannelGuide::normalised(*found);
}

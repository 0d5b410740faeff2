/*
 * Reads an XMLTV guide and prints figures for each channel, followed by one object of totals. The
 * reader hands over channels and programmes through two callbacks, which both update a shared list
 * of per-channel figures. Nothing is printed until the whole file has been read, so a failed read
 * yields only the error.
 */
#include "commands.h"
#include "output.h"

#include "data/xmltv/xmltvfile.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <boost/json/object.hpp>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// What the summary says of one channel; channels named only by programmes count too.
struct ChannelFigures
{
    QString id;
    std::optional<QString> displayName;
    qint64 programmes = 0;
    // Both times are milliseconds since the epoch and stay empty until a programme supplies one.
    std::optional<qint64> firstStart;
    std::optional<qint64> lastStop;
};

// Turns a missing time into JSON null and any other into ISO text in UTC without milliseconds: 0
// becomes 1970-01-01T00:00:00Z.
boost::json::value utc(std::optional<qint64> ms)
{
    if (!ms)
        return nullptr;
    return Output::text(QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC).toString(Qt::ISODate));
}

} // namespace

int Commands::parseXmltv(const QStringList& arguments)
{
    if (arguments.size() != 1)
        return Output::usage(u"parse-xmltv takes one file"_s);
    const QString path = arguments.first();

    std::vector<ChannelFigures> channels;
    // Maps a channel id to its position in channels. Positions stay correct when the vector grows
    // and moves its elements, where pointers would not.
    QHash<QString, qsizetype> index;
    // Finds the figures for an id, or adds an empty entry, so channels stay in order of first
    // appearance. The returned reference holds only until the next addition, so each callback
    // finishes with it before another lookup.
    auto figuresOf = [&](const QString& id) -> ChannelFigures& {
        auto found = index.constFind(id);
        if (found != index.cend())
            return channels[size_t(*found)];
        index.insert(id, qsizetype(channels.size()));
        channels.push_back(ChannelFigures{.id = id});
        return channels.back();
    };
    XmltvReader reader({
        .channel =
            [&](XmltvChannel&& channel) {
                ChannelFigures& figures = figuresOf(channel.id);
                // The first display name found wins; a repeated channel element can only fill in a
                // name that was missing.
                if (!figures.displayName && !channel.displayNames.isEmpty())
                    figures.displayName = channel.displayNames.first();
            },
        .programme =
            [&](XmltvProgramme&& programme) {
                ChannelFigures& figures = figuresOf(programme.channel);
                ++figures.programmes;
                // Programmes need not arrive in time order: starts of 300, 100 and 200 leave 100.
                if (!figures.firstStart || programme.startMs < *figures.firstStart)
                    figures.firstStart = programme.startMs;
                // A programme without a stop time still counts but leaves lastStop as it was.
                if (programme.stopMs && (!figures.lastStop || *programme.stopMs > *figures.lastStop))
                    figures.lastStop = programme.stopMs;
            },
    });
    QElapsedTimer elapsed;
    elapsed.start();
    // Both callbacks run during this call, so the elapsed time includes gathering the figures.
    const Result<void> read = XmltvFile::read(path, reader);
    const qint64 elapsedMs = elapsed.elapsed();
    if (!read.isOk())
        return Output::error(read.failure());

    for (const ChannelFigures& figures : channels) {
        Output::print(boost::json::object{{"id", Output::text(figures.id)},
                                          {"displayName", Output::text(figures.displayName)},
                                          {"programmes", figures.programmes},
                                          {"firstStart", utc(figures.firstStart)},
                                          {"lastStop", utc(figures.lastStop)}});
    }
    // The channels total includes ids seen only in programmes, so it is printed beside the
    // reader's own channel count. The byte size is that of the file on disk.
    Output::print(boost::json::object{{"channels", qint64(channels.size())},
                                      {"declaredChannels", reader.channels()},
                                      {"programmes", reader.programmes()},
                                      {"skipped", reader.skipped()},
                                      {"bytes", QFileInfo(path).size()},
                                      {"elapsedMs", elapsedMs}});
    return 0;
}

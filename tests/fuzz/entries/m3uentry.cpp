/*
 * Parses the input as a playlist and checks the groups first, then the channels. The group loop
 * collects the ids that the channel loop needs to prove that a channel's category exists, so the
 * order of the two loops matters. Groups and channels are also written in compact form and read
 * back.
 */
#include "data/m3u/catchupaddress.h"
#include "data/m3u/m3uparser.h"
#include "data/models/cleanurl.h"
#include "fuzzentries.h"
#include "roundtrip.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace FuzzEntries {

namespace {

// Either character alone counts, not just the pair.
bool hasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// What a channel read from its compact form must be: the picture and stream addresses go through
// the address cleaning every cached record gets; everything else comes back as it was.
Channel expectedAfterCache(const Channel& channel)
{
    Channel expected = channel;
    expected.streamIcon = cleanUrl(channel.streamIcon);
    expected.url = cleanUrl(channel.url);
    return expected;
}

} // namespace

void m3u(Bytes input)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(input.data()), qsizetype(input.size()));
    (void)M3uParser::looksLikeM3u(bytes);
    const M3uPlaylist playlist = M3uParser::parse(bytes);

    QSet<QString> groupIds, groupNames;
    for (qsizetype i = 0; i < playlist.groups.size(); ++i) {
        const Category& group = playlist.groups[i];
        // The id follows from the position: the third group, at index 2, has to be "g2".
        FUZZ_CHECK(group.categoryId == u"g"_s + QString::number(i), "group ids count up from g0");
        FUZZ_CHECK(!group.categoryName.isEmpty(), "a group has a name");
        FUZZ_CHECK(!groupNames.contains(group.categoryName), "one group per distinct name");
        groupIds.insert(group.categoryId);
        groupNames.insert(group.categoryName);
        const auto cached = readBack(group.toJson(), [](const Json& json) { return Category::fromJson(json, MediaKind::live); });
        FUZZ_CHECK(cached == group, "a group reads back from its compact form");
    }

    // A fixed time, so a kept input hands the catch-up builder the same values on each run: start
    // 20:00, length 5400 seconds (to 21:30) and a last argument of 22:00 UTC.
    const QDateTime start(QDate(2024, 3, 1), QTime(20, 0), Qt::UTC);
    for (qsizetype i = 0; i < playlist.channels.size(); ++i) {
        const Channel& channel = playlist.channels[i];
        FUZZ_CHECK(channel.num == i + 1, "channels are numbered in file order from 1");
        FUZZ_CHECK(!channel.streamId.isEmpty() && !channel.name.isEmpty(), "a channel has an id and a name");
        FUZZ_CHECK(channel.url == channel.streamId, "the address is the id");
        // A channel may have no group at all; only an id that is present must be known.
        FUZZ_CHECK(!channel.categoryId || groupIds.contains(*channel.categoryId), "a channel's group exists");
        for (auto it = channel.headers.cbegin(); it != channel.headers.cend(); ++it) {
            // A colon ends the name in a header line, so one inside the name would move part of it
            // into the value.
            FUZZ_CHECK(!it.key().isEmpty() && !hasLineBreak(it.key()) && !it.key().contains(u':'),
                       "a header name is one plain token");
            FUZZ_CHECK(!hasLineBreak(it.value()), "a header value cannot start another header");
        }

        const auto cached = readBack(channel.toJson(), Channel::fromJson);
        FUZZ_CHECK(cached.has_value(), "a channel survives its compact form");
        FUZZ_CHECK(*cached == expectedAfterCache(channel), "a channel reads back from its compact form");

        // The builder may decline by giving no address, but an address it does give must hold
        // something.
        if (channel.hasArchive) {
            const auto address = CatchupAddress::build(channel, start, std::chrono::seconds(5400), start.addSecs(7200));
            FUZZ_CHECK(!address || !address->isEmpty(), "a catch-up address is not empty");
        }
    }
}

} // namespace FuzzEntries

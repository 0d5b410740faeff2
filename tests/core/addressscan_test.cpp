/*
 * Holds the address scan to the verdict of QUrl in strict mode, which serves as the reference for
 * whether a line has a usable scheme and host. The same comparison runs over a hand-picked list of
 * corner cases, over real playlist addresses, and over randomly damaged copies of those. The last
 * test covers a port so long that QUrl wraps it into range, where the scan must disagree with the
 * reference.
 */
#include "core/addressscan.h"

#include "support/qtprinters.h"
#include "support/realdata/realdata.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The reference: what QUrl in strict mode says of the line.
bool qurlSaysUsable(const QString& line)
{
    const QUrl url(line, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty();
}

} // namespace

TEST(AddressScan, AgreesWithQUrlOnTrickyAddresses)
{
    const char* lines[] = {
        "http://h:8080/live/u/p/1.ts", "HTTP://A/", "rtmp://a/b", "udp://@239.0.0.1:1234", "http://u:p@a/",
        "http://@a/", "http://a@/", "http://u@p@a/", "http://u[x]@a/", "http://u%zz@a/", "http://a:/x",
        "http://a:65535/", "http://a:65536/", "http://a:8a/", "http://a:80:90/", "http://a_b/", "http://-a/",
        "http://a-.b/", "http://a..b/", "http://a.b.c./", "http://.a/", "http://a!b/", "http://a%41b/",
        "http://a b/", "http://a/b c", "http://a/b|c", "http://a/b[c]", "http://a/%zz", "http://a/x%2",
        "http://a/b#c#d", "http://a/b?c?d", "http:///x", "http://:80/", "http:/a/", "http:a/", "1http://a/",
        "ht_tp://a/", "http://[::1]:80/", "http://[zz]/", "http://[v1.x]/", "http://ä.com/", "http://a/ü",
        "http://a/\t", "http://a?x", "http://a#x", "http://999.1.1.1/", "relative/path.ts", "word", "",
        // Host labels of 63 and 64 letters: DNS allows 63.
        "http://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.b/",
        "http://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.b/",
        // A port with more leading zeros than digits fit in a number.
        "http://a:00000000000000000000000000000000080/",
    };
    // EXPECT rather than ASSERT, so one run lists all the addresses on which the two disagree.
    for (const char* text : lines) {
        const QString line = QString::fromUtf8(text);
        EXPECT_EQ(AddressScan::hasSchemeAndHost(line), qurlSaysUsable(line)) << text;
    }
}

TEST(AddressScan, AgreesWithQUrlOnEveryRealAddressAndOnRandomVariants)
{
    ONDRIL_SKIP_WITHOUT_REALDATA();
    const QString root = RealData::path(u"m3u"_s);
    QStringList addresses;
    QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
            // Trimming also drops the carriage return that a CRLF file leaves after the split at
            // the line feed.
            const QString line = raw.trimmed();
            // Lines starting with "#" are playlist directives or comments, not addresses.
            if (!line.isEmpty() && !line.startsWith(u'#'))
                addresses.append(line);
        }
    }
    // Guards against a pass that proves nothing: with an empty folder the loop below would compare
    // no addresses at all.
    ASSERT_GT(addresses.size(), 1000);
    for (const QString& line : addresses)
        ASSERT_EQ(AddressScan::hasSchemeAndHost(line), qurlSaysUsable(line)) << line.toStdString();

    // Real addresses with characters swapped in, to reach the corners real data does not.
    const QString alphabet = u"aZ09-_.~:/?#[]@!$&'()*+,;=% \"<>\\^`{|}\tä"_s;
    // The fixed seed repeats the same edits on each run over the same data, so a failure can be
    // reproduced.
    QRandomGenerator random(7);
    for (int round = 0; round < 20000; ++round) {
        QString line = addresses[random.bounded(addresses.size())];
        // bounded(3) yields 0 to 2, so a line gets one to three edits; two of them may hit the
        // same position.
        const int edits = 1 + random.bounded(3);
        for (int e = 0; e < edits && !line.isEmpty(); ++e)
            line[random.bounded(line.size())] = alphabet[random.bounded(alphabet.size())];
        ASSERT_EQ(AddressScan::hasSchemeAndHost(line), qurlSaysUsable(line)) << line.toStdString();
    }
}

TEST(AddressScan, RefusesAPortPastTheLastOneThatQUrlWouldTakeAsAnother)
{
    // Found by fuzzing: a 79-digit port "...126000..." and bytes that are no UTF-8, so the scan asks QUrl,
    // which adds the digits up until they wrap into range.
    const QString line = QString::fromUtf8(QByteArray::fromHex(
        "683a2f2f633a30303030303030303030303030313236303030303030303030303030303030303030303030303030303030303030"
        "3030303030303030303030303030303030303030303030303030303030303030303f303030303030303030303030303030303030"
        "30303030303030303030303030303030303030303030303030d0cfcfcc30303036"));
    // Checks the premise first: the case matters just as long as QUrl accepts this line.
    EXPECT_TRUE(qurlSaysUsable(line)) << "QUrl no longer wraps the port: the scan's own check may go";
    EXPECT_TRUE(AddressScan::portOverflows(line));
    EXPECT_FALSE(AddressScan::hasSchemeAndHost(line));
    // The colons inside the brackets belong to the IPv6 host; the port is 8080.
    EXPECT_FALSE(AddressScan::portOverflows(u"http://[::1]:8080/"_s));
    // The long number is the password, before the "@"; the port is 80, so nothing overflows.
    EXPECT_FALSE(AddressScan::portOverflows(u"http://u:99999999@a:80/"_s));
}

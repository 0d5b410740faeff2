/*
 * Tests gzip in both forms, the one-shot compress and decompress and the streaming GzipReader and
 * GzipWriter, by feeding the output of one form to the other. The helpers run a stream to its end:
 * readAll pulls chunks until an empty one, and writeStreamed pushes pieces and then finishes.
 * Further tests compare with the gzip tool, damage the data in known places and use a device that
 * refuses writes.
 */
#include "core/gzip.h"

#include <QBuffer>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Repeats a small record with a running number, which compresses well. The cut to the exact size
// may fall inside a record or a two-byte character, which is harmless because the tests compare
// bytes.
QByteArray sampleText(qsizetype size)
{
    QByteArray text;
    for (int i = 0; text.size() < size; ++i)
        text += "{\"num\":" + QByteArray::number(i) + ",\"name\":\"Ch\xC3\xA4nnel " +
                QByteArray::number(i * 7) + "\"},";
    text.truncate(size);
    return text;
}

// Unseeded, so the bytes differ from run to run; being random, they hardly compress.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Reads every chunk of a GzipReader; nullopt when it reported an error.
std::optional<QByteArray> readAll(const QByteArray& gz, qsizetype chunk)
{
    QBuffer buffer;
    buffer.setData(gz);
    buffer.open(QIODevice::ReadOnly);
    GzipReader reader(&buffer);
    QByteArray all;
    for (;;) {
        // Three outcomes: nullopt is an error, an empty array is the end of the data, and anything
        // else is up to chunk bytes of text.
        const auto part = reader.next(chunk);
        if (!part)
            return std::nullopt;
        if (part->isEmpty())
            break;
        EXPECT_LE(part->size(), chunk);
        all += *part;
    }
    EXPECT_TRUE(reader.atEnd());
    return all;
}

QByteArray writeStreamed(const QByteArray& text, qsizetype piece)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    GzipWriter writer(&buffer);
    // The last piece is shortened to what is left. For an empty text the loop does not run, and
    // finish() alone must produce a valid member.
    for (qsizetype at = 0; at < text.size(); at += piece)
        EXPECT_TRUE(writer.write(QByteArrayView(text).sliced(at, std::min(piece, text.size() - at))));
    // Must come before the buffer is read, since the end of the compressed data and the trailer
    // are not complete until then.
    EXPECT_TRUE(writer.finish());
    return buffer.data();
}

} // namespace

TEST(Gzip, LooksCompressedNeedsMagicAndMoreThanTwoBytes)
{
    EXPECT_TRUE(Gzip::looksCompressed(QByteArray::fromHex("1f8b08")));
    EXPECT_FALSE(Gzip::looksCompressed(QByteArray::fromHex("1f8b")));
    EXPECT_FALSE(Gzip::looksCompressed(QByteArrayView("{\"a\":1}")));
    // The two magic bytes in the wrong order do not count.
    EXPECT_FALSE(Gzip::looksCompressed(QByteArray::fromHex("8b1f08")));
}

TEST(Gzip, RoundTripsThroughEveryPath)
{
    struct Row
    {
        const char* name;
        QByteArray text;
    };
    const std::vector<Row> rows = {
        {"empty", QByteArray()},
        {"one byte", "x"},
        {"json text", sampleText(300 * 1024)},
        {"incompressible", randomBytes(200 * 1024)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray gz = Gzip::compress(row.text);
        ASSERT_TRUE(Gzip::looksCompressed(gz));
        // An error would be nullopt, which never equals a text, not even the empty one.
        EXPECT_EQ(Gzip::decompress(gz), row.text);
        // The streaming reader agrees at chunk sizes smaller and larger than its input buffer.
        EXPECT_EQ(readAll(gz, 1000), row.text);
        // One chunk of 1 MiB is larger than the largest text here, 300 KiB.
        EXPECT_EQ(readAll(gz, 1024 * 1024), row.text);
        const QByteArray streamed = writeStreamed(row.text, 777);
        EXPECT_EQ(Gzip::decompress(streamed), row.text);
        EXPECT_EQ(readAll(streamed, 4096), row.text);
    }
}

TEST(Gzip, OutputIsReadByTheGzipTool)
{
    const QByteArray text = sampleText(100 * 1024);
    QProcess gzip;
    gzip.start(u"gzip"_s, {u"-dc"_s});
    ASSERT_TRUE(gzip.waitForStarted());
    gzip.write(writeStreamed(text, 5000));
    // Signals end of input once the pending data is written; without it gzip would wait for more
    // and never exit.
    gzip.closeWriteChannel();
    ASSERT_TRUE(gzip.waitForFinished());
    EXPECT_EQ(gzip.exitCode(), 0);
    EXPECT_EQ(gzip.readAllStandardOutput(), text);
}

TEST(Gzip, CompressesAtLevelSixByDefault)
{
    const QByteArray text = sampleText(100 * 1024);
    const QByteArray gz = Gzip::compress(text);
    // Byte 8 of the header (XFL) is 0 for levels 2-8; level 9 writes 2 and level 1 writes 4.
    EXPECT_EQ(quint8(gz[8]), 0);
    EXPECT_EQ(quint8(Gzip::compress(text, 9)[8]), 2);
    EXPECT_LT(gz.size(), text.size() / 4);
}

TEST(Gzip, ConcatenatedMembersReadAsOneStream)
{
    // The gzip format allows several members in a row, and their texts join: "[1,2," and "3]" give
    // "[1,2,3]".
    const QByteArray gz = Gzip::compress("[1,2,") + Gzip::compress("3]");
    EXPECT_EQ(Gzip::decompress(gz), QByteArray("[1,2,3]"));
    EXPECT_EQ(readAll(gz, 2), QByteArray("[1,2,3]"));
}

TEST(Gzip, DamagedDataIsAnErrorNeverASilentSuccess)
{
    const QByteArray text = sampleText(50 * 1024);
    const QByteArray gz = Gzip::compress(text);
    QByteArray flipped = gz;
    // The middle of the file lies in the deflate data, well away from header and trailer.
    flipped[gz.size() / 2] = char(flipped[gz.size() / 2] ^ 0x55);
    QByteArray badCrc = gz;
    // The trailer is four bytes of CRC followed by four of length, so the sixth byte from the end
    // belongs to the CRC. The data still inflates, and the checksum alone gives the damage away.
    badCrc[gz.size() - 6] = char(badCrc[gz.size() - 6] ^ 0x01);

    struct Row
    {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Row> rows = {
        {"empty", QByteArray()},
        {"plain text", "{\"a\":1}"},
        {"header only", gz.left(10)},
        {"truncated in the middle", gz.left(gz.size() / 2)},
        {"missing last trailer byte", gz.chopped(1)},
        {"corrupt deflate data", flipped},
        {"wrong checksum", badCrc},
        {"garbage after the member", gz + "garbage"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Gzip::decompress(row.bytes), std::nullopt);
        EXPECT_EQ(readAll(row.bytes, 8192), std::nullopt);
    }
}

TEST(Gzip, ReaderReportsTheErrorAndStaysFailed)
{
    QBuffer buffer;
    buffer.setData(Gzip::compress(sampleText(20000)).left(200));
    buffer.open(QIODevice::ReadOnly);
    GzipReader reader(&buffer);
    std::optional<QByteArray> part;
    // Ends on an error as well as on the empty chunk of a normal end; the check after the loop
    // tells the two apart.
    while ((part = reader.next(64)) && !part->isEmpty()) {
    }
    EXPECT_FALSE(part.has_value());
    EXPECT_FALSE(reader.errorString().isEmpty());
    EXPECT_FALSE(reader.atEnd());
    // Another call after the failure must fail again and not look like the end of the data.
    EXPECT_FALSE(reader.next().has_value());
}

TEST(Gzip, WriterReportsAFailingDevice)
{
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    GzipWriter writer(&readOnly);
    // The writer may hold compressed bytes back, so the failure may show in write() or not until
    // finish(); either one passes.
    const bool ok = writer.write(sampleText(300 * 1024)) && writer.finish();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(writer.errorString().isEmpty());
}

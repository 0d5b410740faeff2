#include "core/gzip.h"
#include "data/store/localstore.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <boost/json.hpp>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Empty when the file is absent or holds one whole value the writer made; otherwise what is wrong.
std::string checkDocument(const QString& file)
{
    if (!QFile::exists(file))
        return {};
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return "cannot open";
    const auto text = Gzip::decompress(in.readAll());
    if (!text)
        return "not a whole gzip stream";
    boost::system::error_code error;
    const boost::json::value value = boost::json::parse(text->toStdString(), error);
    if (error || !value.is_object())
        return "not a JSON object";
    const auto& object = value.as_object();
    if (!object.contains("length") ||
        object.at("pad").as_string().size() != size_t(object.at("length").as_int64()))
        return "padding does not match its length";
    return {};
}

std::string checkCache(const QString& file)
{
    if (!QFile::exists(file))
        return {};
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return "cannot open";
    const auto text = Gzip::decompress(in.readAll());
    if (!text)
        return "not a whole gzip stream";
    boost::system::error_code error;
    const boost::json::value value = boost::json::parse(text->toStdString(), error);
    if (error || !value.is_array() || value.as_array().empty())
        return "not a JSON array";
    const auto& list = value.as_array();
    if (size_t(list.front().at("count").as_int64()) != list.size())
        return "item count does not match";
    return {};
}

} // namespace

class StoreCrashTest : public TempDirTest
{
};

// A writer process killed with SIGKILL at random moments never leaves a partial file under a
// final name: each document and cache file is either absent or one whole value.
TEST_F(StoreCrashTest, KilledWriterNeverLeavesAPartialFile)
{
    const QString folder = path(u"data"_s);
    const QString document = QDir(folder).filePath(u"p_1_userdata.json"_s);
    const QString cache = QDir(folder).filePath(u"p_1_live.jsonz"_s);
    constexpr int trials = 50;
    int leftTempFiles = 0;

    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QString::fromUtf8(STORE_CRASH_WRITER), {folder});
        ASSERT_TRUE(writer.waitForStarted());
        ASSERT_TRUE(writer.waitForReadyRead(20000)) << "writer never became ready";
        ASSERT_EQ(writer.readLine().trimmed(), QByteArray("ready"));
        QThread::usleep(QRandomGenerator::global()->bounded(1000u, 40000u));
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished());
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << "writer stopped by itself";

        ASSERT_EQ(checkDocument(document), "");
        ASSERT_EQ(checkCache(cache), "");
        const QStringList temps = QDir(folder).entryList({u"*.writing"_s}, QDir::Files);
        leftTempFiles += temps.isEmpty() ? 0 : 1;
    }
    // Evidence that the kills landed inside writes, not only between them.
    RecordProperty("kills_inside_writes", leftTempFiles);
    EXPECT_GT(leftTempFiles, 0);

    // The next start clears what the killed writes left behind.
    ASSERT_TRUE(runTask(LocalStore::open(folder)).isOk());
    EXPECT_TRUE(QDir(folder).entryList({u"*.writing"_s}, QDir::Files).isEmpty());
}

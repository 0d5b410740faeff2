#pragma once

// Kill-at-random trials of a store writer process, shared by the quick crash test and the long one.
#include "core/gzip.h"
#include "data/store/localstore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace StoreCrash {

using namespace Qt::StringLiterals;

// Empty when the file is absent or holds one whole value the writer made; otherwise what is wrong.
inline std::string checkDocument(const QString& file)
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

inline std::string checkCache(const QString& file)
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

struct Outcome
{
    int trials = 0;
    // Kills that left a ".writing" file behind, so landed inside a write rather than between two.
    int killsInsideWrites = 0;
};

// Starts the writer, kills it with SIGKILL at a random moment `trials` times, and checks after each
// kill that each document and cache file is either absent or one whole value. Fails the calling test
// at the first partial file.
inline Outcome killWriterRepeatedly(const QString& folder, int trials)
{
    const QString document = QDir(folder).filePath(u"p_1_userdata.json"_s);
    const QString cache = QDir(folder).filePath(u"p_1_live.jsonz"_s);
    Outcome outcome;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QString::fromUtf8(STORE_CRASH_WRITER), {folder});
        EXPECT_TRUE(writer.waitForStarted());
        EXPECT_TRUE(writer.waitForReadyRead(20000)) << "writer never became ready";
        EXPECT_EQ(writer.readLine().trimmed(), QByteArray("ready"));
        // Not a wait for anything: the kill lands at a random moment of the writer's loop, which is
        // what the trial is about.
        QThread::usleep(QRandomGenerator::global()->bounded(1000u, 40000u));
        writer.kill();
        EXPECT_TRUE(writer.waitForFinished());
        EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit) << "writer stopped by itself";

        EXPECT_EQ(checkDocument(document), "");
        EXPECT_EQ(checkCache(cache), "");
        if (::testing::Test::HasFailure())
            return outcome;
        ++outcome.trials;
        if (!QDir(folder).entryList({u"*.writing"_s}, QDir::Files).isEmpty())
            ++outcome.killsInsideWrites;
    }
    return outcome;
}

} // namespace StoreCrash


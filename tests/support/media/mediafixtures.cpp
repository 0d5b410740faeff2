/*
 * Makes test clips with ffmpeg on demand and keeps them in a cache folder. A request first looks
 * for a finished file; failing that, it builds an ffmpeg command, writes to a name private to this
 * process and renames the result to the shared name. Callers get a path, or an empty text on
 * failure, and the calling thread blocks while ffmpeg runs.
 */
#include "support/media/mediafixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QString cacheFolder()
{
    QString base = qEnvironmentVariable("ONDRIL_BUILD_DIR");
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(u"test-media"_s);
}

} // namespace

QString mediaFixturePath(MediaFixture fixture)
{
    // The recipe's version is part of the name, so a changed recipe makes a new file.
    const bool ts = fixture == MediaFixture::mpegts;
    const QString name = ts ? u"pattern-v1.ts"_s : u"pattern-v2.mp4"_s;
    QDir folder(cacheFolder());
    const QString path = folder.filePath(name);
    // An empty file does not count as finished and is made again.
    if (QFileInfo(path).size() > 0)
        return path;
    folder.mkpath(u"."_s);

    // Each process writes its own file and renames it into place, so readers never see half a file.
    const QString temporary = folder.filePath(u"%1.%2.part%3"_s.arg(name).arg(QCoreApplication::applicationPid())
                                                  .arg(ts ? u".ts"_s : u".mp4"_s));
    // Built on the temporary name, so it is private to this process too.
    const QString subtitles = temporary + u".srt"_s;
    QStringList args{u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s,
                     u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=320x240:rate=25"_s,
                     u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:sample_rate=48000"_s};
    if (!ts) {
        QFile srt(subtitles);
        if (!srt.open(QIODevice::WriteOnly))
            return {};
        srt.write("1\n00:00:00,000 --> 00:00:06,000\nSUBTITLE LINE\n");
        srt.close();
        args << u"-i"_s << subtitles;
    }
    // The numbers follow the order of the -i arguments: 0 is the picture, 1 the tone, 2 the
    // subtitles. Moving an input means changing these.
    args << u"-map"_s << u"0:v"_s << u"-map"_s << u"1:a"_s;
    if (!ts)
        args << u"-map"_s << u"2:s"_s << u"-c:s"_s << u"mov_text"_s << u"-metadata:s:s:0"_s << u"language=eng"_s;
    // The generated sources have no end of their own, so -t sets the length. With 25 frames a
    // second, -g 25 puts key frames at most one second apart, which gives seeks somewhere to land.
    args << u"-t"_s << u"6"_s << u"-vf"_s << u"drawbox=x=0:y=0:w=iw:h=ih/8:color=red:t=fill"_s
         << u"-c:v"_s << u"libx264"_s << u"-preset"_s << u"ultrafast"_s << u"-pix_fmt"_s << u"yuv420p"_s
         << u"-g"_s << u"25"_s << u"-c:a"_s << u"aac"_s << u"-b:a"_s << u"64k"_s
         << u"-metadata:s:a:0"_s << u"language=eng"_s;
    if (ts)
        args << u"-f"_s << u"mpegts"_s;
    else
        args << u"-movflags"_s << u"+faststart"_s;
    args << temporary;

    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(u"ffmpeg"_s, args);
    // waitForFinished is also false when ffmpeg could not be started, so a machine without it ends
    // up in the same failure branch.
    const bool made =
        ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
    QFile::remove(subtitles);
    if (!made) {
        std::fprintf(stderr, "ffmpeg could not make %s\n", qPrintable(name));
        QFile::remove(temporary);
        return {};
    }
    // rename(2) replaces atomically; another process may have won the race, which is just as good.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
        QFile::remove(temporary);
    // Judged by the file and not by the rename, since a copy made by another process serves as
    // well.
    return QFileInfo(path).size() > 0 ? path : QString();
}

/*
 * Reads six decoding figures from the engine as texts, turns them into optionals and derives the
 * labels and the software-load verdict from them. read awaits one property at a time and hands the
 * texts to fromTexts, whose helpers map empty or unparsable text to nullopt. The label methods
 * work on the stored optionals alone and put a fallback where a figure is missing.
 */
#include "player/playbackstats.h"

#include "player/mediaengine.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> text(const QString& value)
{
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

std::optional<qint64> whole(const QString& value)
{
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

std::optional<double> decimal(const QString& value)
{
    bool ok = false;
    const double n = value.trimmed().toDouble(&ok);
    return ok && std::isfinite(n) ? std::optional(n) : std::nullopt;
}

} // namespace

PlaybackStats PlaybackStats::fromTexts(const QString& hwdec, const QString& videoFormat, const QString& width,
                                       const QString& height, const QString& fps,
                                       const QString& droppedFrames)
{
    return PlaybackStats{text(hwdec),   text(videoFormat), whole(width),
                         whole(height), decimal(fps),      whole(droppedFrames)};
}

QCoro::Task<std::optional<PlaybackStats>> PlaybackStats::read(QPointer<MediaEngine> engine)
{
    // The order has to match the parameters of fromTexts, because the values are passed on by
    // index.
    static const QStringList names{u"hwdec-current"_s, u"video-format"_s,  u"width"_s,
                                   u"height"_s,        u"container-fps"_s, u"frame-drop-count"_s};
    QStringList values;
    for (const QString& name : names) {
        // The engine can be destroyed or disposed while a read is awaited; the QPointer is then
        // null. Hence the test before each use, and once more after the last await.
        if (!engine || engine->isDisposed())
            co_return std::nullopt;
        const Result<QString> value = co_await engine->engineProperty(name);
        // A refused property becomes an empty text and so a missing figure, without spoiling the
        // rest of the reading.
        values.append(value.valueOr(QString()));
    }
    if (!engine || engine->isDisposed())
        co_return std::nullopt;
    co_return fromTexts(values[0], values[1], values[2], values[3], values[4], values[5]);
}

bool PlaybackStats::isHardwareDecoded() const
{
    return hwdec && !hwdec->isEmpty() && *hwdec != u"no"_s;
}

QString PlaybackStats::resolutionLabel() const
{
    if (!width || !height)
        return u"unknown"_s;
    return QString::number(*width) + u'x' + QString::number(*height);
}

QString PlaybackStats::decoderLabel() const
{
    return isHardwareDecoded() ? *hwdec + u" (hardware)"_s : u"software"_s;
}

bool PlaybackStats::isStruggling() const
{
    // One large side is enough: 2560x1080 in software counts, 1920x1080 does not. A missing size
    // counts as 0, and a missing decoder as software.
    return (width.value_or(0) >= 2560 || height.value_or(0) >= 1440) && !isHardwareDecoded();
}

QString PlaybackStats::toText() const
{
    QString line = videoFormat.value_or(u"?"_s) + u' ' + resolutionLabel() + u' ';
    if (fps)
        line += u"@ "_s + QString::number(*fps, 'f', 0) + u"fps "_s;
    line += u"- "_s + decoderLabel();
    if (droppedFrames.value_or(0) > 0)
        line += u", "_s + QString::number(*droppedFrames) + u" dropped"_s;
    return line;
}

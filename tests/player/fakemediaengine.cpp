/*
 * Backs a test double that records each command as text and moves its state only as far as a test
 * asks. Commands are logged through answer(), which succeeds until dispose and fails afterwards;
 * the helpers store a value first and emit its signal second. Apart from open and dispose,
 * commands change no state, so a seek or a pause takes effect only when the test calls setPosition
 * or setPlaying. The coroutines finish without suspending, except a property write with a positive
 * propertyDelay.
 */
#include "fakemediaengine.h"

#include <QCoroTimer>
#include <QPointer>

using namespace Qt::StringLiterals;

QStringList FakeMediaEngine::callsStartingWith(const QString& prefix) const
{
    QStringList matching;
    for (const QString& call : calls) {
        if (call.startsWith(prefix))
            matching.append(call);
    }
    return matching;
}

void FakeMediaEngine::startBuffering()
{
    m_buffering = true;
    Q_EMIT bufferingChanged(true);
}

void FakeMediaEngine::showFirstFrame()
{
    // Emits while m_buffering still holds its old value, so a directly connected slot on
    // playingChanged does not yet see buffering as ended.
    setPlaying(true);
    m_buffering = false;
    Q_EMIT bufferingChanged(false);
}

void FakeMediaEngine::setPlaying(bool playing)
{
    m_playing = playing;
    Q_EMIT playingChanged(playing);
}

void FakeMediaEngine::setPosition(qint64 ms)
{
    m_position = ms;
    Q_EMIT positionChanged(ms);
}

void FakeMediaEngine::setDuration(qint64 ms)
{
    m_duration = ms;
    Q_EMIT durationChanged(ms);
}

void FakeMediaEngine::complete()
{
    // Set before setPlaying emits, so a slot on playingChanged can tell the end of the item from a
    // pause through isCompleted().
    m_completed = true;
    setPlaying(false);
    Q_EMIT completedChanged(true);
}

void FakeMediaEngine::fail(const QString& text)
{
    Q_EMIT errorOccurred(text);
}

void FakeMediaEngine::setTracks(QList<MediaTrack> audio, QList<MediaTrack> subtitles)
{
    m_audio = std::move(audio);
    m_subtitles = std::move(subtitles);
    Q_EMIT tracksChanged();
}

Result<void> FakeMediaEngine::answer(const QString& call)
{
    calls.append(call);
    if (m_disposed)
        return Err{engineFailure(u"the player was disposed"_s)};
    return Ok();
}

QCoro::Task<Result<void>> FakeMediaEngine::open(QString address, QMap<QString, QString>)
{
    const Result<void> answered = answer(u"open "_s + address);
    if (answered.isOk()) {
        // A new item: like libmpv, the old one's state goes.
        m_completed = false;
        m_position = 0;
        // Buffering goes up before playing goes down, so replacing a playing item never shows both
        // as false. On an engine that was not playing, playingChanged is not emitted at all.
        startBuffering();
        if (m_playing)
            setPlaying(false);
    }
    co_return answered;
}

QCoro::Task<Result<void>> FakeMediaEngine::playPause()
{
    co_return answer(u"playPause"_s);
}

QCoro::Task<Result<void>> FakeMediaEngine::pause()
{
    co_return answer(u"pause"_s);
}

QCoro::Task<Result<void>> FakeMediaEngine::seek(qint64 positionMs)
{
    co_return answer(u"seek "_s + QString::number(positionMs));
}

QCoro::Task<Result<void>> FakeMediaEngine::setRate(double factor)
{
    co_return answer(u"rate "_s + QString::number(factor));
}

QCoro::Task<Result<void>> FakeMediaEngine::setVolume(double level)
{
    co_return answer(u"volume "_s + QString::number(level));
}

QCoro::Task<Result<void>> FakeMediaEngine::setAudioTrack(MediaTrack track)
{
    co_return answer(u"audio "_s + track.id);
}

QCoro::Task<Result<void>> FakeMediaEngine::setSubtitleTrack(MediaTrack track)
{
    co_return answer(u"subtitle "_s + track.id);
}

QCoro::Task<Result<void>> FakeMediaEngine::setEngineProperty(QString name, QString value)
{
    if (propertyDelay.count() > 0) {
        // The engine can be deleted during the wait. The guard is null then, and the coroutine
        // returns without touching a member; name and value are taken by value, so they outlive
        // the suspension.
        QPointer<FakeMediaEngine> self(this);
        co_await QCoro::sleepFor(propertyDelay);
        if (!self)
            co_return Err{engineFailure(u"the player was deleted"_s)};
    }
    // Logged only after the delay, so a write overtaken by a newer open appears in `calls` behind
    // that open.
    const Result<void> answered = answer(u"set "_s + name + u'=' + value);
    if (answered.isOk() && refused.contains(name))
        co_return Err{engineFailure(u"property unavailable"_s)};
    co_return answered;
}

QCoro::Task<Result<QString>> FakeMediaEngine::engineProperty(QString name)
{
    const Result<void> answered = answer(u"get "_s + name);
    // Checked before `refused`, so a disposed engine reports the disposal even for a refused name.
    if (!answered.isOk())
        co_return Err{answered.failure()};
    if (refused.contains(name))
        co_return Err{engineFailure(u"property unavailable"_s)};
    co_return Ok(properties.value(name));
}

void FakeMediaEngine::dispose()
{
    // A repeated dispose is not logged, so `calls` holds "dispose" once at most.
    if (m_disposed)
        return;
    calls.append(u"dispose"_s);
    m_disposed = true;
}

/*
 * Decides on each report whether another seek towards the saved position is due. check answers the
 * target when it is and nullopt otherwise, and m_done latches once the matter is settled, whether
 * by arriving, by giving up or because the target lies too near the end.
 */
#include "player/resumecheck.h"

#include "core/log.h"

using namespace Qt::StringLiterals;

namespace {

QString seconds(qint64 ms)
{
    return QString::number(ms / 1000) + u's';
}

} // namespace

ResumeCheck::ResumeCheck(std::optional<std::chrono::milliseconds> target, std::chrono::milliseconds spacing)
    : m_targetMs(target ? std::optional(target->count()) : std::nullopt), m_spacing(spacing), m_done(!target)
{
}

std::optional<qint64> ResumeCheck::check(qint64 positionMs, qint64 durationMs, Clock::time_point now)
{
    if (m_done)
        return std::nullopt;
    if (!m_targetMs) {
        m_done = true;
        return std::nullopt;
    }
    // Until the duration is known the end test cannot be made, so this waits without using up a
    // try.
    if (durationMs <= 0)
        return std::nullopt;
    const qint64 target = *m_targetMs;
    if (target >= durationMs - windowMs) {
        m_done = true;
        log().warn(u"player"_s, u"saved position is at or past the end; playing from the start"_s);
        return std::nullopt;
    }
    // The first try ignores the position. Afterwards a target of 600000 counts as reached from
    // 590000 upwards, while 589999 asks again.
    if (m_tries == 0 || positionMs < target - windowMs) {
        // Tested before the try count, so the last seek also gets its time to work before this
        // gives up.
        if (m_lastTry && now - *m_lastTry < m_spacing)
            return std::nullopt;
        if (m_tries >= maxTries) {
            m_done = true;
            log().warn(u"player"_s,
                       u"could not reach "_s + seconds(target) + u"; playing from "_s + seconds(positionMs));
            return std::nullopt;
        }
        m_lastTry = now;
        ++m_tries;
        log().info(u"player"_s, u"seeking to "_s + seconds(target) + u" from "_s + seconds(positionMs) +
                                    u" (try "_s + QString::number(m_tries) + u')');
        return target;
    }
    m_done = true;
    log().info(u"player"_s, u"resumed at "_s + seconds(positionMs));
    return std::nullopt;
}

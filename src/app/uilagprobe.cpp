#include "app/uilagprobe.h"

#include "core/log.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr int intervalMs = 50;
constexpr int reportMs = 10000;
constexpr int noticeableMs = 100;
} // namespace

UiLagProbe::UiLagProbe(QObject* parent) : QObject(parent)
{
    if (qEnvironmentVariableIsEmpty("ONDRIL_UI_LAG_LOG"))
        return;
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &UiLagProbe::tick);
    m_sinceTick.start();
    m_sinceReport.start();
    m_timer.start();
}

void UiLagProbe::tick()
{
    const qint64 late = std::max<qint64>(0, m_sinceTick.restart() - intervalMs);
    // A tick this late is a stall someone would notice: logged at once, so its time can be laid
    // beside what else the log says happened then.
    if (late >= noticeableMs)
        log().info(u"ui"_s, u"timer late "_s + QString::number(late) + u" ms"_s);
    m_worstMs = std::max(m_worstMs, late);
    m_totalMs += late;
    ++m_ticks;
    if (m_sinceReport.elapsed() < reportMs)
        return;
    log().info(u"ui"_s, u"timer lateness worst "_s + QString::number(m_worstMs) + u" ms, mean "_s +
                            QString::number(double(m_totalMs) / m_ticks, 'f', 1) + u" ms over "_s +
                            QString::number(m_ticks) + u" ticks"_s);
    m_sinceReport.restart();
    m_worstMs = m_totalMs = 0;
    m_ticks = 0;
}

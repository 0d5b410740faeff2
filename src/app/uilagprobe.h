#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// How late the GUI thread runs a 50 ms timer, logged every 10 s under "ui" when the environment
// variable ONDRIL_UI_LAG_LOG is set (the soak run reads it); idle otherwise. A late timer means the
// event loop was busy and the interface did not answer in that time.
class UiLagProbe : public QObject
{
    Q_OBJECT

public:
    explicit UiLagProbe(QObject* parent = nullptr);

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    QElapsedTimer m_sinceReport;
    qint64 m_worstMs = 0;
    qint64 m_totalMs = 0;
    int m_ticks = 0;
};

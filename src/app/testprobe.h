#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QQuickWindow;
class Session;

// What the application is doing, for the e2e run: a local socket that answers one JSON line per
// request line. Off unless ONDRIL_TEST_PROBE names the socket, so users never have it listening.
//   sync [ceiling ms]  once queued input is handled, no page, popup or transition is moving and
//                      a frame was drawn after that: {"ok": true}; {"ok": false, "busy": [...]}
//                      when that did not happen within the ceiling (default 30 s)
//   state              pages, home section, focus, open popups, session and player phases, rows
//   item NAME          the first visible item with that objectName: window rectangle and looks
//   items NAME         every visible item with that objectName, top to bottom
// Event-loop thread only.
class TestProbe : public QObject
{
    Q_OBJECT

public:
    TestProbe(const QString& socketPath, QQuickWindow* window, Session* session, QObject* parent = nullptr);
    ~TestProbe() override;

    // The probe the environment asks for, or none.
    static std::unique_ptr<TestProbe> fromEnvironment(QQuickWindow* window, Session* session);

    // What would keep a sync waiting now; empty when the scene is still. Public for its test.
    QStringList busyReasons() const;
    QJsonObject state() const;
    QJsonObject item(const QString& name) const;
    QJsonObject items(const QString& name) const;

    struct Motion;

private:
    void accept();
    void read(QLocalSocket* socket);
    void answer(QLocalSocket* socket, const QJsonObject& reply);
    void startSync(QLocalSocket* socket, int ceilingMs);

    QLocalServer* m_server;
    QPointer<QQuickWindow> m_window;
    QPointer<Session> m_session;
    std::unique_ptr<Motion> m_motion;
};

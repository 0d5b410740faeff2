#pragma once

#include "desktop/addresskind.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class Session;

// Opens the addresses given on the command line, by a second start or by the desktop: an M3U
// playlist opens the playlist form filled in with it (the first-run form itself while there is no
// playlist yet, else the form pushed as a page); any other address plays at once in the player,
// unsaved. Waits for the session to finish starting first. Event-loop thread only.
class AddressOpener : public QObject
{
    Q_OBJECT

public:
    // The engine and window that show the application's root; the session is the root's.
    AddressOpener(QQmlEngine* engine, QQuickWindow* window, Session* session, QObject* parent = nullptr);

    // Opens the first address; the program shows one thing at a time, so the rest are logged and
    // left. Nothing for an empty list.
    void open(const QStringList& addresses);
    QCoro::Task<void> openAsync(QUrl url);

Q_SIGNALS:
    // After the form or the player was shown for an address (tests wait for it).
    void opened(const QUrl& url, AddressKind kind);

private:
    void showPlaylistForm(const QUrl& url);
    void play(const QUrl& url, bool live);
    void flushPending();

    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    QPointer<Session> m_session;
    QNetworkAccessManager m_http;
    QList<QUrl> m_pending; // until the session has started
};

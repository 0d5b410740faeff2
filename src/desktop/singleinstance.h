#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

// Keeps one running program per user (and per data folder): the first start listens on a local
// socket only its user may open; a later start hands its addresses over and ends. The hand-over is
// one line of JSON, `{"addresses":[...]}`, answered with "ok". Event-loop thread only.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // A longest hand-over; a longer message is dropped unread.
    static constexpr qint64 maxMessageBytes = 64 * 1024;

    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket of this user's program over this data folder: in XDG_RUNTIME_DIR when there is one.
    static QString defaultName();

    // When another instance listens: gives it the addresses (it raises its window) and answers
    // true. Blocks for at most a couple of seconds; for start-up, before the event loop runs.
    bool handOver(const QStringList& addresses);
    // Starts listening (a socket left by a crashed run is taken over); false when it cannot.
    bool listen();
    bool isListening() const { return m_server.isListening(); }
    const QString& name() const { return m_name; }

Q_SIGNALS:
    // A later start asked to open these (possibly none: it only wants the window raised).
    void activated(const QStringList& addresses);

private:
    void accept();

    QString m_name;
    QLocalServer m_server;
};

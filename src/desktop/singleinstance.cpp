/*
 * Lets a second start of the program pass its addresses to the first through a named local socket.
 * A start calls handOver() first; when that returns false it calls listen() and takes the role of
 * the receiver. From then on accept() serves incoming sockets from the event loop, reads one JSON
 * line from each, answers it and emits activated(). Both sides must use the same name, which
 * defaultName() derives from the data folder and the user.
 */
#include "desktop/singleinstance.h"

#include "core/log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int connectMs = 1000;
constexpr int answerMs = 2000;

} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), m_name(std::move(name))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.setMaxPendingConnections(8);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

QString SingleInstance::defaultName()
{
    // Two users, or two data folders of one user (as the tests and the e2e run use), never meet.
    const QByteArray key = (QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u'|' +
                            qEnvironmentVariable("USER"))
                               .toUtf8();
    // Sixteen hex digits keep 64 bits of the hash, so the file name has a fixed short length
    // however long the data path is.
    const QString file =
        u"ondril-"_s +
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(file);
    return file;
}

bool SingleInstance::handOver(const QStringList& addresses)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    // The waitFor calls drive the socket themselves, which is why this works before an event loop
    // runs.
    if (!socket.waitForConnected(connectMs))
        return false;
    const QJsonObject message{{u"addresses"_s, QJsonArray::fromStringList(addresses)}};
    socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(answerMs))
        return false;
    // The answer says the other side read it; without one it may be a dying instance.
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(answerMs))
            return false;
    return socket.readLine().trimmed() == "ok";
}

// Call this after handOver() has returned false: the retry removes whatever holds the name without
// asking whether a running instance owns it.
bool SingleInstance::listen()
{
    if (m_server.listen(m_name))
        return true;
    if (m_server.serverError() == QAbstractSocket::AddressInUseError) {
        // Nobody answered handOver(): the socket is a crashed run's leftover.
        QLocalServer::removeServer(m_name);
        if (m_server.listen(m_name))
            return true;
    }
    log().warn(u"desktop"_s, u"no single-instance socket: %1"_s.arg(m_server.errorString()));
    return false;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A line may arrive in pieces. Until its newline is there the bytes stay buffered and
            // the next readyRead looks again.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maxMessageBytes) {
                    log().warn(u"desktop"_s, u"dropped an oversized hand-over"_s);
                    socket->abort();
                }
                return;
            }
            const QByteArray line = socket->readLine(maxMessageBytes);
            // Text that is no JSON object gives an empty list, which is answered and announced
            // like a start without addresses.
            const QJsonObject message = QJsonDocument::fromJson(line).object();
            QStringList addresses;
            for (const QJsonValue& value : message.value(u"addresses"_s).toArray())
                if (value.isString())
                    addresses.append(value.toString());
            // Answered before the signal, so slow work in a receiver of activated() does not delay
            // the reply being queued.
            socket->write("ok\n");
            socket->disconnectFromServer();
            Q_EMIT activated(addresses);
        });
        // A client that connects and says nothing is not kept around.
        QPointer<QLocalSocket> guard = socket;
        // The limit is 2000 * 2 = 4000 ms from acceptance, not from the last byte. With the socket
        // as context, the timer goes away when the socket is deleted.
        QTimer::singleShot(answerMs * 2, socket, [guard] {
            if (guard)
                guard->abort();
        });
    }
}

/*
 * Puts the two MPRIS adaptors on the bus and takes them off again. `start` registers the object
 * and then a name, and the stored name is what marks the service as registered for `start`, the
 * destructor and outgoing signals. Property changes come back from the player adaptor through a
 * callback and leave as one D-Bus signal.
 */
#include "desktop/mprisservice.h"

#include "core/log.h"
#include "desktop/mprisplayer.h"
#include "desktop/mprisroot.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

MprisService::MprisService(QDBusConnection connection, Hooks hooks, QObject* parent)
    : QObject(parent), m_connection(std::move(connection))
{
    // Adaptors must be children of the registered object to be exported with it; as children they
    // are also deleted with it.
    m_root = new MprisRoot(this, std::move(hooks.raise));
    m_player = new MprisPlayer(
        this,
        [this](const QVariantMap& changed) {
            sendPropertiesChanged(u"org.mpris.MediaPlayer2.Player"_s, changed);
        },
        std::move(hooks.stop), std::move(hooks.openUri));
}

MprisService::~MprisService()
{
    if (!isRegistered())
        return;
    m_connection.unregisterObject(QString::fromLatin1(objectPath));
    m_connection.unregisterService(m_serviceName);
}

bool MprisService::sessionBusExpected()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The usual place of a user's bus socket, for sessions that do not set the address variable.
    return !runtime.isEmpty() && QFileInfo(QDir(runtime).filePath(u"bus"_s)).exists();
}

bool MprisService::start()
{
    if (isRegistered())
        return true;
    if (!m_connection.isConnected()) {
        log().info(u"desktop"_s, u"no session bus: media keys and desktop media controls are off"_s);
        return false;
    }
    // The object comes before the name, so a client that sees the name appear finds the object
    // already there.
    if (!m_connection.registerObject(QString::fromLatin1(objectPath), this,
                                     QDBusConnection::ExportAdaptors)) {
        log().warn(u"desktop"_s, u"media controls: %1"_s.arg(m_connection.lastError().message()));
        return false;
    }
    QString name = QString::fromLatin1(baseName);
    if (!m_connection.registerService(name)) {
        // Process 4242 would then be "org.mpris.MediaPlayer2.ondril.instance4242", the form MPRIS
        // gives for further instances.
        name += u".instance%1"_s.arg(QCoreApplication::applicationPid());
        if (!m_connection.registerService(name)) {
            log().warn(u"desktop"_s,
                       u"media controls: no bus name: %1"_s.arg(m_connection.lastError().message()));
            // Undoes the first step, so a failed start leaves nothing exported and can be tried
            // again.
            m_connection.unregisterObject(QString::fromLatin1(objectPath));
            return false;
        }
    }
    m_serviceName = name;
    return true;
}

void MprisService::setPlayer(PlayerScreenModel* player)
{
    m_player->setPlayer(player);
}

void MprisService::sendPropertiesChanged(const QString& interface, const QVariantMap& changed)
{
    if (!isRegistered())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(objectPath), u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s);
    // The last argument lists properties whose new value is not given; it is empty because
    // `changed` carries every value.
    signal << interface << changed << QStringList();
    m_connection.send(signal);
}

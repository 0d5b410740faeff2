#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

class MprisPlayer;
class MprisRoot;
class PlayerScreenModel;

// The program on the desktop's media controls (MPRIS 2): the object /org/mpris/MediaPlayer2 with
// its two interfaces, under the bus name org.mpris.MediaPlayer2.ondril (with ".instance<pid>" after
// it when that name is taken). Without a session bus it stays off and costs nothing.
// Event-loop thread only.
class MprisService : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        std::function<void()> raise;
        std::function<void(PlayerScreenModel*)> stop;
        std::function<void(const QString&)> openUri;
    };

    static constexpr auto objectPath = "/org/mpris/MediaPlayer2";
    static constexpr auto baseName = "org.mpris.MediaPlayer2.ondril";

    MprisService(QDBusConnection connection, Hooks hooks, QObject* parent = nullptr);
    ~MprisService() override;

    // Whether the environment names a session bus at all; without one nothing is tried, so no
    // bus daemon is started on the program's behalf.
    static bool sessionBusExpected();

    // Registers the object and takes a bus name; false (logged) when the bus is missing or refuses.
    bool start();
    bool isRegistered() const { return !m_serviceName.isEmpty(); }
    const QString& serviceName() const { return m_serviceName; }

    void setPlayer(PlayerScreenModel* player);
    MprisPlayer* player() const { return m_player; }

private:
    void sendPropertiesChanged(const QString& interface, const QVariantMap& changed);

    QDBusConnection m_connection;
    MprisRoot* m_root = nullptr;     // adaptor, child of this
    MprisPlayer* m_player = nullptr; // adaptor, child of this
    QString m_serviceName;
};

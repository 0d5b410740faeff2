#pragma once

#include "data/models/profile.h"
#include "state/session.h"
#include "ui/qmltask.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The playlists screen's list: the saved playlists as last read, with the connected one marked
// from the session at every change. Switching and removing go through the session.
class ProfilesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Session* session READ session WRITE setSession NOTIFY sessionChanged)
    // False until the first read has finished.
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, SubtitleRole, ConnectedRole };

    explicit ProfilesModel(QObject* parent = nullptr);

    Session* session() const { return m_session; }
    void setSession(Session* session);
    bool isLoaded() const { return m_loaded; }
    const QList<Profile>& profiles() const { return m_profiles; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QCoro::Task<void> reloadAsync();
    // Nothing for the connected playlist; otherwise Session.use, then switched().
    QCoro::Task<void> switchToAsync(QString id);
    QCoro::Task<void> removeAsync(QString id);

    Q_INVOKABLE QCoro::QmlTask reload() { return qmlTask(reloadAsync()); }
    Q_INVOKABLE bool isConnected(const QString& id) const;
    Q_INVOKABLE QCoro::QmlTask switchTo(const QString& id) { return qmlTask(switchToAsync(id)); }
    Q_INVOKABLE QCoro::QmlTask remove(const QString& id) { return qmlTask(removeAsync(id)); }

    // "host:port/path · username" (ending in the separator for an M3U playlist).
    static QString subtitleOf(const Profile& profile);

Q_SIGNALS:
    void sessionChanged();
    void loadedChanged();
    // A switch has finished; the screen closes every page above the root.
    void switched();

private:
    QPointer<Session> m_session;
    QList<Profile> m_profiles;
    bool m_loaded = false;
};

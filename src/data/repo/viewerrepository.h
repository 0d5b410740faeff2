#pragma once

#include "data/models/viewer.h"
#include "data/store/localstore.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <memory>

// The device's viewers and which one is active, kept in the "viewers" document. Each change
// notifies at once and then writes the whole document; a failed write is left to the store's log.
class ViewerRepository : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxViewers = 8;
    static inline const QString documentName = QStringLiteral("viewers");

    explicit ViewerRepository(LocalStore store, QObject* parent = nullptr);

    QCoro::Task<void> load();
    bool isLoaded() const { return m_loaded; }

    const QList<Viewer>& viewers() const { return m_viewers; }
    QString activeId() const { return m_activeId; }
    // The viewer with the active id, else the first one (the default viewer before load).
    Viewer active() const;

    QCoro::Task<void> setActive(QString id);
    // Absent when there are already maxViewers.
    QCoro::Task<std::optional<Viewer>> add(QString name, bool restricted);
    QCoro::Task<void> update(Viewer viewer);
    // The default viewer cannot be removed. The removed viewer's user data stays in the store.
    QCoro::Task<void> remove(QString id);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> flush();

    LocalStore m_store;
    QList<Viewer> m_viewers;
    QString m_activeId;
    bool m_loaded = false;
};

#pragma once

#include "data/models/mediakind.h"
#include "data/models/mediasnapshot.h"
#include "data/models/resumepoint.h"
#include "data/store/localstore.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <memory>

// What one viewer did with one playlist: favourites, recent channels, resume points, snapshots
// for the dashboard and locked categories. Changes apply in memory at once, reach listeners at
// most every 300 ms and are written 600 ms after the last one. Memory is the truth after load.
class UserDataRepository : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int categoryLocks READ categoryLocks NOTIFY categoryLocksChanged)

public:
    static constexpr int maxRecentChannels = 40;
    static constexpr std::chrono::milliseconds notifyDelay{300};
    static constexpr std::chrono::milliseconds flushDelay{600};

    UserDataRepository(LocalStore store, QString storageId, QObject* parent = nullptr);
    ~UserDataRepository() override;

    // "p_" + storage id + "_userdata".
    QString documentName() const;

    QCoro::Task<void> load();

    bool isFavourite(MediaKind kind, const QString& id) const;
    // In the order they were added.
    QStringList favourites(MediaKind kind) const;
    void toggleFavourite(MediaKind kind, const QString& id);
    // Ids without a stored snapshot are left out.
    QList<MediaSnapshot> favouriteSnapshots(MediaKind kind) const;

    // Accepts the item key form ("live:7") as well as the bare id.
    void noteChannelWatched(QString id);
    QStringList recentChannelIds() const { return m_recent; }
    QList<MediaSnapshot> recentChannelSnapshots() const;

    // Stored under `key`, or keyFor(kind, id); nothing changes when an equal one is there.
    void remember(const MediaSnapshot& snapshot, const std::optional<QString>& key = std::nullopt);
    std::optional<MediaSnapshot> snapshotFor(const QString& key) const;

    // Nothing for a duration of zero or less; a finished item drops its point.
    void saveResume(const QString& id, const std::optional<QString>& label,
                    std::chrono::milliseconds position, std::chrono::milliseconds duration);
    std::optional<ResumePoint> resumeFor(const QString& id) const;
    // Resumable points, most recently updated first.
    QList<ResumePoint> continueWatching() const;

    bool isCategoryLocked(MediaKind kind, const QString& categoryId) const;
    void setCategoryLocked(MediaKind kind, const QString& categoryId, bool locked);
    void clearCategoryLocks();
    int lockedCategoryCount() const { return int(m_locks.size()); }
    // Grows by one on every change of the locked categories.
    int categoryLocks() const { return m_categoryLocks; }

    // Writes now, instead of waiting for the flush timer.
    QCoro::Task<void> flushNow();
    // Stops the timers, starts a last write (not waited for) and drops every listener.
    void dispose();

Q_SIGNALS:
    void changed();
    void categoryLocksChanged();
    // After each write of the document, whatever its outcome.
    void flushed();

private:
    // Keys in insertion order with a fast membership test.
    class OrderedSet
    {
    public:
        bool contains(const QString& key) const { return m_index.contains(key); }
        const QStringList& list() const { return m_keys; }
        qsizetype size() const { return m_keys.size(); }
        void append(const QString& key);
        void remove(const QString& key);
        void assign(const QStringList& keys);

    private:
        QStringList m_keys;
        QSet<QString> m_index;
    };

    // Values by key in insertion order; replacing keeps the place.
    template <typename V> struct OrderedMap
    {
        QStringList keys;
        QHash<QString, V> values;

        void put(const QString& key, V value)
        {
            if (!values.contains(key))
                keys.append(key);
            values.insert(key, std::move(value));
        }
        void remove(const QString& key)
        {
            if (values.remove(key))
                keys.removeOne(key);
        }
        void clear()
        {
            keys.clear();
            values.clear();
        }
    };

    OrderedSet& favouriteSet(MediaKind kind);
    const OrderedSet& favouriteSet(MediaKind kind) const;
    void touch();
    void locksChanged();
    boost::json::object toJson() const;
    QCoro::Task<void> flush();

    LocalStore m_store;
    QString m_storageId;
    OrderedSet m_favouriteChannels;
    OrderedSet m_favouriteMovies;
    OrderedSet m_favouriteSeries;
    QStringList m_recent;
    OrderedMap<ResumePoint> m_resume;
    OrderedMap<MediaSnapshot> m_snapshots;
    OrderedSet m_locks;
    int m_categoryLocks = 0;
    bool m_disposed = false;
    QTimer m_notifyTimer;
    QTimer m_flushTimer;
};

/*
 * Keeps one viewer's favourites, recent channels, resume points, snapshots and category locks in
 * memory and mirrors them to one JSON document. load() replaces the whole state from the store,
 * and the getters then answer from memory alone. A change ends in touch(), which starts two
 * timers: one emits changed(), the other runs flush(), which writes everything toJson() collects.
 * Favourites and recents hold bare ids, so their snapshots are looked up in the snapshot map
 * through MediaSnapshot::keyFor. dispose() ends the cycle with one last write.
 */
#include "data/repo/userdatarepository.h"

#include "core/json/json.h"
#include "data/models/clock.h"
#include "data/models/jsontext.h"
#include "data/store/localstore.h"

#include <QPointer>
#include <algorithm>
#include <boost/json/array.hpp>

using namespace Qt::StringLiterals;

namespace {

boost::json::array jsonTexts(const QStringList& texts)
{
    boost::json::array array;
    array.reserve(std::size_t(texts.size()));
    for (const QString& text : texts)
        array.push_back(jsonText(text));
    return array;
}

const QString livePrefix = u"live:"_s;

} // namespace

void UserDataRepository::OrderedSet::append(const QString& key)
{
    // A repeated key keeps its first place. List and index must hold the same keys, so both change
    // together here and in remove().
    if (m_index.contains(key))
        return;
    m_index.insert(key);
    m_keys.append(key);
}

void UserDataRepository::OrderedSet::remove(const QString& key)
{
    // The hash answers first, so the linear search in the list runs for a key that is really
    // there.
    if (m_index.remove(key))
        m_keys.removeOne(key);
}

void UserDataRepository::OrderedSet::assign(const QStringList& keys)
{
    m_keys.clear();
    m_index.clear();
    // Going through append() drops duplicates in the input: a, b, a becomes a, b.
    for (const QString& key : keys)
        append(key);
}

UserDataRepository::UserDataRepository(LocalStore store, QString storageId, QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_storageId(std::move(storageId))
{
    m_notifyTimer.setSingleShot(true);
    m_notifyTimer.setInterval(notifyDelay);
    connect(&m_notifyTimer, &QTimer::timeout, this, &UserDataRepository::changed);
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(flushDelay);
    connect(&m_flushTimer, &QTimer::timeout, this, [this] { flush(); });
}

UserDataRepository::~UserDataRepository() = default;

QString UserDataRepository::documentName() const
{
    return u"p_"_s + m_storageId + u"_userdata"_s;
}

QCoro::Task<void> UserDataRepository::load()
{
    // The object may be deleted while the read is pending. The pointer is null then, and no member
    // may be touched after the wait.
    QPointer self = this;
    const std::optional<JsonDocument> document = co_await m_store.read(documentName());
    if (!self)
        co_return;
    // Without a document an empty Json is read, so the containers below are still reset.
    const Json json = document ? Json::of(document->root()) : Json();

    m_favouriteChannels.assign(json.strings("fav_channels"));
    m_favouriteMovies.assign(json.strings("fav_movies"));
    m_favouriteSeries.assign(json.strings("fav_series"));
    m_recent = json.strings("recent_channels");
    m_locks.assign(json.strings("locked_categories"));

    m_snapshots.clear();
    for (const Json& entry : json.objects("snapshots")) {
        const std::optional<MediaSnapshot> snapshot = MediaSnapshot::fromJson(entry);
        if (!snapshot)
            continue;
        // The same key goes into the map and into the snapshot, so the two cannot disagree.
        const QString key = snapshot->lookupKey();
        m_snapshots.put(key, snapshot->withStorageKey(key));
    }
    m_resume.clear();
    for (const Json& entry : json.objects("resume")) {
        const std::optional<ResumePoint> point = ResumePoint::fromJson(entry);
        // Finished points are left out, as in saveResume(). When an id occurs twice, the later
        // point wins but keeps the earlier place.
        if (point && !point->isFinished())
            m_resume.put(point->id, *point);
    }
    // Emitted directly and not through touch(), because freshly loaded data needs no write back.
    Q_EMIT changed();
}

UserDataRepository::OrderedSet& UserDataRepository::favouriteSet(MediaKind kind)
{
    switch (kind) {
    case MediaKind::live:
        return m_favouriteChannels;
    case MediaKind::movie:
        return m_favouriteMovies;
    case MediaKind::series:
        // Series leaves the switch for the last return, which gives the function a result on every
        // path.
        break;
    }
    return m_favouriteSeries;
}

const UserDataRepository::OrderedSet& UserDataRepository::favouriteSet(MediaKind kind) const
{
    // The cast is sound because the other overload only picks a member and modifies nothing. Both
    // share one switch this way.
    return const_cast<UserDataRepository*>(this)->favouriteSet(kind);
}

bool UserDataRepository::isFavourite(MediaKind kind, const QString& id) const
{
    return favouriteSet(kind).contains(id);
}

QStringList UserDataRepository::favourites(MediaKind kind) const
{
    return favouriteSet(kind).list();
}

void UserDataRepository::toggleFavourite(MediaKind kind, const QString& id)
{
    // Removing and adding again moves an id to the end of the favourites.
    OrderedSet& set = favouriteSet(kind);
    if (set.contains(id))
        set.remove(id);
    else
        set.append(id);
    touch();
}

QList<MediaSnapshot> UserDataRepository::favouriteSnapshots(MediaKind kind) const
{
    QList<MediaSnapshot> snapshots;
    for (const QString& id : favouriteSet(kind).list()) {
        // snapshotFor() returns a copy, so moving out of it leaves the stored snapshot intact.
        if (auto snapshot = snapshotFor(MediaSnapshot::keyFor(kind, id)))
            snapshots.append(std::move(*snapshot));
    }
    return snapshots;
}

void UserDataRepository::noteChannelWatched(QString id)
{
    // m_recent holds bare ids. With the prefix left on, "live:7" and "7" would count as two
    // channels.
    if (id.startsWith(livePrefix))
        id.remove(0, livePrefix.size());
    // Removing before prepending keeps an id from appearing twice: with 5, 7, 9 stored, watching 7
    // gives 7, 5, 9. Once the list is full, a new id pushes out the one watched longest ago.
    m_recent.removeAll(id);
    m_recent.prepend(id);
    if (m_recent.size() > maxRecentChannels)
        m_recent.resize(maxRecentChannels);
    touch();
}

QList<MediaSnapshot> UserDataRepository::recentChannelSnapshots() const
{
    QList<MediaSnapshot> snapshots;
    for (const QString& id : m_recent) {
        if (auto snapshot = snapshotFor(MediaSnapshot::keyFor(MediaKind::live, id)))
            snapshots.append(std::move(*snapshot));
    }
    return snapshots;
}

void UserDataRepository::remember(const MediaSnapshot& snapshot, const std::optional<QString>& key)
{
    const QString storageKey = key ? *key : MediaSnapshot::keyFor(snapshot.kind, snapshot.id);
    const auto existing = m_snapshots.values.constFind(storageKey);
    // Equal means the same title, poster and subtitle. Returning here starts no timer, so showing
    // the same item again causes no write.
    if (existing != m_snapshots.values.cend() && existing->title == snapshot.title &&
        existing->poster == snapshot.poster && existing->subtitle == snapshot.subtitle)
        return;
    m_snapshots.put(storageKey, snapshot.withStorageKey(storageKey));
    touch();
}

std::optional<MediaSnapshot> UserDataRepository::snapshotFor(const QString& key) const
{
    const auto found = m_snapshots.values.constFind(key);
    if (found == m_snapshots.values.cend())
        return std::nullopt;
    return *found;
}

void UserDataRepository::saveResume(const QString& id, const std::optional<QString>& label,
                                    std::chrono::milliseconds position, std::chrono::milliseconds duration)
{
    if (duration.count() <= 0)
        return;
    // The program's clock, so tests can order points without waiting.
    ResumePoint point{id, position, duration, Clock::now().toUTC(), label};
    // The check must come before the move in the else branch, which gives the point away.
    if (point.isFinished())
        m_resume.remove(id);
    else
        m_resume.put(id, std::move(point));
    touch();
}

std::optional<ResumePoint> UserDataRepository::resumeFor(const QString& id) const
{
    const auto found = m_resume.values.constFind(id);
    if (found == m_resume.values.cend())
        return std::nullopt;
    return *found;
}

QList<ResumePoint> UserDataRepository::continueWatching() const
{
    QList<ResumePoint> points;
    for (const QString& id : m_resume.keys) {
        // On a const QHash, operator[] returns a copy and inserts nothing. The reference keeps
        // that copy alive for the loop body.
        const ResumePoint& point = m_resume.values[id];
        if (point.isResumable())
            points.append(point);
    }
    // Points with the same time stay in the order in which their ids were first stored.
    std::stable_sort(points.begin(), points.end(),
                     [](const ResumePoint& a, const ResumePoint& b) { return a.updatedAt > b.updatedAt; });
    return points;
}

bool UserDataRepository::isCategoryLocked(MediaKind kind, const QString& categoryId) const
{
    return m_locks.contains(MediaSnapshot::keyFor(kind, categoryId));
}

void UserDataRepository::setCategoryLocked(MediaKind kind, const QString& categoryId, bool locked)
{
    const QString key = MediaSnapshot::keyFor(kind, categoryId);
    // Setting the state a category already has must not raise the counter or start a write.
    if (m_locks.contains(key) == locked)
        return;
    if (locked)
        m_locks.append(key);
    else
        m_locks.remove(key);
    locksChanged();
}

void UserDataRepository::clearCategoryLocks()
{
    if (m_locks.size() == 0)
        return;
    // Clearing counts as one change: the counter grows by one, however many locks there were.
    m_locks.assign({});
    locksChanged();
}

void UserDataRepository::locksChanged()
{
    // The counter grows before the signal, so a listener that reads the property gets the new
    // value.
    ++m_categoryLocks;
    Q_EMIT categoryLocksChanged();
    touch();
}

void UserDataRepository::touch()
{
    if (m_disposed)
        return;
    // The notify timer is left running, while the flush timer starts over with each change.
    // Changes at 0, 200 and 400 ms give changed() at 300 and 700 ms and a single write at 1000 ms.
    if (!m_notifyTimer.isActive())
        m_notifyTimer.start();
    m_flushTimer.start();
}

boost::json::object UserDataRepository::toJson() const
{
    // The key lists are walked, not the hashes, whose order is arbitrary. This keeps insertion
    // order across a save and a load.
    boost::json::array snapshots;
    for (const QString& key : m_snapshots.keys)
        snapshots.push_back(m_snapshots.values[key].toJson(key));
    boost::json::array resume;
    for (const QString& id : m_resume.keys)
        resume.push_back(m_resume.values[id].toJson());

    boost::json::object object;
    // These names must match the ones load() reads.
    object["fav_channels"] = jsonTexts(m_favouriteChannels.list());
    object["fav_movies"] = jsonTexts(m_favouriteMovies.list());
    object["fav_series"] = jsonTexts(m_favouriteSeries.list());
    object["recent_channels"] = jsonTexts(m_recent);
    object["locked_categories"] = jsonTexts(m_locks.list());
    object["snapshots"] = std::move(snapshots);
    object["resume"] = std::move(resume);
    return object;
}

QCoro::Task<void> UserDataRepository::flush()
{
    // Everything the write needs is taken now, so it may finish after this object is gone.
    QPointer self = this;
    auto store = m_store;
    const QString name = documentName();
    boost::json::value document = toJson();
    co_await store.write(name, std::move(document));
    if (self)
        Q_EMIT self->flushed();
}

QCoro::Task<void> UserDataRepository::flushNow()
{
    // The pending timed write would only repeat this one. A change made during the write starts
    // the timer again.
    m_flushTimer.stop();
    co_await flush();
}

void UserDataRepository::dispose()
{
    if (m_disposed)
        return;
    // Set before the rest, so touch() can no longer start a timer and a second call does nothing.
    m_disposed = true;
    m_notifyTimer.stop();
    m_flushTimer.stop();
    // This cuts the connections from this object's signals, so flushed() from the last write
    // reaches no listener.
    disconnect(this, nullptr, nullptr, nullptr);
    // A QCoro task runs at once up to its first suspension, so the document is built from the
    // current state before dispose() returns.
    flush();
}

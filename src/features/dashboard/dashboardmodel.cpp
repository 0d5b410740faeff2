/*
 * Builds the Home page's hero and rows from the viewer's stored data and hands them to QML as
 * plain maps and lists. setSession() and the session's change signal lead to follow(), which picks
 * the repository to listen to and calls rebuild(); the repository's own change signal calls
 * rebuild() directly. rebuild() refills m_hero and m_rows, then emits changed(), on which QML
 * reads the properties again. Row and card numbers coming back from QML index that same m_rows,
 * and the chosen snapshot goes to SnapshotOpener.
 */
#include "features/dashboard/dashboardmodel.h"

#include "data/repo/userdatarepository.h"
#include "features/dashboard/snapshotopener.h"

using namespace Qt::StringLiterals;

namespace {

QVariantMap cardOf(const MediaSnapshot& snapshot, std::optional<double> progress)
{
    return {{u"title"_s, snapshot.title},
            {u"poster"_s, snapshot.poster.value_or(QString())},
            {u"live"_s, snapshot.kind == MediaKind::live},
            {u"progress"_s, progress.value_or(-1.0)}};
}

QString nameOf(DashboardModel::RowName name)
{
    switch (name) {
    case DashboardModel::RowName::ContinueWatching:
        return u"continueWatching"_s;
    case DashboardModel::RowName::FavouriteChannels:
        return u"favouriteChannels"_s;
    case DashboardModel::RowName::RecentChannels:
        return u"recentChannels"_s;
    case DashboardModel::RowName::FavouriteMovies:
        return u"favouriteMovies"_s;
    case DashboardModel::RowName::FavouriteSeries:
        return u"favouriteSeries"_s;
    }
    return {};
}

} // namespace

DashboardModel::DashboardModel(QObject* parent) : QObject(parent) {}

DashboardModel::~DashboardModel() = default;

void DashboardModel::setSession(Session* session)
{
    if (session == m_session)
        return;
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    // The old session is disconnected before the pointer is replaced; otherwise its changes would
    // go on calling follow() for a session no longer shown.
    m_session = session;
    if (m_session)
        connect(m_session, &Session::changed, this, &DashboardModel::follow);
    follow();
    Q_EMIT sessionChanged();
}

// A viewer switch or a new connection brings another data repository: listen to the current one.
void DashboardModel::follow()
{
    // userData() is asked for in the Ready phase only; in other phases the pointer is null and
    // rebuild() leaves the page empty.
    UserDataRepository* data =
        m_session && m_session->phase() == Session::Phase::Ready ? &m_session->userData() : nullptr;
    // Reconnecting only for a different repository keeps a single connection, so one data change
    // causes one rebuild however often the session reports a change.
    if (data != m_data) {
        disconnect(m_dataChanges);
        m_data = data;
        if (m_data)
            m_dataChanges = connect(m_data, &UserDataRepository::changed, this, &DashboardModel::rebuild);
    }
    // Needed even when the repository stayed the same: searchKey() depends on the session and is
    // announced by the changed() that rebuild() emits.
    rebuild();
}

void DashboardModel::rebuild()
{
    m_hero.reset();
    m_rows.clear();
    if (m_data) {
        const UserDataRepository& data = *m_data;
        const QList<ResumePoint> points = data.continueWatching();
        if (!points.isEmpty()) {
            // The first point becomes the hero whether or not it has a snapshot. Without one the
            // title falls back to the point's label, and canResume is false.
            Hero hero{points.first(), data.snapshotFor(points.first().id), {}};
            hero.title = hero.snapshot ? hero.snapshot->title : hero.point.label.value_or(QString());
            m_hero = std::move(hero);
        }

        Row continueRow{RowName::ContinueWatching, {u"common.continueWatching"_s}, false, {}, {}};
        for (const ResumePoint& point : points) {
            // A point without a snapshot has nothing to draw or open, so it gets no card, though
            // it may still be the hero.
            const std::optional<MediaSnapshot> snapshot = data.snapshotFor(point.id);
            if (!snapshot)
                continue;
            // Progress is looked up under the snapshot's own key, not taken from `point`. A
            // missing or non-resumable entry still appends an empty value, which keeps both lists
            // the same length.
            const std::optional<ResumePoint> own = data.resumeFor(snapshot->lookupKey());
            continueRow.snapshots.append(*snapshot);
            continueRow.progress.append(own && own->isResumable() ? std::optional(own->fraction())
                                                                  : std::nullopt);
        }
        const auto row = [](RowName name, QStringList keys, bool channelStyle,
                            QList<MediaSnapshot> snapshots) {
            // One empty progress value per snapshot, sized before the snapshots are moved away.
            // Three channels give three empty values, and cardOf() turns each into -1.
            QList<std::optional<double>> progress(snapshots.size());
            return Row{name, std::move(keys), channelStyle, std::move(snapshots), std::move(progress)};
        };
        std::vector<Row> all;
        all.push_back(std::move(continueRow));
        all.push_back(row(RowName::FavouriteChannels, {u"home.favouriteChannels"_s}, true,
                          data.favouriteSnapshots(MediaKind::live)));
        all.push_back(
            row(RowName::RecentChannels, {u"common.recentlyWatched"_s}, true, data.recentChannelSnapshots()));
        all.push_back(row(RowName::FavouriteMovies, {u"common.favourites"_s, u"home.movies"_s}, false,
                          data.favouriteSnapshots(MediaKind::movie)));
        all.push_back(row(RowName::FavouriteSeries, {u"common.favourites"_s, u"home.series"_s}, false,
                          data.favouriteSnapshots(MediaKind::series)));
        // Empty rows are dropped after the page order is set. If just favourite movies has
        // entries, it becomes row 0, and that is the number openAsync() expects.
        for (Row& r : all)
            if (!r.snapshots.isEmpty())
                m_rows.push_back(std::move(r));
    }
    // Emitted without data too, so that QML drops the cards of a session that went away.
    Q_EMIT changed();
}

QString DashboardModel::searchKey() const
{
    return m_session && m_session->hasVod() ? u"home.searchEverything"_s : u"live.searchChannels"_s;
}

QVariant DashboardModel::hero() const
{
    if (!m_hero)
        return {};
    return QVariantMap{
        {u"title"_s, m_hero->title},
        {u"subtitle"_s, m_hero->snapshot ? m_hero->snapshot->subtitle.value_or(QString()) : QString()},
        {u"poster"_s, m_hero->snapshot ? m_hero->snapshot->poster.value_or(QString()) : QString()},
        {u"fraction"_s, m_hero->point.fraction()},
        {u"canResume"_s, m_hero->snapshot.has_value()}};
}

QVariantList DashboardModel::rows() const
{
    QVariantList rows;
    for (const Row& r : m_rows) {
        QVariantList cards;
        for (qsizetype i = 0; i < r.snapshots.size(); ++i)
            cards.append(cardOf(r.snapshots[i], r.progress.value(i)));
        rows.append(QVariantMap{{u"name"_s, nameOf(r.name)},
                                {u"titleKeys"_s, r.titleKeys},
                                {u"channelStyle"_s, r.channelStyle},
                                {u"cards"_s, cards}});
    }
    return rows;
}

// The pointer goes into m_rows and is valid until the next rebuild(), which clears that vector; do
// not keep it across a data change.
const DashboardModel::Row* DashboardModel::row(RowName name) const
{
    for (const Row& r : m_rows)
        if (r.name == name)
            return &r;
    return nullptr;
}

QCoro::Task<void> DashboardModel::resumeAsync()
{
    // Taken as a copy, since a rebuild may reset m_hero while the page is still opening.
    const std::optional<MediaSnapshot> snapshot = m_hero ? m_hero->snapshot : std::nullopt;
    return SnapshotOpener::open(m_session, this, snapshot, true);
}

QCoro::Task<void> DashboardModel::openAsync(int row, int card)
{
    std::optional<MediaSnapshot> snapshot;
    // QML may send numbers from before a rebuild. Those out of range leave the snapshot empty, and
    // SnapshotOpener::open() then returns without doing anything.
    if (row >= 0 && row < int(m_rows.size()) && card >= 0 && card < m_rows[size_t(row)].snapshots.size())
        snapshot = m_rows[size_t(row)].snapshots[card];
    return SnapshotOpener::open(m_session, this, snapshot, false);
}

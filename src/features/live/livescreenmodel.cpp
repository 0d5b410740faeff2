/*
 * Joins the session's catalogue and user data to the channel list, the category entries and the
 * sheets of the live screen. setSession leads to start, which creates the loaders and connects
 * their signals. A finished load reaches listingLoaded, which hands the listing to m_live and its
 * visible rows to m_channels; later changes of category, query, filter or user data go through
 * rebuild, which replaces only the rows. Until a listing is there, showHead fills the list from a
 * stored head. The play methods record the channel where it is watched live, then open the player
 * page.
 */
#include "livescreenmodel.h"

#include "channelsequence.h"
#include "core/zone.h"
#include "data/models/mediasnapshot.h"
#include "data/repo/catalogrepository.h"
#include "data/repo/userdatarepository.h"
#include "epgcontroller.h"
#include "filtersheetmodel.h"
#include "guidesheetmodel.h"
#include "player/playable.h"

#include <QDate>
#include <QQmlComponent>
#include <QQmlEngine>
// After QQmlComponent: the navigator keeps pointers to components.
#include "ui/navigator.h"
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

// These entries carry a nameKey and an empty name, while the listing's own categories in
// rebuildCategories do the reverse. Both have the same four keys, so a delegate can read either
// kind.
QVariantMap specialEntry(const QString& id, const QString& nameKey, const QString& icon)
{
    return {{u"id"_s, id}, {u"name"_s, QString()}, {u"nameKey"_s, nameKey}, {u"icon"_s, icon}};
}

// Objects handed to QML that this model keeps the right to delete.
template <typename T> T* keptByCpp(T* object)
{
    // With explicit C++ ownership the JavaScript garbage collector leaves the object alone, so it
    // lives until release or its parent deletes it.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

bool sameChannels(const RecordList<Channel>& a, const RecordList<Channel>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i]))
            return false;
    }
    return true;
}

} // namespace

LiveScreenModel::LiveScreenModel(QObject* parent) : QObject(parent), m_channels(new ChannelListModel(this))
{
    m_selection.category = LiveChannels::allId;
    // An interval of 0 fires on each pass of the event loop, once pending events are handled, so
    // the slices run between other work.
    m_factsTimer.setInterval(0);
    connect(&m_factsTimer, &QTimer::timeout, this, [this] {
        // About 2 ms of reading names on this machine: a frame keeps most of its time.
        constexpr int slice = 1000;
        if (m_live.workOutFacts(slice))
            m_factsTimer.stop();
    });
}

LiveScreenModel::~LiveScreenModel()
{
    // These stay null when start returned early, hence the tests.
    if (m_guides)
        m_guides->dispose();
    if (m_categoryLoad)
        m_categoryLoad->dispose();
    if (m_channelLoad)
        m_channelLoad->dispose();
}

void LiveScreenModel::setSession(Session* session)
{
    // Only the first session that is not null is taken; later calls change nothing, so start
    // cannot connect its signals twice from here.
    if (m_session || !session)
        return;
    m_session = session;
    start();
    Q_EMIT sessionChanged();
}

void LiveScreenModel::start()
{
    // When this returns early, the loaders and m_guides stay null, which is why the other methods
    // test them before use.
    if (m_session->phase() != Session::Phase::Ready || !m_session->hasCatalog())
        return;
    CatalogRepository* catalog = &m_session->catalog();
    // The loaders keep their functions for later refreshes, so these hold a weak pointer and
    // report a failure if the repository has gone by then.
    QPointer<CatalogRepository> repository = catalog;
    m_guides = new EpgController(EpgController::fetchFrom(catalog), this);
    m_guides->startClock();
    m_categoryLoad = new Loadable<QList<Category>>(
        [repository](bool force) -> QCoro::Task<Result<QList<Category>>> {
            // The outer lambda is no coroutine and has to return a task, so a small coroutine is
            // called on the spot to make one holding the error. It captures nothing, so its task
            // does not depend on the temporary lambda.
            if (!repository)
                return [] () -> QCoro::Task<Result<QList<Category>>> { co_return Err{Failures::unknown()}; }();
            return repository->categories(MediaKind::live, force);
        },
        this);
    m_channelLoad = new Loadable<SharedList<Channel>>(
        [repository](bool force) -> QCoro::Task<Result<SharedList<Channel>>> {
            if (!repository)
                return [] () -> QCoro::Task<Result<SharedList<Channel>>> { co_return Err{Failures::unknown()}; }();
            return repository->channels(force);
        },
        this);
    connect(m_categoryLoad, &LoadableBase::changed, this, &LiveScreenModel::rebuildCategories);
    connect(m_channelLoad, &LoadableBase::changed, this, &LiveScreenModel::listingLoaded);
    connect(catalog, &CatalogRepository::progressChanged, this, &LiveScreenModel::progressChanged);
    // Locks and the viewer change what is hidden.
    connect(m_session, &Session::changed, this, [this] {
        rebuildCategories();
        rebuild();
    });
    UserDataRepository* userData = &m_session->userData();
    m_channels->setUserData(userData);
    m_userDataChanges = connect(userData, &UserDataRepository::changed, this, [this] {
        rebuildCategories();
        rebuild();
    });
    // Shows the fixed entries before any category has loaded.
    rebuildCategories();
    // start waits for neither the stored head nor the load. Whichever comes first fills the list,
    // and the checks in readHead and showHead keep a late head from replacing the listing.
    runDetached(readHead());
    [[maybe_unused]] auto detached = loadAsync(false);
}

QCoro::Task<void> LiveScreenModel::readHead()
{
    // The model may be destroyed while the read is suspended, so after the co_await self is tested
    // before any member is touched.
    QPointer<LiveScreenModel> self = this;
    auto read = m_session->catalog().channelHead();
    QList<Channel> head = co_await std::move(read);
    // A head that is already set came from listingLoaded and is newer than the stored one.
    if (!self || m_head)
        co_return;
    m_head = std::move(head);
    showHead();
}

void LiveScreenModel::showHead()
{
    // Once a listing is loaded, rebuild works from it and the head is no longer shown.
    if (m_live.list() || !m_head || !m_session)
        return;
    // Only the whole list as it opens has these rows; a chosen category, query or filter waits for
    // the listing.
    const bool wholeList = m_selection.category == LiveChannels::allId && m_selection.query.trimmed().isEmpty() &&
                           m_selection.filter.activeCount() == 0;
    auto shown = std::make_shared<RecordList<Channel>>();
    if (wholeList) {
        for (const Channel& channel : *m_head) {
            if (!m_session->hidesCategory(MediaKind::live, channel.categoryId))
                shown->push_back(channel);
        }
    }
    const bool previewing = !shown->empty();
    // Nothing to show and no preview on screen means nothing to change. If a preview is up, the
    // code goes on and clears it, for instance when a query is typed before the listing arrives.
    if (!previewing && !m_previewing)
        return;
    // The same rows stay as they are: a heart toggled on one must not move the list to its top.
    if (previewing && m_previewing && m_channels->view().list() &&
        sameChannels(*shown, *m_channels->view().list()))
        return;
    m_previewing = previewing;
    m_channels->setList(previewing ? SharedList<Channel>(std::move(shown)) : nullptr);
    Q_EMIT rowsChanged();
}

QCoro::Task<void> LiveScreenModel::loadAsync(bool forceRefresh)
{
    if (!m_categoryLoad || !m_channelLoad)
        co_return;
    QPointer<LiveScreenModel> self = this;
    // Both loads are started before either is awaited, so the channels need not wait for the
    // categories.
    auto categories = m_categoryLoad->load(forceRefresh);
    auto channels = m_channelLoad->load(forceRefresh);
    co_await std::move(categories);
    co_await std::move(channels);
}

QVariant LiveScreenModel::progress() const
{
    return m_session && m_session->hasCatalog() ? m_session->catalog().progressValue() : QVariant();
}

void LiveScreenModel::rebuildCategories()
{
    QVariantList entries{specialEntry(LiveChannels::allId, u"common.all"_s, u"apps"_s),
                         specialEntry(LiveChannels::favouritesId, u"common.favourites"_s, u"favorite"_s),
                         specialEntry(LiveChannels::recentId, u"common.recentlyWatched"_s, u"history"_s)};
    if (m_categoryLoad && m_categoryLoad->value()) {
        for (const Category& category : *m_categoryLoad->value()) {
            if (m_session && m_session->hidesCategory(MediaKind::live, category.categoryId))
                continue;
            entries.append(QVariantMap{{u"id"_s, category.categoryId},
                                       {u"name"_s, category.categoryName},
                                       {u"nameKey"_s, QString()},
                                       {u"icon"_s, QString()}});
        }
    }
    // User data changes also come through here and often leave the entries as they were. Without
    // this test each one would make the views bound to them rebuild.
    if (entries == m_categoryEntries)
        return;
    m_categoryEntries = entries;
    Q_EMIT categoriesChanged();
}

void LiveScreenModel::listingLoaded()
{
    const auto& value = m_channelLoad->value();
    // The loader can signal a change without bringing another listing. Those signals stop here, so
    // the sort and the facts are not redone for them.
    if (value && *value != m_live.list()) {
        // This must come before visible, whose rows are indexes into the listing that m_live
        // holds.
        m_live.setList(*value);
        m_previewing = false;
        m_channels->setList(*value, m_live.visible(m_selection));
        Q_EMIT rowsChanged();
        // Kept for the next visit to draw at once; the viewer's hidden categories are left out then.
        constexpr int headSize = 40;
        QList<Channel> head = m_live.head(headSize);
        if (m_session && m_session->hasCatalog() && head != m_head) {
            m_session->catalog().keepChannelHead(head);
            m_head = std::move(head);
        }
        // What the filter reads of a big listing takes a while: it is worked out in slices between
        // the frames, so that the first filter or filter sheet need not wait.
        m_factsTimer.start();
    }
}

void LiveScreenModel::rebuild()
{
    if (m_session && m_session->phase() == Session::Phase::Ready && m_session->hasCatalog()) {
        const UserDataRepository& userData = m_session->userData();
        m_selection.favourites = userData.favourites(MediaKind::live);
        m_selection.recent = userData.recentChannelIds();
        // The function stays in m_selection after this call, so it holds a weak pointer to the
        // session.
        QPointer<Session> session = m_session;
        m_selection.hides = [session](const std::optional<QString>& id) {
            return session && session->hidesCategory(MediaKind::live, id);
        };
    }
    // Without a listing there are no indexes to compute; the new selection only decides whether
    // the preview may stay.
    if (!m_live.list()) {
        showHead();
        return;
    }
    RecordRows rows = m_live.visible(m_selection);
    const RecordRows& shown = m_channels->view().rows();
    // The same rows keep the list where it is (a heart toggled in "All" must not scroll to the top).
    if (shown && *shown == *rows)
        return;
    m_channels->setRows(std::move(rows));
    Q_EMIT rowsChanged();
}

void LiveScreenModel::setCategory(const QString& id)
{
    // Setting the same value again does nothing. Otherwise selectionChanged is emitted even when
    // the rows turn out the same, while rebuild decides on rowsChanged by itself.
    if (id == m_selection.category)
        return;
    m_selection.category = id;
    Q_EMIT selectionChanged();
    rebuild();
}

void LiveScreenModel::setQuery(const QString& query)
{
    if (query == m_selection.query)
        return;
    m_selection.query = query;
    Q_EMIT selectionChanged();
    rebuild();
}

void LiveScreenModel::setFilter(const CatalogFilter& filter)
{
    if (filter == m_selection.filter)
        return;
    m_selection.filter = filter;
    Q_EMIT selectionChanged();
    rebuild();
}

LiveScreenModel::Empty LiveScreenModel::empty() const
{
    // Before a listing arrives the answer is None, so a list still loading is not reported as
    // empty.
    if (!m_live.list() || m_channels->rowCount() > 0)
        return Empty::None;
    // The query is tested first because a search ignores the category: a fruitless search from the
    // favourites gives NoResults, not NoFavourites.
    if (!m_selection.query.trimmed().isEmpty())
        return Empty::NoResults;
    return m_selection.category == LiveChannels::favouritesId ? Empty::NoFavourites : Empty::NoChannels;
}

void LiveScreenModel::requestGuide(int row)
{
    if (const Channel* channel = m_channels->channelAt(row); channel && m_guides)
        m_guides->request(*channel);
}

// Passes the user data the channel's id, name and icon, so these are on record apart from the
// listing. It does nothing unless the session is ready.
void LiveScreenModel::remember(const Channel& channel)
{
    if (!m_session || m_session->phase() != Session::Phase::Ready)
        return;
    MediaSnapshot snapshot;
    snapshot.id = channel.streamId;
    snapshot.kind = MediaKind::live;
    snapshot.title = channel.name;
    snapshot.poster = channel.streamIcon;
    m_session->userData().remember(snapshot);
}

void LiveScreenModel::toggleFavourite(int row)
{
    const Channel* channel = m_channels->channelAt(row);
    if (!channel || !m_session || m_session->phase() != Session::Phase::Ready)
        return;
    remember(*channel);
    m_session->userData().toggleFavourite(MediaKind::live, channel->streamId);
}

QCoro::Task<void> LiveScreenModel::openPlayer(QVariantMap inputs)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto shown = navigator->show(Navigator::Page::Player, std::move(inputs));
    co_await std::move(shown);
}

QCoro::Task<void> LiveScreenModel::playAsync(int row)
{
    const Channel* found = m_channels->channelAt(row);
    if (!found || !m_session || m_session->phase() != Session::Phase::Ready)
        co_return;
    // A copy, because the user data calls below can lead to a rebuild that changes the rows behind
    // the pointer.
    const Channel channel = *found;
    remember(channel);
    m_session->userData().noteChannelWatched(channel.streamId);

    const RecordView<Channel> view = m_channels->view();
    // The place is looked up by stream id rather than taken from row, since noting the channel as
    // watched may have reordered the view: a channel played from row 3 of the recent ones can now
    // be at row 0.
    const std::optional<int> index = view.findRow([&](const Channel& c) { return c.streamId == channel.streamId; });
    const CatalogRepository& catalog = m_session->catalog();
    const Playable playable = Playable::liveChannel(channel, catalog.client(), catalog.profile().format,
                                                    m_guides ? m_guides->nowOn(channel.streamId) : std::nullopt);
    QVariantMap inputs;
    inputs.insert(u"playable"_s, QVariant::fromValue(playable));
    if (!view.empty()) {
        inputs.insert(u"channels"_s, QVariant::fromValue(ChannelSequence(view.list(), view.rows())));
        // -1 tells the player that the channel is not among the rows handed over.
        inputs.insert(u"channelIndex"_s, index.value_or(-1));
    }
    co_await openPlayer(std::move(inputs));
}

GuideSheetModel* LiveScreenModel::openGuide(int row)
{
    const Channel* channel = m_channels->channelAt(row);
    if (!channel || !m_guides)
        return nullptr;
    auto* sheet = keptByCpp(new GuideSheetModel(*channel, m_guides, this));
    // The sheet is returned while its load is still running, so the caller gets it at once.
    [[maybe_unused]] auto detached = sheet->load(false);
    return sheet;
}

QCoro::Task<void> LiveScreenModel::playCatchupAsync(GuideSheetModel* sheet, int row)
{
    if (!sheet || !m_session || m_session->phase() != Session::Phase::Ready)
        co_return;
    const std::optional<Programme> programme = sheet->programmeAt(row);
    // A row without a programme opens nothing.
    if (!programme)
        co_return;
    // Unlike the live paths, catch-up neither remembers the channel nor notes it as watched.
    const Playable playable = Playable::catchup(sheet->channel(), *programme, m_session->catalog().client());
    QVariantMap inputs;
    inputs.insert(u"playable"_s, QVariant::fromValue(playable));
    co_await openPlayer(std::move(inputs));
}

QCoro::Task<void> LiveScreenModel::watchLiveAsync(GuideSheetModel* sheet)
{
    if (!sheet || !m_session || m_session->phase() != Session::Phase::Ready)
        co_return;
    const Channel channel = sheet->channel();
    remember(channel);
    m_session->userData().noteChannelWatched(channel.streamId);
    const CatalogRepository& catalog = m_session->catalog();
    const Playable playable = Playable::liveChannel(channel, catalog.client(), catalog.profile().format,
                                                    m_guides ? m_guides->nowOn(channel.streamId) : std::nullopt);
    QVariantMap inputs;
    inputs.insert(u"playable"_s, QVariant::fromValue(playable));
    // No channel sequence is passed from a guide sheet, only the playable itself.
    co_await openPlayer(std::move(inputs));
}

FilterSheetModel* LiveScreenModel::openFilter()
{
    // This finishes any facts the timer has not reached, so opening the sheet right after a big
    // listing arrives can take a moment.
    QList<LanguageTagCount> languages = m_live.languages();
    FilterSheetModel::Sections sections;
    sections.rating = false;
    sections.year = false;
    sections.archive = true;
    sections.quality = true;
    return keptByCpp(new FilterSheetModel(m_selection.filter, std::move(languages), sections,
                                          QDate::currentDate().year(), this));
}

void LiveScreenModel::applyFilter(FilterSheetModel* sheet)
{
    if (sheet)
        setFilter(sheet->filter());
}

void LiveScreenModel::release(QObject* sheet)
{
    // The parent test limits this to objects this model made or adopted. Deletion is deferred
    // because the call may come from a handler that still uses the sheet.
    if (sheet && sheet->parent() == this)
        sheet->deleteLater();
}

QCoro::Task<void> LiveScreenModel::refreshAsync()
{
    // The guides are emptied before the forced load, so the ones fetched earlier are not kept
    // beside the refreshed channels.
    if (m_guides)
        m_guides->clear();
    co_await loadAsync(true);
}

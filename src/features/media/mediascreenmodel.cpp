/*
 * Drives one media section from session to visible rows. setSession() leads to start(), which
 * creates the category and item loadables, connects their signals and then loads both. Every
 * change that can alter the rows, whether a new listing, user data, the session or the selection,
 * ends in rebuild(), which refreshes m_selection and hands it to the derived class's visible() and
 * showRows(). The typed listing stays behind those virtual calls, so nothing here knows films from
 * series.
 */
#include "mediascreenmodel.h"

#include "core/failures.h"
#include "data/repo/catalogrepository.h"
#include "data/repo/userdatarepository.h"

#include <QDate>
#include <QQmlComponent>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace {

// Same four keys as a provider's entry in rebuildCategories(), but with nameKey and icon filled
// and name left empty.
QVariantMap specialEntry(const QString& id, const QString& nameKey, const QString& icon)
{
    return {{u"id"_s, id}, {u"name"_s, QString()}, {u"nameKey"_s, nameKey}, {u"icon"_s, icon}};
}

} // namespace

MediaScreenModel::MediaScreenModel(MediaKind kind, RecordListModel* items, QObject* parent)
    : QObject(parent), m_kind(kind), m_items(items)
{
    // The derived constructor hands over a list model without a parent; from here on it lives as
    // long as this object.
    m_items->setParent(this);
    m_selection.category = MediaCategory::all;
    // An interval of 0 fires once per pass of the event loop, so input and painting get their turn
    // between slices.
    m_factsTimer.setInterval(0);
    connect(&m_factsTimer, &QTimer::timeout, this, &MediaScreenModel::workOutSomeFacts);
}

MediaScreenModel::~MediaScreenModel()
{
    // The loadable is a child of this object and is deleted with it, so it is only disposed here.
    // MediaListing does the same for the items.
    if (m_categoryLoad)
        m_categoryLoad->dispose();
}

void MediaScreenModel::setSession(Session* session)
{
    // The first session wins: null and any later session are ignored.
    if (m_session || !session)
        return;
    m_session = session;
    // Runs before the signal because itemLoad notifies through sessionChanged, and a binding that
    // rereads it must find the loadable already made.
    start();
    Q_EMIT sessionChanged();
}

void MediaScreenModel::start()
{
    if (m_session->phase() != Session::Phase::Ready || !m_session->hasCatalog())
        return;
    CatalogRepository* catalog = &m_session->catalog();
    QPointer<CatalogRepository> repository = catalog;
    const MediaKind kind = m_kind;
    // The fetch captures a guarded pointer and the kind instead of this, so it depends on neither
    // the model nor the repository staying alive.
    m_categoryLoad = new Loadable<QList<Category>>(
        [repository, kind](bool force) -> QCoro::Task<Result<QList<Category>>> {
            // This lambda is no coroutine itself; it returns a task. The error therefore comes
            // from a small inner coroutine, which captures nothing that could end before it does.
            if (!repository)
                return []() -> QCoro::Task<Result<QList<Category>>> { co_return Err{Failures::unknown()}; }();
            return repository->categories(kind, force);
        },
        this);
    connect(m_categoryLoad, &LoadableBase::changed, this, &MediaScreenModel::rebuildCategories);
    // Must come before itemLoad() is used below, which is null until the derived class has made
    // its loadable.
    startItems(repository);
    connect(itemLoad(), &LoadableBase::changed, this, [this] {
        if (takeListing()) {
            listingChanged();
            // The filter's facts (title tags) of a big listing take a while: they are worked out in
            // slices between the frames, so that the first filter sheet or filter need not wait.
            m_factsTimer.start();
        }
    });
    connect(catalog, &CatalogRepository::progressChanged, this, &MediaScreenModel::progressChanged);
    // Parental locks and the viewer change what is hidden and what is a favourite.
    connect(m_session, &Session::changed, this, [this] {
        rebuildCategories();
        rebuild();
    });
    // Shows the two special entries at once, while the provider's categories are still loading.
    rebuildCategories();
    // Dropping a QCoro task does not cancel it: the load runs on, and its results arrive through
    // the changed signals connected above.
    [[maybe_unused]] auto detached = loadAsync(false);
}

QCoro::Task<void> MediaScreenModel::loadAsync(bool forceRefresh)
{
    // Without started loadables there is nothing to wait for, so the task completes at once.
    if (!m_categoryLoad || !itemLoad())
        co_return;
    // Both start before either is awaited, so they load together.
    auto categories = m_categoryLoad->load(forceRefresh);
    auto items = loadItems(forceRefresh);
    co_await std::move(categories);
    co_await std::move(items);
}

QVariant MediaScreenModel::progress() const
{
    return m_session && m_session->hasCatalog() ? m_session->catalog().progressValue() : QVariant();
}

void MediaScreenModel::rebuildCategories()
{
    QVariantList entries{specialEntry(MediaCategory::all, u"common.all"_s, u"apps"_s),
                         specialEntry(MediaCategory::favourites, u"common.favourites"_s, u"favorite"_s)};
    if (m_categoryLoad && m_categoryLoad->value()) {
        for (const Category& category : *m_categoryLoad->value()) {
            // Hidden categories are left out entirely, which is why a session change has to run
            // this method again.
            if (m_session && m_session->hidesCategory(category.kind, category.categoryId))
                continue;
            entries.append(QVariantMap{{u"id"_s, category.categoryId},
                                       {u"name"_s, category.categoryName},
                                       {u"nameKey"_s, QString()},
                                       {u"icon"_s, QString()}});
        }
    }
    // The session's changed signal also fires for matters that touch no category; an equal list
    // must not make the pane rebuild.
    if (entries == m_categoryEntries)
        return;
    m_categoryEntries = entries;
    Q_EMIT categoriesChanged();
}

void MediaScreenModel::workOutSomeFacts()
{
    // About 2 ms of scanning titles on this machine: a frame keeps most of its time.
    constexpr int slice = 1000;
    // Each tick takes the next 1000 items, so a listing of 2500 needs about three ticks before the
    // timer stops. A new listing starts it again.
    if (workOutFacts(slice))
        m_factsTimer.stop();
}

void MediaScreenModel::listingChanged()
{
    rebuild();
    // A new listing always redraws, even when its rows number the same as before.
    Q_EMIT rowsChanged();
}

void MediaScreenModel::rebuild()
{
    // Before the first listing there are no rows to choose; the selection is kept and applies once
    // one arrives.
    if (!hasListing())
        return;
    // When the session is not ready, the favourites and the hiding rule of the last run stay in
    // use.
    if (m_session && m_session->phase() == Session::Phase::Ready && m_session->hasCatalog()) {
        UserDataRepository* userData = &m_session->userData();
        // A viewer switch brings another repository: follow it.
        if (userData != m_userData) {
            // On the first run the connection is still empty and this does nothing. Later it cuts
            // off the previous viewer's repository, whose changes must no longer rebuild this
            // section.
            disconnect(m_userDataChanges);
            m_userData = userData;
            m_items->setUserData(userData);
            m_userDataChanges = connect(userData, &UserDataRepository::changed, this, &MediaScreenModel::rebuild);
        }
        // Fetched again on every run, since a change in the user data is one of the reasons to be
        // here.
        m_selection.favourites = userData->favourites(m_kind);
        QPointer<Session> session = m_session;
        const MediaKind kind = m_kind;
        // The rule is stored in m_selection and outlives this call, so it holds a guarded session
        // pointer; with the session gone it hides nothing.
        m_selection.hides = [session, kind](const std::optional<QString>& id) {
            return session && session->hidesCategory(kind, id);
        };
    }
    if (showRows(visible(m_selection)))
        Q_EMIT rowsChanged();
}

// The three selection setters share one pattern: an equal value does nothing, a new one is stored
// and announced, and rebuild() then applies it.
void MediaScreenModel::setCategory(const QString& id)
{
    if (id == m_selection.category)
        return;
    m_selection.category = id;
    Q_EMIT selectionChanged();
    rebuild();
}

void MediaScreenModel::setQuery(const QString& query)
{
    if (query == m_selection.query)
        return;
    m_selection.query = query;
    Q_EMIT selectionChanged();
    rebuild();
}

void MediaScreenModel::setFilter(const CatalogFilter& filter)
{
    if (filter == m_selection.filter)
        return;
    m_selection.filter = filter;
    Q_EMIT selectionChanged();
    rebuild();
}

MediaScreenModel::Empty MediaScreenModel::empty() const
{
    // While no listing has arrived the answer is None, so a section that is still loading does not
    // claim to be empty.
    if (!hasListing() || m_items->rowCount() > 0)
        return Empty::None;
    // Checked before the category: a query without hits among the favourites is NoResults, not
    // NoFavourites.
    if (searching())
        return Empty::NoResults;
    return m_selection.category == MediaCategory::favourites ? Empty::NoFavourites : Empty::NoItems;
}

void MediaScreenModel::toggleFavourite(int row)
{
    // A copy, empty for a row out of range. Both calls below use it, so a rebuild set off by the
    // first cannot change which item the second one toggles.
    const std::optional<MediaSnapshot> snapshot = snapshotAt(row);
    if (!snapshot || !m_session || m_session->phase() != Session::Phase::Ready)
        return;
    // The Home section lists favourites from the snapshot, so it goes first.
    UserDataRepository& userData = m_session->userData();
    userData.remember(*snapshot);
    userData.toggleFavourite(m_kind, snapshot->id);
}

QCoro::Task<void> MediaScreenModel::openAsync(int row)
{
    std::optional<std::pair<Navigator::Page, QVariantMap>> detail = detailOf(row);
    Navigator* navigator = Navigator::of(this);
    if (!detail || !navigator || !m_session)
        co_return;
    // detailOf() supplies the page's own item; the session is the input that both kinds of page
    // share, so it is added here.
    detail->second.insert(u"session"_s, QVariant::fromValue(m_session.data()));
    auto shown = navigator->show(detail->first, std::move(detail->second));
    // Resumes when the page closes. Nothing after this point touches the model.
    co_await std::move(shown);
}

FilterSheetModel* MediaScreenModel::openFilter()
{
    auto* sheet = new FilterSheetModel(m_selection.filter, hasListing() ? languages() : QList<LanguageTagCount>(),
                                       FilterSheetModel::Sections(), QDate::currentDate().year(), this);
    // The sheet is a child of this model, and explicit C++ ownership keeps QML's garbage collector
    // away from it until release() or the model's own end.
    QQmlEngine::setObjectOwnership(sheet, QQmlEngine::CppOwnership);
    return sheet;
}

void MediaScreenModel::applyFilter(FilterSheetModel* sheet)
{
    if (sheet)
        setFilter(sheet->filter());
}

void MediaScreenModel::release(QObject* sheet)
{
    // Only an object parented to this model goes, so another section's sheet is left alone.
    // Deletion waits for the event loop, which lets the calling QML handler finish first.
    if (sheet && sheet->parent() == this)
        sheet->deleteLater();
}

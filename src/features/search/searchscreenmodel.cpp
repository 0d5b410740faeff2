/*
 * Turns typed text into matching rows for three listings and opens the page behind a picked row.
 * Text goes from setText through the pause timer to settle, which sets the query, rebuilds the
 * rows and starts loadAsync while the listings are still missing; that load ends in setListings,
 * which rebuilds again. Matches are positions in a listing, so listing, matches and rows have to
 * change together. The open methods follow the same path backwards, from row to match to listing
 * entry.
 */
#include "searchscreenmodel.h"

#include "data/repo/catalogrepository.h"
#include "data/models/mediasnapshot.h"
#include "data/repo/userdatarepository.h"
#include "player/playable.h"

#include <QQmlComponent>
// After QQmlComponent: the navigator keeps pointers to components.
#include "ui/navigator.h"

using namespace Qt::StringLiterals;

namespace {

// One overload per listing type lets rowsOf stay a single template. An entry without a picture
// gives an empty string.
QString imageOf(const Channel& channel) { return channel.streamIcon.value_or(QString()); }
QString imageOf(const Movie& movie) { return movie.streamIcon.value_or(QString()); }
QString imageOf(const Series& series) { return series.cover.value_or(QString()); }

template <typename T>
QVariantList rowsOf(const SharedList<T>& list, const std::vector<std::size_t>& matches)
{
    QVariantList rows;
    rows.reserve(qsizetype(matches.size()));
    // Rows keep the order of the matches, so row n stands for matches[n]; the open methods count
    // on that.
    for (const std::size_t i : matches) {
        const T& item = (*list)[i];
        rows.append(QVariantMap{{u"name"_s, item.name}, {u"image"_s, imageOf(item)}});
    }
    return rows;
}

// A failed load or a null list becomes an empty list, so setListings can dereference whatever it
// gets and one failed kind does not cost the other two.
template <typename T>
SharedList<T> orEmpty(Result<SharedList<T>> result)
{
    if (result.isOk() && result.value())
        return std::move(result).value();
    return std::make_shared<const RecordList<T>>();
}

} // namespace

SearchScreenModel::SearchScreenModel(QObject* parent) : QObject(parent)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(pauseMs);
    connect(&m_pause, &QTimer::timeout, this, &SearchScreenModel::settle);
}

void SearchScreenModel::setSession(Session* session)
{
    // The first session stays for as long as it lives; a later one, or null, is ignored, so the
    // signal below is connected once per session.
    if (m_session || !session)
        return;
    m_session = session;
    // Locks and the viewer change what is hidden.
    connect(m_session, &Session::changed, this, &SearchScreenModel::rebuild);
    Q_EMIT sessionChanged();
    Q_EMIT changed();
}

bool SearchScreenModel::ready() const
{
    return m_session && m_session->phase() == Session::Phase::Ready && m_session->hasCatalog();
}

bool SearchScreenModel::hasVod() const
{
    return m_session && m_session->hasVod();
}

void SearchScreenModel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Starting a running timer begins the pause anew: with changes at 0, 100 and 200 ms, settle
    // runs at about 460 ms.
    m_pause.start();
    Q_EMIT textChanged();
}

void SearchScreenModel::settle()
{
    // Needed when settle is called directly: a pause still running would otherwise settle a second
    // time.
    m_pause.stop();
    m_query = m_text.trimmed();
    rebuild();
    // The length is taken after trimming, so " a " counts as 1 and loads nothing. If the session
    // is not ready, loadAsync returns without setting a flag, and the next settle tries again.
    if (m_query.size() >= minQueryLength && !m_loaded && !m_loading)
        [[maybe_unused]] auto detached = loadAsync();
}

QCoro::Task<void> SearchScreenModel::loadAsync()
{
    if (m_loaded || m_loading || !ready())
        co_return;
    ++m_loadsStarted;
    // Set before the first wait, so that a settle during the download does not start a second
    // load.
    m_loading = true;
    Q_EMIT changed();
    // The model or the repository can be destroyed during a wait. These pointers then turn null,
    // and they are tested after a wait before either object is used again.
    QPointer<SearchScreenModel> self = this;
    QPointer<CatalogRepository> catalog = &m_session->catalog();
    // One after the other: the three listings are big, and the repository shares each download.
    auto channelLoad = catalog->channels(false);
    Result<SharedList<Channel>> channels = co_await std::move(channelLoad);
    if (!self || !catalog)
        co_return;
    auto filmLoad = catalog->movies(false);
    Result<SharedList<Movie>> films = co_await std::move(filmLoad);
    if (!self || !catalog)
        co_return;
    auto seriesLoad = catalog->series(false);
    Result<SharedList<Series>> series = co_await std::move(seriesLoad);
    if (!self)
        co_return;
    setListings(orEmpty(std::move(channels)), orEmpty(std::move(films)), orEmpty(std::move(series)));
}

void SearchScreenModel::setListings(SharedList<Channel> channels, SharedList<Movie> films, SharedList<Series> series)
{
    const auto indexed = [](auto& kind, auto list) {
        // The list has to be in place before the index is built, because the name callback reads
        // through kind.list.
        kind.list = std::move(list);
        kind.index.build(kind.list->size(), [&kind](std::size_t i) { return (*kind.list)[i].name; });
    };
    indexed(m_channels, std::move(channels));
    indexed(m_films, std::move(films));
    indexed(m_series, std::move(series));
    // Both flags change before rebuild, whose changed signal makes QML read loading, loaded and
    // body again.
    m_loading = false;
    m_loaded = true;
    rebuild();
}

template <typename T>
void SearchScreenModel::match(Kind<T>& kind, MediaKind mediaKind)
{
    // Cleared before the early return, so shortening the query to one character also removes the
    // old matches.
    kind.matches.clear();
    if (!kind.list || m_query.size() < minQueryLength)
        return;
    const Session* session = m_session;
    const auto hidden = [&kind, session, mediaKind](std::size_t i) {
        return session && session->hidesCategory(mediaKind, (*kind.list)[i].categoryId);
    };
    kind.matches = kind.index.find(m_query, maxMatches, hidden);
}

void SearchScreenModel::rebuild()
{
    match(m_channels, MediaKind::live);
    match(m_films, MediaKind::movie);
    match(m_series, MediaKind::series);
    m_channelRows = m_channels.list ? rowsOf(m_channels.list, m_channels.matches) : QVariantList();
    m_filmRows = m_films.list ? rowsOf(m_films.list, m_films.matches) : QVariantList();
    m_seriesRows = m_series.list ? rowsOf(m_series.list, m_series.matches) : QVariantList();
    // Sent once, after all three kinds are done, so the page does not mix rows of two queries.
    Q_EMIT changed();
}

SearchScreenModel::Body SearchScreenModel::body() const
{
    if (m_loading)
        return Body::Loading;
    // A query that is too short is not a failed search: "a" gives Results with empty lists, "ab"
    // without a match gives NoResults.
    if (m_loaded && m_query.size() >= minQueryLength && m_channels.matches.empty() && m_films.matches.empty() &&
        m_series.matches.empty())
        return Body::NoResults;
    return Body::Results;
}

QCoro::Task<void> SearchScreenModel::openPage(int page, QVariantMap inputs)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto shown = navigator->show(Navigator::Page(page), std::move(inputs));
    co_await std::move(shown);
}

QCoro::Task<void> SearchScreenModel::openChannelAsync(int row)
{
    // The row counts within the matches, not the listing: with matches {4, 17}, row 1 opens
    // listing entry 17 and row 2 is refused.
    if (!ready() || row < 0 || std::size_t(row) >= m_channels.matches.size())
        co_return;
    const Channel channel = (*m_channels.list)[m_channels.matches[std::size_t(row)]];
    // The snapshot lets the Home section list the channel among the recent ones.
    MediaSnapshot snapshot;
    snapshot.id = channel.streamId;
    snapshot.kind = MediaKind::live;
    snapshot.title = channel.name;
    snapshot.poster = channel.streamIcon;
    // Recorded before the page opens, so the history does not depend on how long the player stays
    // open.
    m_session->userData().remember(snapshot);
    m_session->userData().noteChannelWatched(channel.streamId);
    const CatalogRepository& catalog = m_session->catalog();
    const Playable playable = Playable::liveChannel(channel, catalog.client(), catalog.profile().format);
    QVariantMap inputs;
    inputs.insert(u"playable"_s, QVariant::fromValue(playable));
    co_await openPage(int(Navigator::Page::Player), std::move(inputs));
}

QCoro::Task<void> SearchScreenModel::openFilmAsync(int row)
{
    if (!ready() || row < 0 || std::size_t(row) >= m_films.matches.size())
        co_return;
    const Movie movie = (*m_films.list)[m_films.matches[std::size_t(row)]];
    QVariantMap inputs;
    // data() unwraps the guarded pointer, so the variant holds a plain Session pointer.
    inputs.insert(u"session"_s, QVariant::fromValue(m_session.data()));
    inputs.insert(u"movie"_s, QVariant::fromValue(movie));
    co_await openPage(int(Navigator::Page::MovieDetail), std::move(inputs));
}

QCoro::Task<void> SearchScreenModel::openSeriesAsync(int row)
{
    if (!ready() || row < 0 || std::size_t(row) >= m_series.matches.size())
        co_return;
    const Series series = (*m_series.list)[m_series.matches[std::size_t(row)]];
    QVariantMap inputs;
    inputs.insert(u"session"_s, QVariant::fromValue(m_session.data()));
    inputs.insert(u"series"_s, QVariant::fromValue(series));
    co_await openPage(int(Navigator::Page::SeriesDetail), std::move(inputs));
}

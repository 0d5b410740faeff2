/*
 * Turns a saved snapshot into a page, with open() trying its cases in order and stopping at the
 * first that fits. Live channels, snapshots with both a stream id and an extension, and two-part
 * `movie:` or `episode:` ids are played from stored fields without asking the catalog for details.
 * Another id with a colon gets a short message, and what remains is looked up in the catalog.
 * resumeAt() supplies the start position for the stored films and episodes. The session must be
 * ready on entry and is checked again after a catalog request, because it may have changed during
 * the wait.
 */
#include "features/dashboard/snapshotopener.h"

#include "core/log.h"
#include "data/playlistclient.h"
#include "data/repo/catalogrepository.h"
#include "data/repo/userdatarepository.h"
#include "state/session.h"
#include "ui/navigator.h"
#include "ui/shortmessages.h"

#include <QQmlComponent>

using namespace Qt::StringLiterals;

namespace {

const QString cannotResume = u"home.cannotResume"_s;

// Callers name the task before awaiting it: GCC 12 may destroy temporaries made inside a co_await
// expression twice.
QCoro::Task<void> showPage(QPointer<Navigator> navigator, Navigator::Page page, QVariantMap inputs)
{
    // The navigator is held weakly and may be gone by now; then no page is shown and no error is
    // raised.
    if (!navigator)
        co_return;
    auto shown = navigator->show(page, std::move(inputs));
    co_await std::move(shown);
}

QVariantMap playerInputs(const Playable& playable)
{
    QVariantMap inputs;
    inputs.insert(u"playable"_s, QVariant::fromValue(playable));
    return inputs;
}

} // namespace

// Gives a start position only if the caller asks to resume and the stored point is resumable. The
// log line is written either way: a point at 95500 ms with `resume` false logs the key followed by
// "95s (not resuming)" and returns nothing.
std::optional<std::chrono::milliseconds> SnapshotOpener::resumeAt(const UserDataRepository& data,
                                                                  const MediaSnapshot& snapshot, bool resume)
{
    const QString key = snapshot.lookupKey();
    const std::optional<ResumePoint> point = data.resumeFor(key);
    std::optional<std::chrono::milliseconds> start;
    if (resume && point && point->isResumable())
        start = point->position;
    QString line = key + u": "_s;
    line += point ? QString::number(point->position.count() / 1000) + u's' : u"nothing stored"_s;
    if (!start)
        line += u" (not resuming)"_s;
    log().info(u"resume"_s, line);
    return start;
}

// Series snapshots become an episode and other kinds a film. For an episode the snapshot's
// streamId is the episode and its id the series; open() calls this only when streamId and ext are
// both set.
Playable SnapshotOpener::savedPlayable(const MediaSnapshot& snapshot, const PlaylistClient& client,
                                       std::optional<std::chrono::milliseconds> start)
{
    if (snapshot.kind == MediaKind::series) {
        Episode episode;
        episode.id = snapshot.streamId.value_or(QString());
        episode.title = snapshot.title;
        episode.containerExtension = snapshot.ext;
        Series series;
        series.seriesId = snapshot.id;
        // What the player saved is shown as it was: rebuilding the subtitle from these bare records
        // would overwrite the stored one with "S00E00" at the next save.
        Playable::Fields fields = Playable::episode(episode, series, client, start).fields();
        fields.subtitle = snapshot.subtitle;
        fields.artwork = snapshot.poster;
        return Playable::fromFields(std::move(fields));
    }
    Movie movie;
    movie.streamId = snapshot.streamId.value_or(QString());
    movie.name = snapshot.title;
    movie.streamIcon = snapshot.poster;
    movie.containerExtension = snapshot.ext;
    return Playable::movie(movie, client, start);
}

// Exactly two parts with a known first word: "movie:12" matches, while "movie:12:3", "series:12"
// and "12" do not.
bool SnapshotOpener::isEarlierForm(const QString& id)
{
    const QStringList parts = id.split(u':');
    return parts.size() == 2 && (parts[0] == u"movie"_s || parts[0] == u"episode"_s);
}

std::optional<Playable> SnapshotOpener::earlierFormPlayable(const MediaSnapshot& snapshot,
                                                            const PlaylistClient& client,
                                                            std::optional<std::chrono::milliseconds> start)
{
    if (!isEarlierForm(snapshot.id))
        return std::nullopt;
    const QStringList parts = snapshot.id.split(u':');
    const QString streamId = parts[1];
    const bool film = parts[0] == u"movie"_s;
    // Such an id carries a stream id but no container, so the address is built for whichever
    // extension is passed in.
    const auto urlFor = [&](const QString& extension) {
        if (film) {
            Movie movie;
            movie.streamId = streamId;
            movie.name = snapshot.title;
            movie.containerExtension = extension;
            return client.movieStreamUrl(movie);
        }
        Episode episode;
        episode.id = streamId;
        episode.title = snapshot.title;
        episode.containerExtension = extension;
        return client.episodeStreamUrl(episode);
    };
    // The fields are set by hand to keep the snapshot's id unchanged, so the headers have to be
    // copied from the client here as well.
    Playable::Fields fields;
    fields.id = snapshot.id;
    fields.title = snapshot.title;
    fields.subtitle = snapshot.subtitle;
    fields.artwork = snapshot.poster;
    fields.kind = snapshot.kind;
    fields.isLive = false;
    fields.resumeFrom = start;
    fields.headers = client.streamHeaders();
    // The container is unknown, so two addresses are given: mkv as the main one and mp4 as the
    // alternate.
    fields.url = urlFor(u"mkv"_s);
    fields.alternateUrl = urlFor(u"mp4"_s);
    return Playable::fromFields(std::move(fields));
}

QCoro::Task<void> SnapshotOpener::open(QPointer<Session> session, QPointer<QObject> context,
                                       std::optional<MediaSnapshot> snapshot, bool resume)
{
    if (!snapshot || !session || session->phase() != Session::Phase::Ready || !session->hasCatalog())
        co_return;
    const MediaSnapshot s = *snapshot;
    const QPointer<Navigator> navigator = Navigator::of(context);
    const QPointer<ShortMessages> messages = ShortMessages::of(context);
    // Remembered before any wait, so that stillCurrent() can tell a session that was switched
    // meanwhile even when the same object is ready again.
    const int generation = session->generation();
    CatalogRepository& catalog = session->catalog();
    UserDataRepository& data = session->userData();

    if (s.kind == MediaKind::live) {
        Channel channel;
        channel.streamId = s.id;
        channel.name = s.title;
        channel.streamIcon = s.poster;
        // Noted before the page is shown, so the channel is recorded even if the navigator is
        // gone.
        data.noteChannelWatched(s.id);
        QCoro::Task<void> shown = showPage(
            navigator, Navigator::Page::Player,
            playerInputs(Playable::liveChannel(channel, catalog.client(), catalog.profile().format)));
        co_await std::move(shown);
        co_return;
    }

    // Both parts are needed to build the stream address; with either missing, the later cases
    // decide.
    if (s.streamId && s.ext) {
        const auto start = resumeAt(data, s, resume);
        QCoro::Task<void> shown = showPage(navigator, Navigator::Page::Player,
                                           playerInputs(savedPlayable(s, catalog.client(), start)));
        co_await std::move(shown);
        co_return;
    }

    // Must come before the general colon test below, which would otherwise refuse "movie:12" with
    // a message.
    if (isEarlierForm(s.id)) {
        const auto start = resumeAt(data, s, resume);
        if (const std::optional<Playable> playable = earlierFormPlayable(s, catalog.client(), start)) {
            QCoro::Task<void> shown = showPage(navigator, Navigator::Page::Player, playerInputs(*playable));
            co_await std::move(shown);
        }
        co_return;
    }

    // The catalog requests below take the id as it stands, so an id with a colon that matched no
    // earlier case is not sent to them.
    if (s.id.contains(u':')) {
        if (messages)
            messages->showKey(cannotResume);
        co_return;
    }

    // Saved by a favourite toggle, never played: the catalog knows how to play it.
    const auto stillCurrent = [&] {
        return session && session->phase() == Session::Phase::Ready && session->generation() == generation &&
               session->hasCatalog();
    };
    if (s.kind == MediaKind::series) {
        auto fetch = catalog.seriesDetail(s.id);
        const Result<SeriesDetail> detail = co_await std::move(fetch);
        // Checked before the result is looked at, so after a switch neither a page nor a failure
        // message from the old session appears.
        if (!stillCurrent())
            co_return;
        if (!detail.isOk()) {
            if (messages)
                messages->showFailure(detail.failure());
            co_return;
        }
        // A series without episodes has nothing to play, so the viewer gets the message in place
        // of an empty page.
        if (detail.value().episodeCount() == 0) {
            if (messages)
                messages->showKey(cannotResume);
            co_return;
        }
        // A series favourite names no episode, so its detail page opens for the viewer to choose
        // one, not the player.
        QVariantMap inputs;
        inputs.insert(u"session"_s, QVariant::fromValue<QObject*>(session.data()));
        inputs.insert(u"series"_s, QVariant::fromValue(detail.value().series));
        QCoro::Task<void> shown = showPage(navigator, Navigator::Page::SeriesDetail, std::move(inputs));
        co_await std::move(shown);
        co_return;
    }

    auto fetch = catalog.movieDetail(s.id);
    const Result<MovieDetail> detail = co_await std::move(fetch);
    if (!stillCurrent())
        co_return;
    if (!detail.isOk()) {
        if (messages)
            messages->showFailure(detail.failure());
        co_return;
    }
    // The client is fetched anew from the session after the wait; the `catalog` reference dates
    // from before it, and stillCurrent() has just confirmed that the session has a catalog.
    QCoro::Task<void> shown =
        showPage(navigator, Navigator::Page::Player,
                 playerInputs(Playable::movie(detail.value().movie, session->catalog().client())));
    co_await std::move(shown);
}

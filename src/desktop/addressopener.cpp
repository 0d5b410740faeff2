/*
 * Opens an address handed to the app, either in the playlist form or in the player. Addresses wait
 * in m_pending until the session has left its starting phase; flushPending then starts one
 * detached openAsync for each. That probes the address, and the kind it finds decides between
 * showPlaylistForm and play. Since the probe takes time, objects may be gone when it returns, so
 * pointers are checked again before use.
 */
#include "desktop/addressopener.h"

#include "core/log.h"
#include "core/zone.h"
#include "desktop/addressprobe.h"
#include "features/login/playlistformmodel.h"
#include "player/playable.h"
#include "state/session.h"
#include "ui/navigator.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace {

// Searches depth first through the visual children and returns the first match, or null. A null
// start is allowed, so callers can pass a lookup's result on directly.
QQuickItem* findItem(QQuickItem* from, const QString& name)
{
    if (!from)
        return nullptr;
    if (from->objectName() == name)
        return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

QString shown(const QUrl& url)
{
    // Playlist links carry the account in their query; the log gets the address without it.
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
}

} // namespace

AddressOpener::AddressOpener(QQmlEngine* engine, QQuickWindow* window, Session* session, QObject* parent)
    : QObject(parent), m_engine(engine), m_window(window), m_session(session)
{
    // Queued: the root switches its first screen on the same signal, and the form must exist first.
    if (m_session)
        connect(m_session, &Session::changed, this, &AddressOpener::flushPending, Qt::QueuedConnection);
}

void AddressOpener::open(const QStringList& addresses)
{
    if (addresses.isEmpty())
        return;
    for (qsizetype i = 1; i < addresses.size(); ++i)
        log().info(u"desktop"_s, u"only the first address opens; left %1"_s.arg(shown(QUrl(addresses[i]))));
    const QUrl url(addresses.first());
    // Text without a scheme, such as "list.m3u", is turned away here, since it names no place to
    // fetch from.
    if (!url.isValid() || url.scheme().isEmpty()) {
        log().warn(u"desktop"_s, u"not an address: %1"_s.arg(addresses.first()));
        return;
    }
    // Every address goes through the list, even when the session is ready, so there is a single
    // path to openAsync.
    m_pending.append(url);
    flushPending();
}

void AddressOpener::flushPending()
{
    if (!m_session || m_session->phase() == Session::Phase::Starting)
        return;
    // The list is emptied before any task starts, because a task runs at once up to its first
    // wait; a nested flush then finds nothing to open twice.
    const QList<QUrl> pending = std::exchange(m_pending, {});
    for (const QUrl& url : pending)
        runDetached(openAsync(url));
}

QCoro::Task<void> AddressOpener::openAsync(QUrl url)
{
    // Guards against this object being deleted during the probe; no member may be used after the
    // wait until it has been checked.
    QPointer self = this;
    auto probing = AddressProbe::probe(url, &m_http);
    const AddressKind kind = co_await std::move(probing);
    if (!self)
        co_return;
    log().info(u"desktop"_s,
               u"opening %1 as %2"_s.arg(shown(url), kind.isPlaylist() ? u"a playlist"_s : u"a stream"_s));
    if (kind.isPlaylist())
        showPlaylistForm(url);
    else
        play(url, kind.live);
    Q_EMIT opened(url, kind);
}

void AddressOpener::showPlaylistForm(const QUrl& url)
{
    if (!m_engine || !m_window || !m_session)
        return;
    auto* navigator = m_engine->singletonInstance<Navigator*>(qmlTypeId("Ondril.Ui", 1, 0, "Navigator"));
    QQuickItem* form = nullptr;
    // With no profile yet and nothing pushed, the first-run form is already on screen and is
    // filled in place. Otherwise a new form page is pushed and taken from the top of the stack.
    if (m_session->phase() == Session::Phase::NeedsProfile && navigator && navigator->depth() == 0) {
        form = findItem(m_window->contentItem(), u"playlistForm"_s);
    } else if (navigator) {
        // The push happens before show() first waits, so the new page is on top right after.
        runDetached(navigator->show(Navigator::Page::PlaylistForm,
                                    {{u"session"_s, QVariant::fromValue(m_session.data())},
                                     {u"firstRun"_s, false},
                                     {u"profileId"_s, QString()}}));
        if (QQuickItem* stack = findItem(m_window->contentItem(), u"rootStack"_s))
            form = stack->property("currentItem").value<QQuickItem*>();
    }
    // Any missing link, whether page, property or a model of another type, ends up as null and is
    // handled by the one warning below.
    auto* model =
        form ? qobject_cast<PlaylistFormModel*>(form->property("model").value<QObject*>()) : nullptr;
    if (!model) {
        log().warn(u"desktop"_s, u"the playlist form could not be shown"_s);
        return;
    }
    model->setM3u(true);
    // The form gets the whole address, query included, because the account details in it are
    // needed to fetch the playlist; only the log gets the shortened one.
    model->setServer(url.toString());
}

void AddressOpener::play(const QUrl& url, bool live)
{
    auto* navigator = m_engine
                          ? m_engine->singletonInstance<Navigator*>(qmlTypeId("Ondril.Ui", 1, 0, "Navigator"))
                          : nullptr;
    if (!navigator)
        return;
    // The probe's guess travels inside the playable, so the player knows from the start whether to
    // treat the stream as live.
    runDetached(navigator->show(Navigator::Page::Player,
                                {{u"playable"_s, QVariant::fromValue(Playable::address(url, live))}}));
}

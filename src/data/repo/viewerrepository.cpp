/*
 * Holds the viewers and the active id, and writes both as one document after a change. load()
 * builds a checked list from the store and then replaces the members in one go. setActive(),
 * add(), update() and remove() edit memory first, emit changed() and then wait for flush(), so
 * listeners see the new state before the write has ended.
 */
#include "data/repo/viewerrepository.h"

#include "core/json/json.h"
#include "data/models/jsontext.h"
#include "data/models/timeid.h"
#include "data/store/localstore.h"

#include <QPointer>
#include <boost/json/array.hpp>

using namespace Qt::StringLiterals;

ViewerRepository::ViewerRepository(LocalStore store, QObject* parent)
    : QObject(parent), m_store(std::move(store))
{
}

QCoro::Task<void> ViewerRepository::load()
{
    // Becomes null if the object is deleted during the read, and the members are left alone then.
    QPointer self = this;
    const std::optional<JsonDocument> document = co_await m_store.read(documentName);
    if (!self)
        co_return;
    const Json json = document ? Json::of(document->root()) : Json();

    // Collected in a local list, so m_viewers never shows a half-read state.
    QList<Viewer> viewers;
    for (const Json& entry : json.objects("viewers")) {
        std::optional<Viewer> viewer = Viewer::fromJson(entry);
        // Ids must be unique, since lookups go by id. The first entry with an id wins and later
        // ones are dropped.
        const bool duplicate = viewer && std::any_of(viewers.begin(), viewers.end(),
                                                     [&](const Viewer& v) { return v.id == viewer->id; });
        if (viewer && !duplicate)
            viewers.append(std::move(*viewer));
    }
    // A default viewer that is missing is put first, where active() finds it as the fallback.
    if (std::none_of(viewers.begin(), viewers.end(), [](const Viewer& v) { return v.isDefault(); }))
        viewers.prepend(Viewer::defaultViewer());

    const QString active = json.text("active");
    m_viewers = std::move(viewers);
    // A stored id that names no loaded viewer is replaced by an empty one.
    m_activeId =
        std::any_of(m_viewers.begin(), m_viewers.end(), [&](const Viewer& v) { return v.id == active; })
            ? active
            : QString();
    m_loaded = true;
    Q_EMIT changed();
}

Viewer ViewerRepository::active() const
{
    for (const Viewer& viewer : m_viewers) {
        if (viewer.id == m_activeId)
            return viewer;
    }
    return m_viewers.isEmpty() ? Viewer::defaultViewer() : m_viewers.first();
}

QCoro::Task<void> ViewerRepository::setActive(QString id)
{
    const bool known =
        std::any_of(m_viewers.begin(), m_viewers.end(), [&](const Viewer& v) { return v.id == id; });
    // Choosing the active viewer again, or an unknown id, causes neither a signal nor a write.
    if (id == m_activeId || !known)
        co_return;
    m_activeId = id;
    Q_EMIT changed();
    co_await flush();
}

QCoro::Task<std::optional<Viewer>> ViewerRepository::add(QString name, bool restricted)
{
    if (m_viewers.size() >= maxViewers)
        co_return std::nullopt;
    // The colour index follows the number of viewers and wraps round at colourCount: the fourth
    // viewer gets 3 % colourCount. After a removal two viewers may share a colour.
    const Viewer viewer{TimeId::next(), name, int(m_viewers.size() % Viewer::colourCount), restricted};
    m_viewers.append(viewer);
    Q_EMIT changed();
    co_await flush();
    co_return viewer;
}

QCoro::Task<void> ViewerRepository::update(Viewer viewer)
{
    for (Viewer& existing : m_viewers) {
        // The viewer is replaced in place, so its position in the list stays. An unknown id leaves
        // the list as it was.
        if (existing.id == viewer.id) {
            existing = viewer;
            break;
        }
    }
    Q_EMIT changed();
    co_await flush();
}

QCoro::Task<void> ViewerRepository::remove(QString id)
{
    if (id.isEmpty())
        co_return;
    m_viewers.removeIf([&](const Viewer& v) { return v.id == id; });
    // The document must not name an active viewer that is no longer in its list.
    if (m_activeId == id)
        m_activeId.clear();
    Q_EMIT changed();
    co_await flush();
}

QCoro::Task<void> ViewerRepository::flush()
{
    // The document and the copy of the store are complete before the first wait, so the write
    // needs no member of this object afterwards.
    boost::json::array viewers;
    for (const Viewer& viewer : m_viewers)
        viewers.push_back(viewer.toJson());
    boost::json::object document;
    document["active"] = jsonText(m_activeId);
    document["viewers"] = std::move(viewers);
    // The store logs a failed write; the viewers in memory stay as they are.
    auto store = m_store;
    co_await store.write(documentName, std::move(document));
}

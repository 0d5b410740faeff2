/*
 * Keeps a local copy of the session's viewers and of the active id, and serves it to QML as list
 * rows and as properties of the active viewer. follow() is the only place that replaces the copy;
 * it runs when the session is set and on each Session::changed. The task methods never edit the
 * rows: they ask the session or its viewer repository, and the list catches up through follow().
 * An empty id passed to switchViewer() means the default viewer.
 */
#include "viewersmodel.h"

#include "data/repo/viewerrepository.h"

using namespace Qt::StringLiterals;

ViewersModel::ViewersModel(QObject* parent) : QAbstractListModel(parent) {}

void ViewersModel::setSession(Session* session)
{
    if (m_session == session)
        return;
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    if (m_session)
        connect(m_session, &Session::changed, this, &ViewersModel::follow);
    Q_EMIT sessionChanged();
    follow();
}

void ViewersModel::setDefaultLabel(const QString& label)
{
    if (m_defaultLabel == label)
        return;
    m_defaultLabel = label;
    // Only labels depend on this text, so rows are told about that role alone; an empty list has
    // no valid index range to report.
    if (!m_viewers.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_viewers.size()) - 1), {LabelRole});
    Q_EMIT changed();
}

QString ViewersModel::labelOf(const Viewer& viewer, const QString& defaultLabel)
{
    return viewer.name.isEmpty() ? defaultLabel : viewer.name;
}

void ViewersModel::follow()
{
    QList<Viewer> viewers;
    QString activeId;
    // The viewers exist from the first connection on; before it there is nothing to show.
    if (m_session && m_session->phase() == Session::Phase::Ready) {
        // If the session refuses with a SessionStateError, whatever was not yet read stays empty
        // and the model carries on.
        try {
            viewers = m_session->viewers().viewers();
            activeId = m_session->viewers().active().id;
        } catch (const SessionStateError&) {
        }
    }
    const auto ids = [](const QList<Viewer>& list) {
        QStringList out;
        for (const Viewer& v : list)
            out << v.id;
        return out;
    };
    // With the same ids in the same order the rows stay put and only their data is refreshed, so
    // views keep their delegates and position. An added, removed or moved viewer, say a, b
    // becoming b, a, resets the model.
    if (ids(viewers) == ids(m_viewers)) {
        m_viewers = std::move(viewers);
        m_activeId = activeId;
        // No roles are named, which means all of them; the active mark may have moved between
        // rows.
        if (!m_viewers.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_viewers.size()) - 1));
    } else {
        beginResetModel();
        m_viewers = std::move(viewers);
        m_activeId = activeId;
        endResetModel();
    }
    Q_EMIT changed();
}

std::optional<Viewer> ViewersModel::viewer(const QString& id) const
{
    for (const Viewer& v : m_viewers)
        if (v.id == id)
            return v;
    return std::nullopt;
}

bool ViewersModel::canAdd() const
{
    return m_viewers.size() < ViewerRepository::maxViewers;
}

QString ViewersModel::activeLabel() const
{
    const auto active = viewer(m_activeId);
    return labelOf(active.value_or(Viewer::defaultViewer()), m_defaultLabel);
}

QString ViewersModel::activeName() const
{
    const auto active = viewer(m_activeId);
    return active ? active->name : QString();
}

int ViewersModel::activeColour() const
{
    const auto active = viewer(m_activeId);
    return active ? active->colour : 0;
}

int ViewersModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_viewers.size());
}

QVariant ViewersModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_viewers.size())
        return {};
    const Viewer& v = m_viewers.at(index.row());
    switch (role) {
    case IdRole:
        return v.id;
    case NameRole:
        return v.name;
    case LabelRole:
        return labelOf(v, m_defaultLabel);
    case ColourRole:
        return v.colour;
    case RestrictedRole:
        return v.restricted;
    case ActiveRole:
        return v.id == m_activeId;
    case DefaultRole:
        return v.isDefault();
    }
    return {};
}

QHash<int, QByteArray> ViewersModel::roleNames() const
{
    return {{IdRole, "viewerId"},     {NameRole, "name"},     {LabelRole, "label"},      {ColourRole, "colour"},
            {RestrictedRole, "restricted"}, {ActiveRole, "active"}, {DefaultRole, "isDefault"}};
}

QCoro::Task<void> ViewersModel::switchToAsync(QString id)
{
    if (!m_session)
        co_return;
    auto switching = m_session->switchViewer(id);
    co_await std::move(switching);
}

QCoro::Task<void> ViewersModel::applyAsync(QString id, bool isNew, QVariantMap answer)
{
    if (!m_session || m_session->phase() != Session::Phase::Ready || answer.isEmpty())
        co_return;
    // Deletion wins over a name in the same answer; for a new viewer the flag is ignored.
    if (!isNew && answer.value(u"delete"_s).toBool()) {
        auto removing = removeAsync(id);
        co_await std::move(removing);
        co_return;
    }
    const QString name = answer.value(u"name"_s).toString().trimmed();
    const bool restricted = answer.value(u"restricted"_s).toBool();
    // A name of only blanks was trimmed to nothing above and changes nothing, for new and existing
    // viewers alike.
    if (name.isEmpty())
        co_return;
    ViewerRepository& repository = m_session->viewers();
    if (isNew) {
        auto adding = repository.add(name, restricted);
        co_await std::move(adding);
        co_return;
    }
    const auto existing = viewer(id);
    if (!existing)
        co_return;
    auto updating = repository.update(existing->copyWith(name, restricted));
    co_await std::move(updating);
}

QCoro::Task<void> ViewersModel::removeAsync(QString id)
{
    if (!m_session || id.isEmpty())
        co_return;
    // A copy of the pointer, so nothing after an await reads the model, which may be gone; being a
    // QPointer, it also shows whether the session survived the switch.
    QPointer<Session> session = m_session;
    if (session->viewers().activeId() == id) {
        auto switching = session->switchViewer(QString());
        co_await std::move(switching);
        if (!session)
            co_return;
    }
    auto removing = session->viewers().remove(id);
    co_await std::move(removing);
}

QVariantMap ViewersModel::dialogInputs(const QString& id, bool isNew) const
{
    if (isNew)
        return {{u"name"_s, QString()}, {u"restricted"_s, false}, {u"isDefault"_s, false}};
    // An id that is not in the list gets the default viewer's values.
    const Viewer v = viewer(id).value_or(Viewer::defaultViewer());
    return {{u"name"_s, labelOf(v, m_defaultLabel)}, {u"restricted"_s, v.restricted}, {u"isDefault"_s, v.isDefault()}};
}

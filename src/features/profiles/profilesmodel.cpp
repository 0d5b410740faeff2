/*
 * Presents the saved profiles as a flat list, held in a copy that only reloadAsync() replaces. The
 * connected mark is not stored with the rows: it is worked out from the session at each read, and
 * Session::changed merely tells views to read it again. Setting a session does not fill the list;
 * a reload has to follow. The model may be destroyed while a coroutine waits, so each one checks a
 * QPointer before touching it again.
 */
#include "features/profiles/profilesmodel.h"

#include "core/zone.h"
#include "data/models/serverurl.h"
#include "data/repo/profilerepository.h"

using namespace Qt::StringLiterals;

ProfilesModel::ProfilesModel(QObject* parent) : QAbstractListModel(parent) {}

void ProfilesModel::setSession(Session* session)
{
    if (m_session == session)
        return;
    // Cuts every connection from the old session, which would otherwise go on refreshing rows it
    // no longer describes.
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    if (m_session)
        connect(m_session, &Session::changed, this, [this] {
            // An empty list has no first or last row to name. Otherwise the whole range is
            // announced, as a switch changes both the row that loses the mark and the one that
            // gains it.
            if (!m_profiles.isEmpty())
                Q_EMIT dataChanged(index(0), index(int(m_profiles.size()) - 1), {ConnectedRole});
        });
    Q_EMIT sessionChanged();
}

int ProfilesModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has rows only under the invalid root index; a valid parent is an item and has no
    // children.
    return parent.isValid() ? 0 : int(m_profiles.size());
}

QVariant ProfilesModel::data(const QModelIndex& index, int role) const
{
    // Keeps a stale or foreign index from reaching at() with a row out of range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Profile& profile = m_profiles.at(index.row());
    switch (role) {
    case IdRole:
        return profile.id;
    case NameRole:
        return profile.name;
    case SubtitleRole:
        return subtitleOf(profile);
    case ConnectedRole:
        return isConnected(profile.id);
    }
    return {};
}

QHash<int, QByteArray> ProfilesModel::roleNames() const
{
    return {{IdRole, "profileId"}, {NameRole, "name"}, {SubtitleRole, "subtitle"}, {ConnectedRole, "connected"}};
}

bool ProfilesModel::isConnected(const QString& id) const
{
    return m_session && m_session->profile() && m_session->profile()->id == id;
}

QString ProfilesModel::subtitleOf(const Profile& profile)
{
    return ServerUrl::describe(profile.baseUrl) + u" · "_s + profile.username;
}

QCoro::Task<void> ProfilesModel::reloadAsync()
{
    QPointer self = this;
    QList<Profile> profiles;
    // Without a store (it failed to open) there is no list to read.
    if (m_session && m_session->store()) {
        auto reading = m_session->profiles().all();
        profiles = co_await std::move(reading);
    }
    // After the wait the model may be gone, so no member may be touched before this check.
    if (!self)
        co_return;
    // The reset encloses only the swap, with no wait inside, so views never see it half done. With
    // no session or store the list becomes empty and still counts as loaded.
    beginResetModel();
    m_profiles = std::move(profiles);
    endResetModel();
    if (!m_loaded) {
        m_loaded = true;
        Q_EMIT loadedChanged();
    }
}

// The id is taken by value because the coroutine keeps its own copy across waits, where a
// reference could outlive the caller's string.
QCoro::Task<void> ProfilesModel::switchToAsync(QString id)
{
    if (!m_session || isConnected(id))
        co_return;
    const auto it = std::find_if(m_profiles.cbegin(), m_profiles.cend(), [&](const Profile& p) { return p.id == id; });
    // An id that is not among the rows last read ends here, without switched().
    if (it == m_profiles.cend())
        co_return;
    QPointer self = this;
    auto using_ = m_session->use(*it);
    co_await std::move(using_);
    if (self)
        Q_EMIT switched();
}

QCoro::Task<void> ProfilesModel::removeAsync(QString id)
{
    if (!m_session)
        co_return;
    QPointer self = this;
    auto deleting = m_session->deleteProfile(id);
    co_await std::move(deleting);
    if (!self)
        co_return;
    // Awaited, so the task returned for a removal finishes only once the rows have been read
    // again.
    auto reloading = reloadAsync();
    co_await std::move(reloading);
}

/*
 * Answers what catalog lists have in common and leaves the rest to the subclass: data() checks the
 * index, resolves the favourite role itself and passes other roles to recordData(). A change in
 * the viewer's data leads to refreshUserData(), which announces the affected roles without a
 * reset.
 */
#include "recordlistmodel.h"

#include "data/repo/userdatarepository.h"

RecordListModel::RecordListModel(MediaKind kind, QObject* parent) : QAbstractListModel(parent), m_kind(kind)
{
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Without a repository this is false, not an invalid value.
    if (role == FavouriteRole)
        return m_userData && m_userData->isFavourite(m_kind, idAt(index.row()));
    return recordData(index.row(), role);
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    // "itemId", not "id": QML reserves the name id.
    return {{ItemIdRole, "itemId"},
            {NameRole, "name"},
            {ArtworkRole, "artwork"},
            {CategoryIdRole, "categoryId"},
            {FavouriteRole, "favourite"}};
}

void RecordListModel::setUserData(UserDataRepository* userData)
{
    if (m_userData == userData)
        return;
    disconnect(m_userDataChanges);
    m_userData = userData;
    if (userData)
        m_userDataChanges =
            connect(userData, &UserDataRepository::changed, this, &RecordListModel::refreshUserData);
    // Runs for null as well, so the previous viewer's favourites disappear from the tiles.
    refreshUserData();
}

void RecordListModel::refreshUserData()
{
    const int rows = rowCount();
    // An empty list has no last row to name in the signal.
    if (rows > 0)
        Q_EMIT dataChanged(index(0), index(rows - 1), userDataRoles());
}

int RecordListModel::rowOf(const QString& itemId) const
{
    // A linear scan that fetches an id per row, so its cost grows with the list.
    for (int row = 0, rows = rowCount(); row < rows; ++row) {
        if (idAt(row) == itemId)
            return row;
    }
    return -1;
}

QString RecordListModel::itemIdAt(int row) const
{
    return row >= 0 && row < rowCount() ? idAt(row) : QString();
}

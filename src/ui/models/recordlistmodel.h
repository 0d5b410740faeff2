#pragma once

#include "data/models/mediakind.h"
#include "data/repo/userdatarepository.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The rows of a big catalog list for QML: an index vector over a listing held once and shared, so
// a row never copies its record and a role is read straight from it. Which records show and in
// which order is computed in C++ (the screens' view-models); setting a new order resets the model.
// The favourite role (and what else depends on the viewer's data) follows the viewer's data.
// The typed subclasses hold the listing; this base holds what every catalog list shares.
class RecordListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // One set of roles for every catalog list; each list names the ones its records have.
    enum Role
    {
        ItemIdRole = Qt::UserRole + 1,
        NameRole,
        ArtworkRole,
        CategoryIdRole,
        FavouriteRole,
        NumberRole,
        HasArchiveRole,
        RatingRole,
        ProgressRole,
    };
    Q_ENUM(Role)

    MediaKind kind() const { return m_kind; }
    int count() const { return rowCount(); }

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Favourites (and film progress) come from this viewer's data, and its changes redraw them.
    // Null: nothing is a favourite. The repository may go away at any time.
    void setUserData(UserDataRepository* userData);
    UserDataRepository* userData() const { return m_userData; }

    // Redraws the roles that depend on the viewer's data, on every row.
    Q_INVOKABLE void refreshUserData();
    // The first row showing the record with this id, or -1.
    Q_INVOKABLE int rowOf(const QString& itemId) const;
    // The id of the record at a row; empty for a row out of range.
    Q_INVOKABLE QString itemIdAt(int row) const;

Q_SIGNALS:
    void countChanged();

protected:
    RecordListModel(MediaKind kind, QObject* parent);

    // The record's id at a valid row.
    virtual QString idAt(int row) const = 0;
    // A role other than the favourite one, at a valid row.
    virtual QVariant recordData(int row, int role) const = 0;
    // The roles whose values come from the viewer's data.
    virtual QList<int> userDataRoles() const { return {FavouriteRole}; }

    // Swaps what the model shows: `assign` replaces the subclass's list or rows inside one reset.
    template <typename Assign> void replace(Assign assign)
    {
        const int before = rowCount();
        beginResetModel();
        assign();
        endResetModel();
        if (rowCount() != before)
            Q_EMIT countChanged();
    }

private:
    MediaKind m_kind;
    QPointer<UserDataRepository> m_userData;
    QMetaObject::Connection m_userDataChanges;
};

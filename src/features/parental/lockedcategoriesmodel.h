#pragma once

#include "data/models/category.h"
#include "state/session.h"
#include "ui/qmltask.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The locked-categories list: the live, film and series categories of the playlist, each kind
// under its heading, ticked when the active viewer has it locked. A search keeps the categories
// whose name contains it; a kind with nothing left loses its heading too.
class LockedCategoriesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Session* session READ session WRITE setSession NOTIFY sessionChanged)
    // Until all three kinds have answered.
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)

public:
    enum Role { HeadingRole = Qt::UserRole + 1, TitleKeyRole, KindRole, CategoryIdRole, NameRole, LockedRole };

    explicit LockedCategoriesModel(QObject* parent = nullptr);

    Session* session() const { return m_session; }
    void setSession(Session* session);
    bool isLoading() const { return m_loading; }
    QString query() const { return m_query; }
    void setQuery(const QString& query);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Asks the catalog for the three kinds, one after the other; a failed kind is left empty.
    QCoro::Task<void> loadAsync();
    Q_INVOKABLE QCoro::QmlTask load() { return qmlTask(loadAsync()); }
    Q_INVOKABLE void setLocked(int row, bool locked);

Q_SIGNALS:
    void sessionChanged();
    void loadingChanged();
    void queryChanged();

private:
    struct Row
    {
        bool heading = false;
        MediaKind kind = MediaKind::live;
        QString categoryId;
        QString name;
    };
    void rebuild();
    bool isLocked(const Row& row) const;

    QPointer<Session> m_session;
    bool m_loading = false;
    QString m_query;
    std::array<QList<Category>, 3> m_categories;
    QList<Row> m_rows;
};

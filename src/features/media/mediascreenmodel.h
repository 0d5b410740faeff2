#pragma once

#include "data/models/catalogfilter.h"
#include "data/models/category.h"
#include "data/models/mediakind.h"
#include "data/models/mediasnapshot.h"
#include "data/models/titletags.h"
#include "features/filter/filtersheetmodel.h"
#include "features/media/mediaitems.h"
#include "state/loadable.h"
#include "state/session.h"
#include "ui/models/recordlistmodel.h"
// QQmlComponent first: the navigator keeps pointers to components.
#include <QQmlComponent>
#include "ui/navigator.h"
#include "ui/qmltask.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class CatalogRepository;

// The state of the Movies or Series section: the categories and items of the session's playlist,
// the selected category, the typed query and the filter, and the visible items as a list model over
// the shared listing. Opens an item's detail page, toggles favourites, opens the filter. The typed
// part (which listing, which list model, which detail page) lives in MoviesScreenModel and
// SeriesScreenModel.
class MediaScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("MoviesScreenModel or SeriesScreenModel")
    Q_PROPERTY(Session* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(RecordListModel* items READ items CONSTANT)
    Q_PROPERTY(LoadableBase* itemLoad READ itemLoad NOTIFY sessionChanged)
    // The catalog's CatalogLoadProgress while a listing loads, or null.
    Q_PROPERTY(QVariant progress READ progress NOTIFY progressChanged)
    // { id, name, nameKey, icon } per entry: the two special ones (nameKey set), then the provider's.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY selectionChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY selectionChanged)
    // The typed query is not empty (spaces count): the category pane is off while it is.
    Q_PROPERTY(bool searching READ searching NOTIFY selectionChanged)
    Q_PROPERTY(int filterCount READ filterCount NOTIFY selectionChanged)
    Q_PROPERTY(Empty empty READ empty NOTIFY rowsChanged)

public:
    // What the grid shows when no item is visible.
    enum class Empty { None, NoResults, NoFavourites, NoItems };
    Q_ENUM(Empty)

    ~MediaScreenModel() override;

    Session* session() const { return m_session; }
    // The first ready session given starts the loads; the model stays with it.
    void setSession(Session* session);
    RecordListModel* items() const { return m_items; }
    virtual LoadableBase* itemLoad() const = 0;
    QVariant progress() const;
    QVariantList categories() const { return m_categoryEntries; }
    QString category() const { return m_selection.category; }
    void setCategory(const QString& id);
    QString query() const { return m_selection.query; }
    void setQuery(const QString& query);
    bool searching() const { return !m_selection.query.isEmpty(); }
    const CatalogFilter& filter() const { return m_selection.filter; }
    void setFilter(const CatalogFilter& filter);
    int filterCount() const { return m_selection.filter.activeCount(); }
    Empty empty() const;
    MediaKind kind() const { return m_kind; }
    // Whether the filter's facts of the loaded listing are all worked out (they are, in slices on the
    // event loop, from the moment a listing arrives).
    virtual bool factsReady() const = 0;

    Q_INVOKABLE void toggleFavourite(int row);
    // Pushes the item's detail page and completes when it closes.
    Q_INVOKABLE QCoro::QmlTask open(int row) { return qmlTask(openAsync(row)); }
    // Filter sheet with the current filter, the languages of the loaded names, rating, year and 4K.
    Q_INVOKABLE FilterSheetModel* openFilter();
    Q_INVOKABLE void applyFilter(FilterSheetModel* sheet);
    // A closed sheet's model goes.
    Q_INVOKABLE void release(QObject* sheet);
    Q_INVOKABLE QCoro::QmlTask refresh() { return qmlTask(loadAsync(true)); }

    QCoro::Task<void> openAsync(int row);
    // Categories and items together; completes when both have finished.
    QCoro::Task<void> loadAsync(bool forceRefresh);

Q_SIGNALS:
    void sessionChanged();
    void progressChanged();
    void categoriesChanged();
    void selectionChanged();
    void rowsChanged();

protected:
    MediaScreenModel(MediaKind kind, RecordListModel* items, QObject* parent);

    // Makes the item loadable over the repository (it may go away at any time).
    virtual void startItems(QPointer<CatalogRepository> repository) = 0;
    virtual QCoro::Task<void> loadItems(bool forceRefresh) = 0;
    // Takes the loadable's listing when it is new; true when it was.
    virtual bool takeListing() = 0;
    virtual bool hasListing() const = 0;
    virtual RecordRows visible(const MediaSelection& selection) = 0;
    // Shows these rows over the current listing; false when they are the rows already shown.
    virtual bool showRows(RecordRows rows) = 0;
    virtual QList<LanguageTagCount> languages() = 0;
    // Works out the filter's facts of the next `budget` items of the listing; true when all have them.
    virtual bool workOutFacts(int budget) = 0;
    virtual std::optional<MediaSnapshot> snapshotAt(int row) const = 0;
    // The detail page and its inputs for the item at a row; nothing out of range.
    virtual std::optional<std::pair<Navigator::Page, QVariantMap>> detailOf(int row) const = 0;

    // The derived class's items changed: rebuild the visible rows.
    void listingChanged();

private:
    void start();
    void rebuild();
    void rebuildCategories();
    void workOutSomeFacts();

    MediaKind m_kind;
    QPointer<Session> m_session;
    RecordListModel* m_items;
    Loadable<QList<Category>>* m_categoryLoad = nullptr;
    MediaSelection m_selection;
    QVariantList m_categoryEntries;
    QPointer<UserDataRepository> m_userData;
    QMetaObject::Connection m_userDataChanges;
    QTimer m_factsTimer;
};

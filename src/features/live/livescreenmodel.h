#pragma once

#include "data/models/catalogfilter.h"
#include "data/models/category.h"
#include "data/repo/cataloglistings.h"
#include "features/epg/epgcontroller.h"
#include "features/filter/filtersheetmodel.h"
#include "features/epg/guidesheetmodel.h"
#include "features/live/livechannels.h"
#include "state/loadable.h"
#include "state/session.h"
#include "ui/models/channellistmodel.h"
#include "ui/qmltask.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The Live TV section: loads the live categories and channels of the session's playlist, keeps the
// selected category, the typed query and the filter, and shows the visible channels through a list
// model over the shared listing. Plays a channel with the visible list to zap through, toggles
// favourites, opens a channel's guide and the filter. Owns its guide controller.
class LiveScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Session* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(ChannelListModel* channels READ channels CONSTANT)
    Q_PROPERTY(EpgController* guides READ guides CONSTANT)
    Q_PROPERTY(LoadableBase* channelLoad READ channelLoad NOTIFY sessionChanged)
    // The catalog's CatalogLoadProgress while a listing loads, or null.
    Q_PROPERTY(QVariant progress READ progress NOTIFY progressChanged)
    // { id, name, nameKey, icon } per entry: the three special ones (nameKey set), then the provider's.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY selectionChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY selectionChanged)
    Q_PROPERTY(int filterCount READ filterCount NOTIFY selectionChanged)
    Q_PROPERTY(Empty empty READ empty NOTIFY rowsChanged)
    // The list shows the channels the last visit kept while the listing itself is still read.
    Q_PROPERTY(bool previewing READ previewing NOTIFY rowsChanged)

public:
    // What the list shows when no channel is visible.
    enum class Empty { None, NoResults, NoFavourites, NoChannels };
    Q_ENUM(Empty)

    explicit LiveScreenModel(QObject* parent = nullptr);
    ~LiveScreenModel() override;

    Session* session() const { return m_session; }
    // The first ready session given starts the loads; the model stays with it.
    void setSession(Session* session);
    ChannelListModel* channels() const { return m_channels; }
    EpgController* guides() const { return m_guides; }
    LoadableBase* channelLoad() const { return m_channelLoad; }
    QVariant progress() const;
    QVariantList categories() const { return m_categoryEntries; }
    QString category() const { return m_selection.category; }
    void setCategory(const QString& id);
    QString query() const { return m_selection.query; }
    void setQuery(const QString& query);
    const CatalogFilter& filter() const { return m_selection.filter; }
    void setFilter(const CatalogFilter& filter);
    int filterCount() const { return m_selection.filter.activeCount(); }
    Empty empty() const;
    bool previewing() const { return m_previewing; }

    // Queues a guide request for the channel of a drawn row.
    Q_INVOKABLE void requestGuide(int row);
    Q_INVOKABLE void toggleFavourite(int row);
    Q_INVOKABLE QCoro::QmlTask play(int row) { return qmlTask(playAsync(row)); }
    // A sheet model for the channel's full guide, loading; it belongs to this model until closed.
    Q_INVOKABLE GuideSheetModel* openGuide(int row);
    Q_INVOKABLE QCoro::QmlTask playCatchup(GuideSheetModel* sheet, int row) { return qmlTask(playCatchupAsync(sheet, row)); }
    // Plays the sheet's channel live, with no channel list to zap through.
    Q_INVOKABLE QCoro::QmlTask watchLive(GuideSheetModel* sheet) { return qmlTask(watchLiveAsync(sheet)); }
    // Filter sheet with the current filter, the languages of the listing, quality and catch-up.
    Q_INVOKABLE FilterSheetModel* openFilter();
    Q_INVOKABLE void applyFilter(FilterSheetModel* sheet);
    // A closed sheet's model goes.
    Q_INVOKABLE void release(QObject* sheet);
    Q_INVOKABLE QCoro::QmlTask refresh() { return qmlTask(refreshAsync()); }

    QCoro::Task<void> playAsync(int row);
    QCoro::Task<void> playCatchupAsync(GuideSheetModel* sheet, int row);
    QCoro::Task<void> watchLiveAsync(GuideSheetModel* sheet);
    QCoro::Task<void> refreshAsync();
    // Both first loads, for tests that wait for them.
    QCoro::Task<void> loadAsync(bool forceRefresh);

Q_SIGNALS:
    void sessionChanged();
    void progressChanged();
    void categoriesChanged();
    void selectionChanged();
    void rowsChanged();

private:
    void start();
    void rebuild();
    void rebuildCategories();
    void listingLoaded();
    QCoro::Task<void> readHead();
    void showHead();
    void remember(const Channel& channel);
    QCoro::Task<void> openPlayer(QVariantMap inputs);

    QPointer<Session> m_session;
    ChannelListModel* m_channels;
    EpgController* m_guides = nullptr;
    Loadable<QList<Category>>* m_categoryLoad = nullptr;
    Loadable<SharedList<Channel>>* m_channelLoad = nullptr;
    LiveChannels m_live;
    LiveSelection m_selection;
    QVariantList m_categoryEntries;
    QTimer m_factsTimer;
    // The first channels of the whole list as the last visit kept them, and whether they are shown.
    std::optional<QList<Channel>> m_head;
    bool m_previewing = false;
    QMetaObject::Connection m_userDataChanges;
};

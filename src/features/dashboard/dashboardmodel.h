#pragma once

#include "data/models/mediasnapshot.h"
#include "data/models/resumepoint.h"
#include "state/session.h"
#include "ui/qmltask.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

class UserDataRepository;

// The Home section: the hero for carrying on with the latest resume point and the rows of saved
// items, all from the viewer's snapshots and resume points (never the catalog), rebuilt whenever
// the viewer's data changes. Opening a card or the hero goes through SnapshotOpener.
class DashboardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Session* session READ session WRITE setSession NOTIFY sessionChanged)
    // The search launcher's text key: films and series are searchable only on playlists that have them.
    Q_PROPERTY(QString searchKey READ searchKey NOTIFY changed)
    // Nothing saved at all: no hero and no row.
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    // { title, subtitle, poster, fraction, canResume }, or null without a resumable point.
    Q_PROPERTY(QVariant hero READ hero NOTIFY changed)
    // Rows with cards only, in page order: { name, titleKeys, channelStyle, cards }; a card is
    // { title, poster, live, progress } with progress -1 when it has none.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    enum class RowName
    {
        ContinueWatching,
        FavouriteChannels,
        RecentChannels,
        FavouriteMovies,
        FavouriteSeries
    };

    struct Hero
    {
        ResumePoint point;
        std::optional<MediaSnapshot> snapshot;
        QString title;
    };
    struct Row
    {
        RowName name;
        QStringList titleKeys;
        bool channelStyle = false;
        QList<MediaSnapshot> snapshots;
        // Per snapshot; none where it shows no progress.
        QList<std::optional<double>> progress;
    };

    explicit DashboardModel(QObject* parent = nullptr);
    ~DashboardModel() override;

    Session* session() const { return m_session; }
    void setSession(Session* session);

    QString searchKey() const;
    bool empty() const { return !m_hero && m_rows.empty(); }
    QVariant hero() const;
    QVariantList rows() const;

    const std::optional<Hero>& heroData() const { return m_hero; }
    const std::vector<Row>& rowData() const { return m_rows; }
    // The row of that name, or null when it is not shown.
    const Row* row(RowName name) const;

    // The hero's Resume: from the stored point; nothing without a snapshot.
    Q_INVOKABLE QCoro::QmlTask resume() { return qmlTask(resumeAsync()); }
    // A card: plays it, letting the player apply any stored point itself.
    Q_INVOKABLE QCoro::QmlTask open(int row, int card) { return qmlTask(openAsync(row, card)); }

    QCoro::Task<void> resumeAsync();
    QCoro::Task<void> openAsync(int row, int card);

Q_SIGNALS:
    void sessionChanged();
    void changed();

private:
    void follow();
    void rebuild();

    QPointer<Session> m_session;
    QPointer<UserDataRepository> m_data;
    QMetaObject::Connection m_dataChanges;
    std::optional<Hero> m_hero;
    std::vector<Row> m_rows;
};

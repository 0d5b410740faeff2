#pragma once

#include "data/models/mediakind.h"
#include "data/models/mediasnapshot.h"
#include "data/models/resumepoint.h"
#include "state/loadable.h"
#include "state/session.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Playable;
class UserDataRepository;

// What the film and the series page share: the session, the details' loading and failure, the
// header's texts and images, the fact chips, the credits and the favourite. A subclass makes the
// loadable and fills the values on every rebuild (details arrived, the viewer's data changed).
class DetailPageModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(Session* session READ session WRITE setSession NOTIFY sessionChanged)
    // Fetching for the first time: no details yet and no failure.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The Failure of a fetch that left no details to show, or null.
    Q_PROPERTY(QVariant failure READ failure NOTIFY changed)
    Q_PROPERTY(bool hasDetails READ hasDetails NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString poster READ poster NOTIFY changed)
    Q_PROPERTY(QString backdrop READ backdrop NOTIFY changed)
    Q_PROPERTY(QString plot READ plot NOTIFY changed)
    // { text } for a fact as it reads, or { key, count } for a counted one the page words itself.
    Q_PROPERTY(QVariantList facts READ facts NOTIFY changed)
    // { key, names }: the label's text key and the names joined with ", ".
    Q_PROPERTY(QVariantList credits READ credits NOTIFY changed)
    Q_PROPERTY(bool favourite READ favourite NOTIFY changed)
    // Resume progress on the poster, 0..1; -1 for none.
    Q_PROPERTY(double progress READ progress NOTIFY changed)

public:
    explicit DetailPageModel(QObject* parent = nullptr);
    ~DetailPageModel() override;

    Session* session() const { return m_session; }
    // The first session given starts the fetch once the record is known too.
    void setSession(Session* session);

    bool loading() const;
    QVariant failure() const;
    bool hasDetails() const { return m_load && m_load->hasValue(); }
    QString title() const { return m_title; }
    QString poster() const { return m_poster; }
    QString backdrop() const { return m_backdrop; }
    QString plot() const { return m_plot; }
    QVariantList facts() const { return m_facts; }
    QVariantList credits() const { return m_credits; }
    bool favourite() const { return m_favourite; }
    double progress() const { return m_progress; }

    // Fetches again with force-refresh.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void toggleFavourite();

Q_SIGNALS:
    void sessionChanged();
    void changed();

protected:
    // Ready to fetch: a ready session with its catalog and the record the page was opened with.
    bool canStart() const;
    // Called once both session and record are known; makes the loadable with makeLoad().
    void start();
    virtual LoadableBase* makeLoad() = 0;
    virtual bool hasRecord() const = 0;
    // Fills the values from the details or the record, then the page's own.
    virtual void fill() = 0;
    // The item's favourite identity and its snapshot for the Home section.
    virtual MediaSnapshot snapshot() const = 0;

    // Recomputes everything and notifies.
    void rebuild();
    UserDataRepository* userData() const;
    std::optional<ResumePoint> pointFor(const QString& key) const;
    void addFact(const std::optional<QString>& text);
    void addCountFact(const QString& key, qsizetype count);
    void addCredits(const std::optional<QString>& director, const QStringList& cast);
    // Pushes the player page for the item.
    QCoro::Task<void> openPlayer(Playable playable);

    QString m_title;
    QString m_poster;
    QString m_backdrop;
    QString m_plot;
    QVariantList m_facts;
    QVariantList m_credits;
    bool m_favourite = false;
    double m_progress = -1;

private:
    void followUserData();

    QPointer<Session> m_session;
    LoadableBase* m_load = nullptr;
    QPointer<UserDataRepository> m_userData;
    QMetaObject::Connection m_userDataChanges;
};

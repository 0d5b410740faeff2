#pragma once

#include "core/failure.h"
#include "data/accountinfo.h"
#include "data/models/profile.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "state/session.h"
#include "ui/qmltask.h"

// The playlist form's state and decisions: the kind, the four fields and their checks, pasting an
// API link, building the playlist, and connecting (a throw-away sign-in, save, Session.use). Field
// messages are text keys, so the screen shows them in the interface language.
class PlaylistFormModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Session* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool firstRun MEMBER m_firstRun NOTIFY changed)
    Q_PROPERTY(bool editing READ isEditing NOTIFY changed)
    Q_PROPERTY(bool m3u READ isM3u WRITE setM3u NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString server READ server WRITE setServer NOTIFY changed)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString guide READ guide WRITE setGuide NOTIFY changed)
    Q_PROPERTY(bool passwordHidden MEMBER m_passwordHidden NOTIFY changed)
    Q_PROPERTY(bool busy READ isBusy NOTIFY changed)
    Q_PROPERTY(QString serverError READ serverError NOTIFY changed)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY changed)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
    Q_PROPERTY(QString guideError READ guideError NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    Q_PROPERTY(QString accountSummary READ accountSummary NOTIFY changed)

public:
    explicit PlaylistFormModel(QObject* parent = nullptr);

    Session* session() const { return m_session; }
    void setSession(Session* session);
    // Fills the fields from a playlist to edit.
    void edit(const Profile& profile);
    Q_INVOKABLE void editProfile(const QString& id);

    void setFirstRun(bool firstRun)
    {
        m_firstRun = firstRun;
        Q_EMIT changed();
    }
    bool isEditing() const { return m_edited.has_value(); }
    bool isM3u() const { return m_kind == PlaylistKind::m3u; }
    void setM3u(bool m3u);
    QString name() const { return m_name; }
    void setName(const QString& text);
    QString server() const { return m_server; }
    // Also moves the credentials of a pasted API link into empty username and password fields.
    void setServer(const QString& text);
    QString username() const { return m_username; }
    void setUsername(const QString& text);
    QString password() const { return m_password; }
    void setPassword(const QString& text);
    // An M3U playlist's own guide address, besides those its header names; optional.
    QString guide() const { return m_guide; }
    void setGuide(const QString& text);
    bool isBusy() const { return m_busy; }
    // Text keys, empty when the field passes or has not been touched.
    QString serverError() const;
    QString usernameError() const;
    QString passwordError() const;
    QString guideError() const;
    QString failureText() const { return m_failure ? m_failure->message() : QString(); }
    QString accountSummary() const;
    const std::optional<Failure>& failure() const { return m_failure; }

    // The playlist the fields describe, or none when the address cannot be read.
    std::optional<Profile> buildProfile() const;
    QCoro::Task<void> submitAsync();
    Q_INVOKABLE QCoro::QmlTask submit() { return qmlTask(submitAsync()); }

    static std::optional<QUrl> playlistLink(const QString& text);
    static QString summarize(const AccountInfo& account, const QDateTime& now);

Q_SIGNALS:
    void sessionChanged();
    void changed();
    // The form is done and the screen should close (not in the first-run form).
    void closeRequested();

private:
    QString errorFor(const QString& field) const;

    QPointer<Session> m_session;
    std::optional<Profile> m_edited;
    PlaylistKind m_kind = PlaylistKind::xtream;
    QString m_name, m_server, m_username, m_password, m_guide;
    bool m_firstRun = false;
    bool m_passwordHidden = true;
    bool m_busy = false;
    bool m_submitted = false;
    QSet<QString> m_touched;
    std::optional<Failure> m_failure;
    std::optional<AccountInfo> m_account;
};

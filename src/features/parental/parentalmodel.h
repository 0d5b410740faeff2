#pragma once

#include "state/session.h"
#include "ui/dialogrequest.h"
#include "ui/qmltask.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The parental controls screen: set, change or remove the PIN (each asking for the current PIN
// first when there is one), the two switches and the active viewer's count of locked
// categories. Follows the session.
class ParentalModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Session* session READ session WRITE setSession NOTIFY sessionChanged)
    // The screen's PinDialog and NewPinDialog.
    Q_PROPERTY(DialogRequest* pinDialog MEMBER m_pinDialog NOTIFY dialogsChanged)
    Q_PROPERTY(DialogRequest* newPinDialog MEMBER m_newPinDialog NOTIFY dialogsChanged)
    Q_PROPERTY(bool hasPin READ hasPin NOTIFY changed)
    Q_PROPERTY(bool lockFlagged READ lockFlagged NOTIFY changed)
    Q_PROPERTY(bool lockSettings READ lockSettings NOTIFY changed)
    Q_PROPERTY(int lockedCount READ lockedCount NOTIFY changed)

public:
    explicit ParentalModel(QObject* parent = nullptr);

    Session* session() const { return m_session; }
    void setSession(Session* session);
    bool hasPin() const;
    bool lockFlagged() const;
    bool lockSettings() const;
    int lockedCount() const;

    // Set a PIN, or change it after the current one was entered.
    QCoro::Task<void> setPinAsync();
    // After the current PIN: no PIN, both switches off, and the active viewer's locks cleared.
    QCoro::Task<void> removePinAsync();
    // Both need a PIN; without one nothing changes.
    QCoro::Task<void> setLockFlaggedAsync(bool on);
    QCoro::Task<void> setLockSettingsAsync(bool on);

    Q_INVOKABLE QCoro::QmlTask setPin() { return qmlTask(setPinAsync()); }
    Q_INVOKABLE QCoro::QmlTask removePin() { return qmlTask(removePinAsync()); }
    Q_INVOKABLE QCoro::QmlTask setLockFlagged(bool on) { return qmlTask(setLockFlaggedAsync(on)); }
    Q_INVOKABLE QCoro::QmlTask setLockSettings(bool on) { return qmlTask(setLockSettingsAsync(on)); }

Q_SIGNALS:
    void sessionChanged();
    void dialogsChanged();
    void changed();

private:
    QCoro::Task<void> store(ParentalControls parental);

    QPointer<Session> m_session;
    QPointer<DialogRequest> m_pinDialog;
    QPointer<DialogRequest> m_newPinDialog;
};

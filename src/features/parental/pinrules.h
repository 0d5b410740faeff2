#pragma once

#include "state/session.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The PIN dialogs' checks: whether a typed PIN is the stored one, and why a new PIN is refused
// (a text key, empty when it is fine).
class PinRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Session* session MEMBER m_session NOTIFY sessionChanged)

public:
    using QObject::QObject;

    // False without a session or a stored PIN.
    Q_INVOKABLE bool matches(const QString& pin) const;
    Q_INVOKABLE static QString newPinError(const QString& pin, const QString& repeat);

Q_SIGNALS:
    void sessionChanged();

private:
    QPointer<Session> m_session;
};

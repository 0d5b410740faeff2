#pragma once

#include "state/session.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The interface-language picker's state: the chosen language (none means the system's), the 40
// languages in table order, and the choice saved through the session.
class InterfaceLanguagePicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Session* session READ session WRITE setSession NOTIFY changed)
    // The stored code when it is one of ours, else empty ("Match system").
    Q_PROPERTY(QString chosenCode READ chosenCode NOTIFY changed)
    Q_PROPERTY(QString chosenName READ chosenName NOTIFY changed)
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)

public:
    explicit InterfaceLanguagePicker(QObject* parent = nullptr);

    Session* session() const { return m_session; }
    void setSession(Session* session);
    QString chosenCode() const;
    QString chosenName() const;
    QVariantList languages() const;

    // An empty code clears the choice, so the system's language applies.
    Q_INVOKABLE void choose(const QString& code);

Q_SIGNALS:
    void changed();

private:
    QPointer<Session> m_session;
};

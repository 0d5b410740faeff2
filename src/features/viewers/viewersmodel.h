#pragma once

#include "data/models/viewer.h"
#include "state/session.h"
#include "ui/qmltask.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The viewers of the device for the switcher, the viewers screen and the avatar of the active
// one. Follows the session; switching goes through the session, adding, editing and removing
// through the viewer repository.
class ViewersModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Session* session READ session WRITE setSession NOTIFY sessionChanged)
    // The label of a viewer without a name ("Me" in the interface language).
    Q_PROPERTY(QString defaultLabel READ defaultLabel WRITE setDefaultLabel NOTIFY changed)
    // Fewer than the maximum: "Add a viewer" is offered.
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
    Q_PROPERTY(QString activeLabel READ activeLabel NOTIFY changed)
    // The active viewer's stored name, unchanged (empty for the default viewer).
    Q_PROPERTY(QString activeName READ activeName NOTIFY changed)
    Q_PROPERTY(int activeColour READ activeColour NOTIFY changed)

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, LabelRole, ColourRole, RestrictedRole, ActiveRole, DefaultRole };

    explicit ViewersModel(QObject* parent = nullptr);

    Session* session() const { return m_session; }
    void setSession(Session* session);
    QString defaultLabel() const { return m_defaultLabel; }
    void setDefaultLabel(const QString& label);

    // The viewer's name, or the default label when the name is empty.
    static QString labelOf(const Viewer& viewer, const QString& defaultLabel);

    const QList<Viewer>& viewers() const { return m_viewers; }
    bool canAdd() const;
    QString activeLabel() const;
    QString activeName() const;
    int activeColour() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QCoro::Task<void> switchToAsync(QString id);
    // The viewer dialog's answer for a viewer (an empty id with isNew for a new one): a map with
    // "delete", or with "name" and "restricted"; nothing for a cancelled dialog.
    QCoro::Task<void> applyAsync(QString id, bool isNew, QVariantMap answer);
    // Removing the active viewer first switches to the default one, so the session lets go of
    // the removed viewer's data and its unlocked PIN.
    QCoro::Task<void> removeAsync(QString id);

    Q_INVOKABLE QCoro::QmlTask switchTo(const QString& id) { return qmlTask(switchToAsync(id)); }
    Q_INVOKABLE QCoro::QmlTask apply(const QString& id, bool isNew, const QVariant& answer)
    {
        return qmlTask(applyAsync(id, isNew, answer.toMap()));
    }
    // What the viewer dialog starts with: { name, restricted, isDefault } for an id.
    Q_INVOKABLE QVariantMap dialogInputs(const QString& id, bool isNew) const;

Q_SIGNALS:
    void sessionChanged();
    void changed();

private:
    void follow();
    std::optional<Viewer> viewer(const QString& id) const;

    QPointer<Session> m_session;
    QString m_defaultLabel;
    QList<Viewer> m_viewers;
    QString m_activeId;
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Failure;
class QJSEngine;
class UiTexts;

// The short messages of the whole window: anything may post one, the root's one snack bar shows it
// briefly at the bottom, above every page. One per QML engine. Event-loop thread only.
class ShortMessages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString last READ last NOTIFY posted)

public:
    static ShortMessages* create(QQmlEngine* engine, QJSEngine*);
    // The messages of the engine that made the object, or null outside QML.
    static ShortMessages* of(const QObject* object);

    // The latest message posted, shown or not.
    QString last() const { return m_last; }

    Q_INVOKABLE void show(const QString& text);
    // The text of the key in the interface language.
    void showKey(const QString& key);
    // What the failure says to the user (its sentence, not its title).
    void showFailure(const Failure& failure);

Q_SIGNALS:
    void posted(const QString& text);

private:
    explicit ShortMessages(QQmlEngine* engine);
    UiTexts* texts() const;

    QPointer<QQmlEngine> m_engine;
    QString m_last;
};

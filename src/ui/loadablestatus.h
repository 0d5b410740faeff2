#pragma once

#include "state/loadable.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqml.h>

// The loadable as a QML type, so LoadableView can take it as a property.
struct LoadableForeign
{
    Q_GADGET
    QML_FOREIGN(LoadableBase)
    QML_NAMED_ELEMENT(Loadable)
    QML_UNCREATABLE("Screens make their loadables in C++")
};

// What LoadableView shows for a loadable: the progress view (with a caption that follows the
// catalog's load progress), the content, an empty progress view before the first load, or the
// failure. The caption comes as a text key with its values, so QML looks it up in the interface
// language; an empty key means the screen's own waiting text.
class LoadableStatus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LoadableBase* loadable READ loadable WRITE setLoadable NOTIFY loadableChanged)
    // A CatalogLoadProgress, or null.
    Q_PROPERTY(QVariant progress READ progress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(Mode mode READ mode NOTIFY changed)
    Q_PROPERTY(QString captionKey READ captionKey NOTIFY changed)
    Q_PROPERTY(QVariantMap captionValues READ captionValues NOTIFY changed)
    // 0..1, or -1 when the ring turns without end.
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)

public:
    enum class Mode { Waiting, Content, Idle, Failed };
    Q_ENUM(Mode)

    explicit LoadableStatus(QObject* parent = nullptr);

    LoadableBase* loadable() const { return m_loadable; }
    void setLoadable(LoadableBase* loadable);
    QVariant progress() const { return m_progress; }
    void setProgress(const QVariant& progress);

    Mode mode() const;
    QString captionKey() const;
    QVariantMap captionValues() const;
    double fraction() const;

Q_SIGNALS:
    void loadableChanged();
    void changed();

private:
    QPointer<LoadableBase> m_loadable;
    QVariant m_progress;
};

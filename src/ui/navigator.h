#pragma once

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <vector>

class QJSEngine;
class QQmlComponent;
class QQmlEngine;

// One open page of the navigator: finished() carries its result to whoever awaits it.
class OpenPage : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void finished(const QVariant& result);
};

// The pages pushed above the root's first screen, by kind. The root registers one component per
// kind and draws the stack; callers open a page with its required inputs and await its closing.
// One per QML engine. Event-loop thread only.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)

public:
    enum class Page {
        Player,
        MovieDetail,
        SeriesDetail,
        Search,
        Viewers,
        Playlists,
        PlaylistForm,
        Parental,
        LockedCategories,
        Diagnostics,
        Licences,
    };
    Q_ENUM(Page)

    ~Navigator() override;

    static Navigator* create(QQmlEngine* engine, QJSEngine*);
    // The navigator of the engine that made the object, or null outside QML.
    static Navigator* of(const QObject* object);

    int depth() const { return int(m_open.size()); }

    // Pushes the page registered for the kind, built with the inputs as its initial properties, and
    // completes once it has closed: with the value given to close(), or invalid when it went by
    // back() or closeAll(), or went with the navigator. Completes at once (invalid) when no page is
    // registered for the kind.
    QCoro::Task<QVariant> show(Page page, QVariantMap inputs);
    Q_INVOKABLE QCoro::QmlTask open(Navigator::Page page, const QVariantMap& inputs = {});

    // Closes the top page with a result; nothing when no page is open.
    Q_INVOKABLE void close(const QVariant& result = {});
    // Closes the top page; false when none was open (the first screen handles its own back).
    Q_INVOKABLE bool back();
    Q_INVOKABLE void closeAll();

    Q_INVOKABLE void registerPage(Navigator::Page page, QQmlComponent* component);
    bool hasPage(Page page) const { return m_pages.value(page) != nullptr; }

Q_SIGNALS:
    void depthChanged();
    // For the root's stack view: push the component with these initial properties.
    void pushRequested(QQmlComponent* component, const QVariantMap& inputs);
    // For the root's stack view: remove the top page.
    void popRequested();

private:
    explicit Navigator(QObject* parent);
    void finishTop(const QVariant& result);

    QHash<Page, QPointer<QQmlComponent>> m_pages;
    std::vector<QPointer<OpenPage>> m_open;
};

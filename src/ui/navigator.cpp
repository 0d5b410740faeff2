#include "ui/navigator.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QQmlComponent>
#include <QQmlEngine>

namespace {

constexpr const char* navigatorProperty = "_ondrilNavigator";

} // namespace

Navigator::Navigator(QObject* parent) : QObject(parent) {}

Navigator::~Navigator()
{
    // Whoever awaits a page still open hears it closed empty, from the event loop: not from inside
    // this destructor, where the awaiting code would run while the screens go away.
    for (const QPointer<OpenPage>& page : m_open) {
        if (!page)
            continue;
        OpenPage* open = page.data();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [open] {
            Q_EMIT open->finished(QVariant());
            open->deleteLater();
        }, Qt::QueuedConnection);
    }
}

Navigator* Navigator::create(QQmlEngine* engine, QJSEngine*)
{
    if (auto* known = qobject_cast<Navigator*>(engine->property(navigatorProperty).value<QObject*>()))
        return known;
    auto* navigator = new Navigator(nullptr);
    // The engine owns its singletons and deletes this one with itself.
    engine->setProperty(navigatorProperty, QVariant::fromValue<QObject*>(navigator));
    return navigator;
}

Navigator* Navigator::of(const QObject* object)
{
    QQmlEngine* engine = object ? qmlEngine(object) : nullptr;
    if (!engine)
        return nullptr;
    static const int typeId = qmlTypeId("Ondril.Ui", 1, 0, "Navigator");
    return engine->singletonInstance<Navigator*>(typeId);
}

QCoro::Task<QVariant> Navigator::show(Page page, QVariantMap inputs)
{
    QQmlComponent* component = m_pages.value(page);
    if (!component)
        co_return QVariant();
    // Not a child of the navigator: a page still open when the navigator goes is answered after it.
    auto* open = new OpenPage();
    m_open.push_back(open);
    Q_EMIT depthChanged();
    Q_EMIT pushRequested(component, inputs);
    const QVariant result = co_await qCoro(open, &OpenPage::finished);
    co_return result;
}

QCoro::QmlTask Navigator::open(Page page, const QVariantMap& inputs)
{
    return show(page, inputs);
}

void Navigator::close(const QVariant& result)
{
    if (!m_open.empty())
        finishTop(result);
}

bool Navigator::back()
{
    if (m_open.empty())
        return false;
    finishTop(QVariant());
    return true;
}

void Navigator::closeAll()
{
    while (!m_open.empty())
        finishTop(QVariant());
}

void Navigator::registerPage(Page page, QQmlComponent* component)
{
    m_pages.insert(page, component);
}

void Navigator::finishTop(const QVariant& result)
{
    QPointer<OpenPage> top = m_open.back();
    m_open.pop_back();
    Q_EMIT popRequested();
    Q_EMIT depthChanged();
    if (top) {
        Q_EMIT top->finished(result);
        top->deleteLater();
    }
}

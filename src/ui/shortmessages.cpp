/*
 * Funnels messages into show(), which stores the text and signals it; showKey() and showFailure()
 * first turn their argument into text through the engine's UiTexts. create() records the instance
 * as a property of the engine, so a repeated call returns the same object.
 */
#include "ui/shortmessages.h"

#include "core/failure.h"
#include "ui/uitexts.h"

#include <QQmlEngine>

namespace {

constexpr const char* messagesProperty = "_ondrilShortMessages";

} // namespace

ShortMessages::ShortMessages(QQmlEngine* engine) : QObject(nullptr), m_engine(engine) {}

ShortMessages* ShortMessages::create(QQmlEngine* engine, QJSEngine*)
{
    if (auto* known = qobject_cast<ShortMessages*>(engine->property(messagesProperty).value<QObject*>()))
        return known;
    auto* messages = new ShortMessages(engine);
    // The engine owns its singletons and deletes this one with itself.
    engine->setProperty(messagesProperty, QVariant::fromValue<QObject*>(messages));
    return messages;
}

ShortMessages* ShortMessages::of(const QObject* object)
{
    QQmlEngine* engine = object ? qmlEngine(object) : nullptr;
    if (!engine)
        return nullptr;
    // The type id is looked up once and reused for later calls.
    static const int typeId = qmlTypeId("Ondril.Ui", 1, 0, "ShortMessages");
    return engine->singletonInstance<ShortMessages*>(typeId);
}

void ShortMessages::show(const QString& text)
{
    // An empty text posts nothing and leaves the last message in place.
    if (text.isEmpty())
        return;
    // Stored before the signal, which also notifies for `last`: bindings read the property again
    // while it is being emitted.
    m_last = text;
    Q_EMIT posted(text);
}

UiTexts* ShortMessages::texts() const
{
    static const int typeId = qmlTypeId("Ondril.Ui", 1, 0, "Texts");
    return m_engine ? m_engine->singletonInstance<UiTexts*>(typeId) : nullptr;
}

void ShortMessages::showKey(const QString& key)
{
    // Without the texts object, the message is dropped.
    if (UiTexts* t = texts())
        show(t->t(key));
}

void ShortMessages::showFailure(const Failure& failure)
{
    if (UiTexts* t = texts())
        show(t->failureBody(QVariant::fromValue(failure)));
}

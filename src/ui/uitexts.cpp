/*
 * Serves the interface texts to QML from one AppText, through plain calls and through a translator
 * installed on the application. provide() stores the texts as a dynamic property on the engine and
 * create() reads it back, so provide() has to run first. Failures arrive as QVariant and are
 * unwrapped by asFailure(), so a value of another type gets a neutral answer.
 */
#include "ui/uitexts.h"

#include "core/failure.h"
#include "l10n/apptext.h"

#include <QCoreApplication>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace {

constexpr const char* textsProperty = "_ondrilTexts";

// The pointer refers to storage inside the variant, so use it only while that variant lives. The
// type must match exactly; nothing is converted.
const Failure* asFailure(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<Failure>() ? static_cast<const Failure*>(value.constData())
                                                               : nullptr;
}

} // namespace

QString TextTranslator::translate(const char*, const char* sourceText, const char*, int) const
{
    // qsTrId() passes its id as the source text, which is why that argument is the lookup key
    // here.
    return sourceText ? m_texts.text(QString::fromUtf8(sourceText)) : QString();
}

// The initialisers depend on member order: m_own must exist before m_texts can point at it, and
// m_translator keeps a reference to whichever was chosen.
UiTexts::UiTexts(QQmlEngine* engine, AppText* texts)
    : m_own(texts ? nullptr : std::make_unique<AppText>(AppLocale::english())),
      m_texts(texts ? texts : m_own.get()),
      m_engine(engine),
      m_translator(*m_texts)
{
    QCoreApplication::installTranslator(&m_translator);
    connect(m_texts, &AppText::localeChanged, this, [this] {
        // The signal refreshes bindings that read code or rightToLeft; retranslate() then
        // refreshes those using qsTrId().
        Q_EMIT changed();
        if (m_engine)
            m_engine->retranslate();
    });
}

UiTexts::~UiTexts()
{
    QCoreApplication::removeTranslator(&m_translator);
}

UiTexts* UiTexts::create(QQmlEngine* engine, QJSEngine*)
{
    // An unset property gives null here, which makes the constructor fall back to its own English
    // texts.
    auto* texts = qobject_cast<AppText*>(engine->property(textsProperty).value<QObject*>());
    return new UiTexts(engine, texts);
}

void UiTexts::provide(QQmlEngine& engine, AppText& texts)
{
    engine.setProperty(textsProperty, QVariant::fromValue<QObject*>(&texts));
}

QString UiTexts::code() const
{
    return m_texts->code();
}

bool UiTexts::rightToLeft() const
{
    return m_texts->isRightToLeft();
}

QString UiTexts::t(const QString& key, const QVariantMap& values) const
{
    return m_texts->t(key, values);
}

QString UiTexts::fill(const QString& text, const QVariantMap& values) const
{
    QMap<QString, QString> strings;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        strings.insert(it.key(), it.value().toString());
    return AppText::fill(text, AppText::valuesOf(strings));
}

QString UiTexts::failureTitle(const QVariant& failure) const
{
    const Failure* f = asFailure(failure);
    return f ? m_texts->failureTitle(f->kind()) : QString();
}

QString UiTexts::failureBody(const QVariant& failure) const
{
    const Failure* f = asFailure(failure);
    return f ? m_texts->failureBody(*f) : QString();
}

bool UiTexts::failureRetryable(const QVariant& failure) const
{
    const Failure* f = asFailure(failure);
    return f && f->isRetryable();
}

QString UiTexts::failureIcon(const QVariant& failure) const
{
    const Failure* f = asFailure(failure);
    if (!f)
        return u"error_outline"_s;
    switch (f->kind()) {
    case FailureKind::network:
        return u"wifi_off"_s;
    case FailureKind::timeout:
        return u"hourglass_disabled"_s;
    case FailureKind::auth:
        return u"lock"_s;
    case FailureKind::playback:
        return u"videocam_off"_s;
    case FailureKind::storage:
        return u"sd_card_alert"_s;
    case FailureKind::notFound:
        return u"search_off"_s;
    // With no default label, a compiler can warn when a new kind is left out.
    case FailureKind::badResponse:
    case FailureKind::server:
    case FailureKind::unknown:
        break;
    }
    return u"error_outline"_s;
}

/*
 * Turns text keys into sentences of the current language. text() and t() both bring their values
 * as an ordered list to lookup(), which picks the template by language and hands it to fill(). A
 * failure with a message key takes the same path.
 */
#include "l10n/apptext.h"

#include "core/failure.h"

using namespace Qt::StringLiterals;

AppText::AppText(AppLocale locale, QObject* parent) : QObject(parent), m_locale(std::move(locale)) {}

void AppText::setLocale(const AppLocale& locale)
{
    if (locale == m_locale)
        return;
    m_locale = locale;
    Q_EMIT localeChanged();
}

QString AppText::text(const QString& key, const TextValues& values) const
{
    return lookup(m_locale, key, values);
}

QString AppText::t(const QString& key, const QVariantMap& values) const
{
    TextValues ordered;
    ordered.reserve(values.size());
    for (auto it = values.begin(); it != values.end(); ++it)
        ordered.append({it.key(), it.value().toString()});
    return lookup(m_locale, key, ordered);
}

QString AppText::failureTitle(FailureKind kind) const
{
    return text(failureTitleKey(kind));
}

QString AppText::failureBody(const Failure& failure) const
{
    if (!failure.messageKey())
        return failure.message();
    return text(*failure.messageKey(), valuesOf(failure.messageArgs()));
}

QString AppText::lookup(const AppLocale& locale, const QString& key, const TextValues& values)
{
    // texts() returns by value, so the copy is held here to keep the iterator valid until the text
    // is read.
    const auto own = locale.texts();
    auto found = own.constFind(key);
    if (found != own.cend())
        return fill(*found, values);
    return fill(AppLocale::english().texts().value(key, key), values);
}

QString AppText::fill(QString text, const TextValues& values)
{
    // Order matters: with a = "{b}" first and b = "x" second, "{a}" becomes "{b}" and then "x";
    // the other way round it ends as "{b}".
    for (const auto& [name, value] : values)
        text.replace(u'{' + name + u'}', value);
    return text;
}

TextValues AppText::valuesOf(const QMap<QString, QString>& values)
{
    TextValues ordered;
    ordered.reserve(values.size());
    for (auto it = values.begin(); it != values.end(); ++it)
        ordered.append({it.key(), it.value()});
    return ordered;
}

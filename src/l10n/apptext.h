#pragma once

#include "l10n/applocale.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QVariantMap>
#include <utility>

class Failure;
enum class FailureKind;

// Placeholder values in the order they are applied: a value may itself hold the placeholder of a
// later entry, which is then filled in too.
using TextValues = QList<std::pair<QString, QString>>;

// The interface language of the screens and their lookup of texts by key. Holds the current
// AppLocale; localeChanged() fires only when the language itself changes, so whatever shows texts
// is rebuilt then and only then. Event-loop thread only.
class AppText : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString code READ code NOTIFY localeChanged)
    Q_PROPERTY(QString nativeName READ nativeName NOTIFY localeChanged)
    Q_PROPERTY(bool rightToLeft READ isRightToLeft NOTIFY localeChanged)

public:
    // No default constructor on purpose: QML makes a second instance of default-constructible singletons.
    explicit AppText(AppLocale locale, QObject* parent = nullptr);

    const AppLocale& locale() const { return m_locale; }
    void setLocale(const AppLocale& locale);

    QString code() const { return m_locale.code; }
    QString nativeName() const { return m_locale.nativeName; }
    bool isRightToLeft() const { return m_locale.isRightToLeft(); }

    QString text(const QString& key, const TextValues& values = {}) const;
    // For QML. A JavaScript object arrives as a QVariantMap, which is ordered by name, so the
    // values are applied in alphabetical order of their names.
    Q_INVOKABLE QString t(const QString& key, const QVariantMap& values = {}) const;

    // How a failure reads on screen: the title of its kind, and the sentence of its key with its
    // values, or its own message when it has no key.
    QString failureTitle(FailureKind kind) const;
    QString failureBody(const Failure& failure) const;

    // The text of a key in a language: its own table, else English, else the key itself.
    static QString lookup(const AppLocale& locale, const QString& key, const TextValues& values = {});
    // Replaces every "{name}" with its value, entry by entry on the growing text; placeholders
    // without a value stay.
    static QString fill(QString text, const TextValues& values);
    static TextValues valuesOf(const QMap<QString, QString>& values);

Q_SIGNALS:
    void localeChanged();

private:
    AppLocale m_locale;
};

#pragma once

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

// One interface language: its bare code (the value kept as the settings' localeCode), its names in
// English and in itself, and its text table. The 40 languages are fixed, in the order Settings
// offers them; a language's table is read the first time its texts are asked for.
struct AppLocale
{
    QString code;
    QString englishName;
    QString nativeName;

    // Key → text; empty until the language has a table of its own.
    QHash<QString, QString> texts() const;
    QLocale locale() const { return QLocale(code); }
    bool isRightToLeft() const;

    bool operator==(const AppLocale& other) const { return code == other.code; }

    // The 40 languages in list order; English first.
    static const QList<AppLocale>& all();
    static const AppLocale& english();
    // The language whose code equals the given one exactly.
    static std::optional<AppLocale> byCode(QStringView code);
    // The language of a system locale; the region is ignored and English is the last resort.
    static AppLocale forSystem(const QLocale& system);
    // The same for a language tag as the system spells it ("iw", "pt_BR", "pt-BR", "sr_Latn_RS").
    static AppLocale forLanguageTag(QStringView tag);
    // The codes of the deprecated language subtags that have a preferred value; others unchanged.
    static QString preferredLanguageCode(QStringView code);
    static QList<QLocale> supportedLocales();
};

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One of the fixed playback languages offered for the preferred audio and subtitle tracks. The id
// is the ISO 639-2 bibliographic code, which is what the settings store.
struct Language
{
    QString name;
    QString twoLetterCode;
    QString id;
    QStringList alternateCodes;

    // id, the two-letter code, then the alternates: the order the media engine tries them in.
    QStringList codes() const;

    // The table in the order Settings offers it.
    static const QList<Language>& all();
    // Exact, case-sensitive match on `id`.
    static std::optional<Language> byId(const QString& id);

    bool operator==(const Language&) const = default;
};

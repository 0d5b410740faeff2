#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// The short texts of a detail page that do not depend on the interface language: the resume stamp,
// the running time, the rating and the genres shown as fact chips.
class DetailFacts
{
public:
    // "59:05", "1:02:03": minutes and seconds with two digits, whole hours in front from one hour on.
    static QString stamp(std::chrono::milliseconds position);
    // "1h 30m", "45m", "2h"; nothing unless the duration is a positive number of seconds.
    static std::optional<QString> runtime(std::optional<qint64> seconds);
    // "★ 7.5"; nothing unless the rating is positive.
    static std::optional<QString> rating(std::optional<double> rating);
    // Of the first three genres, those whose trimmed text is not empty.
    static QStringList genres(const QStringList& genres);
};

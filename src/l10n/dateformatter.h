#pragma once

#include <QDateTime>
#include <QString>

// Formats date-times by a pattern skeleton ("MMMEd", "Hm", "yMMMd") the way the interface language
// writes them, in local time: ICU picks the pattern for the language (German "MMMEd" reads
// "EEE, d. MMM") and its digits (Arabic-Indic for Arabic). Formatters are made once per language and
// skeleton and kept. Event-loop thread only.
class DateFormatter
{
public:
    // Skeletons are for dates and times of day; a time-zone field would name UTC. An invalid
    // date-time gives an empty text.
    static QString format(const QDateTime& when, QStringView skeleton, QStringView localeCode);
};

/*
 * Plain conversions from a position, a duration, a rating and a genre list to the short texts the
 * detail pages show. An optional result is empty when there is nothing worth showing.
 */
#include "detailfacts.h"

using namespace Qt::StringLiterals;

QString DetailFacts::stamp(std::chrono::milliseconds position)
{
    // Part seconds are dropped and a negative position reads as zero, so 3723999 ms becomes 3723 s
    // and then "1:02:03".
    const qint64 total = std::max<qint64>(0, position.count() / 1000);
    const qint64 hours = total / 3600;
    const QString minutesAndSeconds =
        u"%1:%2"_s.arg(total / 60 % 60, 2, 10, QLatin1Char('0')).arg(total % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? u"%1:%2"_s.arg(hours).arg(minutesAndSeconds) : minutesAndSeconds;
}

std::optional<QString> DetailFacts::runtime(std::optional<qint64> seconds)
{
    if (!seconds || *seconds <= 0)
        return std::nullopt;
    const qint64 hours = *seconds / 3600;
    const qint64 minutes = *seconds % 3600 / 60;
    if (hours == 0)
        return u"%1m"_s.arg(minutes);
    if (minutes == 0)
        return u"%1h"_s.arg(hours);
    return u"%1h %2m"_s.arg(hours).arg(minutes);
}

std::optional<QString> DetailFacts::rating(std::optional<double> rating)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negatives.
    if (!rating || !(*rating > 0))
        return std::nullopt;
    return u"★ "_s + QString::number(*rating, 'f', 1);
}

QStringList DetailFacts::genres(const QStringList& genres)
{
    // The first three as listed; a blank one among them is simply not shown.
    QStringList out;
    for (const QString& genre : genres.mid(0, 3))
        if (!genre.trimmed().isEmpty())
            out.append(genre.trimmed());
    return out;
}

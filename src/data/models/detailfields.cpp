/*
 * Reads the descriptive fields of a detail answer's info object, where the same fact may come as a
 * number, a text or under another key. Each reader tries the preferred form first and gives
 * nothing when no form can be read. The two helpers parse more strictly than a plain conversion,
 * so malformed text is dropped instead of half understood.
 */
#include "data/models/detailfields.h"

#include "data/models/cleanurl.h"

#include <QDate>
#include <QtNumeric>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace DetailFields {

namespace {

std::optional<qint64> strictInteger(QStringView text)
{
    text = text.trimmed();
    qsizetype i = (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) ? 1 : 0;
    // Empty text and a lone sign both end here, as no digit follows.
    if (i == text.size())
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text[j] < u'0' || text[j] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // Only digits are left by now, so the conversion can fail only when the number does not fit 64
    // bits.
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<QDateTime> bareDate(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    static const QRegularExpression datePattern(u"^(\\d{4})-(\\d{2})-(\\d{2})$"_s);
    const auto match = datePattern.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    // The day's first valid moment, which is later than 00:00 where a clock change skips midnight.
    return date.startOfDay();
}

} // namespace

QStringList cast(const Json& info) { return info.strings("cast"); }

std::optional<QString> director(const Json& info) { return info.str("director"); }

QStringList genres(const Json& info) { return info.strings("genre"); }

std::optional<QString> backdrop(const Json& info)
{
    const QStringList paths = info.strings("backdrop_path");
    if (paths.isEmpty())
        return std::nullopt;
    // Only the first path is tried; when it is rejected, later ones are not looked at.
    return cleanUrl(paths.first());
}

std::optional<qint64> durationSecs(const Json& info)
{
    if (auto seconds = info.integer("duration_secs"))
        return seconds;
    const auto text = info.str("duration");
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(u':');
    if (parts.size() > 3)
        return std::nullopt;
    qint64 total = 0;
    for (const QString& part : parts) {
        const auto value = strictInteger(part);
        if (!value)
            return std::nullopt;
        // Each part shifts the total by a factor of 60: "1:02:03" goes 1, 62, 3723, and a lone
        // "90" stays 90 seconds. Overflow gives nothing rather than a wrapped number.
        if (qMulOverflow(total, qint64(60), &total) || qAddOverflow(total, *value, &total))
            return std::nullopt;
    }
    return total;
}

std::optional<QDateTime> releaseDate(const Json& info)
{
    // Both keys are tried for a full date-time before either is read as a bare date, so a precise
    // `release_date` beats a date-only `releasedate`.
    for (auto key : {"releasedate", "release_date"}) {
        if (auto instant = info.dateTime(key))
            return instant;
    }
    // The date-time reader refuses a date without a time; every panel sample sends exactly that.
    for (auto key : {"releasedate", "release_date"}) {
        if (auto date = bareDate(info.str(key)))
            return date;
    }
    return std::nullopt;
}

} // namespace DetailFields

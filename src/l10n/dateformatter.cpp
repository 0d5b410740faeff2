#include "l10n/dateformatter.h"

#include "core/log.h"

#include <QHash>
#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

using namespace Qt::StringLiterals;

namespace {

icu::UnicodeString toIcu(QStringView text)
{
    return icu::UnicodeString(text.utf16(), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString::fromUtf16(text.getBuffer(), text.length());
}

icu::Locale icuLocale(QStringView code)
{
    // Serbian is offered as "Srpski", in Latin letters; ICU's plain "sr" writes Cyrillic.
    if (code == u"sr")
        return icu::Locale("sr_Latn");
    return icu::Locale(code.toUtf8().constData());
}

std::unique_ptr<icu::SimpleDateFormat> makeFormat(QStringView skeleton, QStringView code)
{
    const icu::Locale locale = icuLocale(code);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(skeleton), status);
    if (U_FAILURE(status))
        return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    // The time handed to ICU is already the local wall-clock time (see format), so ICU must not
    // shift it again; this also keeps ICU's own idea of the local zone out of the picture.
    format->adoptTimeZone(icu::TimeZone::getGMT()->clone());
    return format;
}

} // namespace

QString DateFormatter::format(const QDateTime& when, QStringView skeleton, QStringView localeCode)
{
    if (!when.isValid())
        return {};
    static QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> formats;
    const QString cacheKey = localeCode.toString() + u'|' + skeleton.toString();
    auto it = formats.constFind(cacheKey);
    if (it == formats.cend()) {
        std::shared_ptr<icu::SimpleDateFormat> made = makeFormat(skeleton, localeCode);
        if (!made)
            log().warn(u"l10n"_s, u"No date pattern for the skeleton "_s + skeleton.toString() + u" in "_s +
                                      localeCode.toString());
        it = formats.insert(cacheKey, std::move(made));
    }
    if (!*it)
        return {};
    const QDateTime local = when.toLocalTime();
    const QDateTime wallClock(local.date(), local.time(), Qt::UTC);
    icu::UnicodeString text;
    (*it)->format(UDate(wallClock.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

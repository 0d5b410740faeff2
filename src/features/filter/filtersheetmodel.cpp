/*
 * Edits a private copy of a catalogue filter on behalf of the sheet's controls. Each setter copies
 * m_filter, changes the fields it is responsible for and passes the copy to update(), the one
 * place that stores it and emits changed(). The getters derive their lists, numbers and texts from
 * m_filter, so that single signal refreshes them together.
 */
#include "filtersheetmodel.h"

#include <QVariantMap>
#include <cmath>

using namespace Qt::StringLiterals;

FilterSheetModel::FilterSheetModel(const CatalogFilter& filter, QList<LanguageTagCount> choices, Sections sections,
                                   int currentYear, QObject* parent)
    : QObject(parent), m_filter(filter), m_choices(std::move(choices)), m_currentYear(currentYear),
      m_showRating(sections.rating), m_showYear(sections.year), m_showArchive(sections.archive),
      m_showQuality(sections.quality)
{
}

void FilterSheetModel::update(const CatalogFilter& filter)
{
    // An edit that leaves the filter equal, such as a slider moving within one step, emits
    // nothing.
    if (filter == m_filter)
        return;
    m_filter = filter;
    Q_EMIT changed();
}

QVariantList FilterSheetModel::languageList() const
{
    QVariantList list;
    // A tag "EN" counted 120 times gets the label "EN  120". A selected tag missing from the
    // choices is not listed but stays in the filter.
    for (const LanguageTagCount& choice : m_choices)
        list.append(QVariantMap{{u"tag"_s, choice.tag},
                                {u"label"_s, choice.tag + u"  "_s + QString::number(choice.count)},
                                {u"on"_s, m_filter.languages.contains(choice.tag)}});
    return list;
}

void FilterSheetModel::toggleLanguage(const QString& tag)
{
    CatalogFilter next = m_filter;
    // remove() returns false when the tag was not in the set, which is the case where it has to be
    // switched on.
    if (!next.languages.remove(tag))
        next.languages.insert(tag);
    update(next);
}

int FilterSheetModel::minQualityValue() const
{
    return m_filter.minQuality ? int(*m_filter.minQuality) : -1;
}

QString FilterSheetModel::shortName(ChannelQuality quality)
{
    switch (quality) {
    case ChannelQuality::sd:
        return u"SD"_s;
    case ChannelQuality::hd:
        return u"HD"_s;
    case ChannelQuality::fullHd:
        return u"FHD"_s;
    case ChannelQuality::ultraHd:
        return u"4K"_s;
    case ChannelQuality::unknown:
        break;
    }
    return {};
}

QString FilterSheetModel::qualityName() const
{
    return m_filter.minQuality ? shortName(*m_filter.minQuality) : QString();
}

void FilterSheetModel::toggleQuality(int quality)
{
    // The number arrives as a plain int, so it is checked before the cast to ChannelQuality;
    // unknown itself cannot be a minimum.
    if (quality <= int(ChannelQuality::unknown) || quality > int(ChannelQuality::ultraHd))
        return;
    CatalogFilter next = m_filter;
    if (next.minQuality && int(*next.minQuality) == quality)
        next.minQuality.reset();
    else
        next.minQuality = ChannelQuality(quality);
    update(next);
}

QString FilterSheetModel::ratingRange() const
{
    if (!m_filter.minRating && !m_filter.maxRating)
        return {};
    // The getters fill in a missing bound: a minimum of 7.5 with no maximum reads "7.5-10.0".
    return QString::number(ratingLow(), 'f', 1) + u'-' + QString::number(ratingHigh(), 'f', 1);
}

void FilterSheetModel::setRating(double low, double high)
{
    // The slider moves in steps of 0.5; a value between steps (or outside the range) is snapped.
    const auto snap = [](double v) {
        // 7.3 / 0.5 is 14.6, which rounds to 15 and gives 7.5; 12 is clamped to 10.
        return std::clamp(std::round(v / ratingStep) * ratingStep, ratingMin, ratingMax);
    };
    low = snap(low);
    high = snap(high);
    if (low > high)
        std::swap(low, high);
    CatalogFilter next = m_filter;
    // A bound resting on the end of the scale is stored as unset, each side on its own: 7.5 to 10
    // sets just the minimum.
    next.minRating = low <= ratingMin ? std::nullopt : std::optional<double>(low);
    next.maxRating = high >= ratingMax ? std::nullopt : std::optional<double>(high);
    update(next);
}

QString FilterSheetModel::yearRange() const
{
    if (!m_filter.yearFrom && !m_filter.yearTo)
        return {};
    return QString::number(yearLow()) + u'-' + QString::number(yearHigh());
}

void FilterSheetModel::setYears(double low, double high)
{
    int from = int(std::lround(low));
    int to = int(std::lround(high));
    if (from > to)
        std::swap(from, to);
    CatalogFilter next = m_filter;
    // Unlike the rating, the years open or close as a pair. With 2020 as the current year, 1950 to
    // 2020 clears both, while 1950 to 2019 stores both.
    if (from <= yearMin && to >= m_currentYear) {
        next.yearFrom.reset();
        next.yearTo.reset();
    } else {
        next.yearFrom = from;
        next.yearTo = to;
    }
    update(next);
}

void FilterSheetModel::setOnly4k(bool on)
{
    CatalogFilter next = m_filter;
    next.only4k = on;
    update(next);
}

void FilterSheetModel::setOnlyArchive(bool on)
{
    CatalogFilter next = m_filter;
    next.onlyArchive = on;
    update(next);
}

void FilterSheetModel::clear()
{
    // Starts from a default filter instead of a copy, so values belonging to sections the sheet
    // hides are reset too.
    update(CatalogFilter());
}

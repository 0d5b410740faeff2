#pragma once

#include "data/models/catalogfilter.h"
#include "data/models/titletags.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The filter sheet's state: a copy of the caller's filter edited by chips, sliders and switches, and the
// filter handed back on Apply. Values the sheet does not show keep what the caller's filter had. The
// range texts are empty when a range is open ("Any" in the sheet).
class FilterSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screen that opens the sheet")
    Q_PROPERTY(QVariantList languages READ languageList NOTIFY changed)
    Q_PROPERTY(int minQuality READ minQualityValue NOTIFY changed)
    Q_PROPERTY(QString qualityName READ qualityName NOTIFY changed)
    Q_PROPERTY(double ratingLow READ ratingLow NOTIFY changed)
    Q_PROPERTY(double ratingHigh READ ratingHigh NOTIFY changed)
    Q_PROPERTY(QString ratingRange READ ratingRange NOTIFY changed)
    Q_PROPERTY(int yearLow READ yearLow NOTIFY changed)
    Q_PROPERTY(int yearHigh READ yearHigh NOTIFY changed)
    Q_PROPERTY(QString yearRange READ yearRange NOTIFY changed)
    Q_PROPERTY(int currentYear READ currentYear CONSTANT)
    Q_PROPERTY(bool only4k READ only4k WRITE setOnly4k NOTIFY changed)
    Q_PROPERTY(bool onlyArchive READ onlyArchive WRITE setOnlyArchive NOTIFY changed)
    Q_PROPERTY(bool canClear READ canClear NOTIFY changed)
    Q_PROPERTY(bool showRating MEMBER m_showRating CONSTANT)
    Q_PROPERTY(bool showYear MEMBER m_showYear CONSTANT)
    Q_PROPERTY(bool showArchive MEMBER m_showArchive CONSTANT)
    Q_PROPERTY(bool showQuality MEMBER m_showQuality CONSTANT)

public:
    static constexpr double ratingMin = 0;
    static constexpr double ratingMax = 10;
    static constexpr double ratingStep = 0.5;
    static constexpr int yearMin = 1950;

    struct Sections
    {
        bool rating = true;
        bool year = true;
        bool archive = false;
        bool quality = false;
    };

    FilterSheetModel(const CatalogFilter& filter, QList<LanguageTagCount> choices, Sections sections,
                     int currentYear, QObject* parent = nullptr);

    // The filter made of the current values.
    CatalogFilter filter() const { return m_filter; }

    QVariantList languageList() const;
    Q_INVOKABLE void toggleLanguage(const QString& tag);
    // ChannelQuality as a number; -1 when there is no minimum.
    int minQualityValue() const;
    QString qualityName() const;
    // Turning a chip on makes its quality the minimum; turning the chosen one off clears it.
    Q_INVOKABLE void toggleQuality(int quality);
    double ratingLow() const { return m_filter.minRating.value_or(ratingMin); }
    double ratingHigh() const { return m_filter.maxRating.value_or(ratingMax); }
    QString ratingRange() const;
    Q_INVOKABLE void setRating(double low, double high);
    int yearLow() const { return m_filter.yearFrom.value_or(yearMin); }
    int yearHigh() const { return m_filter.yearTo.value_or(m_currentYear); }
    QString yearRange() const;
    Q_INVOKABLE void setYears(double low, double high);
    int currentYear() const { return m_currentYear; }
    bool only4k() const { return m_filter.only4k; }
    void setOnly4k(bool on);
    bool onlyArchive() const { return m_filter.onlyArchive; }
    void setOnlyArchive(bool on);
    bool canClear() const { return !m_filter.isEmpty(); }
    Q_INVOKABLE void clear();

    // Short names of the four quality chips, in their order.
    static QString shortName(ChannelQuality quality);

Q_SIGNALS:
    void changed();

private:
    void update(const CatalogFilter& filter);

    CatalogFilter m_filter;
    QList<LanguageTagCount> m_choices;
    int m_currentYear;
    bool m_showRating;
    bool m_showYear;
    bool m_showArchive;
    bool m_showQuality;
};

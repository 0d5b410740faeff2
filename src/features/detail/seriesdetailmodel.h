#pragma once

#include "data/models/episode.h"
#include "data/models/series.h"
#include "data/models/seriesdetail.h"
#include "features/detail/detailpagemodel.h"
#include "ui/qmltask.h"

#include <chrono>
#include <optional>

class Playable;

// The series page: fetches the seasons and episodes, picks the episode to play next, keeps the
// season the user chose, and lists the shown season's episodes with their progress.
class SeriesDetailModel : public DetailPageModel
{
    Q_OBJECT
    QML_ELEMENT
    // The Series the page was opened with.
    Q_PROPERTY(QVariant series READ seriesValue WRITE setSeries NOTIFY seriesChanged)
    // One chip per season when there are two or more: { number, key, label } (key "vod.specials"
    // or "vod.season" with the number).
    Q_PROPERTY(QVariantList seasons READ seasons NOTIFY changed)
    Q_PROPERTY(int shownSeason READ shownSeason NOTIFY changed)
    // The shown season's rows: { label, title, plot, image, progress } (progress -1 for none).
    Q_PROPERTY(QVariantList episodes READ episodes NOTIFY changed)
    // The details arrived with no episode at all.
    Q_PROPERTY(bool noEpisodes READ noEpisodes NOTIFY changed)
    // "S01E02" of the next episode; empty when there is none.
    Q_PROPERTY(QString nextLabel READ nextLabel NOTIFY changed)

public:
    explicit SeriesDetailModel(QObject* parent = nullptr);

    QVariant seriesValue() const;
    void setSeries(const QVariant& series);
    void setSeries(const Series& series);
    QVariantList seasons() const { return m_seasons; }
    int shownSeason() const { return int(m_shownSeason.value_or(-1)); }
    QVariantList episodes() const { return m_episodes; }
    bool noEpisodes() const { return m_noEpisodes; }
    QString nextLabel() const { return m_next ? m_next->label() : QString(); }
    const std::optional<Episode>& next() const { return m_next; }

    Q_INVOKABLE void chooseSeason(int number);
    // The stored position when the episode's point is resumable, else none.
    std::optional<std::chrono::milliseconds> startPosition(const Episode& episode) const;
    // The shown season's episode at the row, or the next one for -1.
    std::optional<Playable> playable(int row) const;
    Q_INVOKABLE QCoro::QmlTask playNext() { return qmlTask(playAsync(-1)); }
    Q_INVOKABLE QCoro::QmlTask playEpisode(int row) { return qmlTask(playAsync(row)); }
    QCoro::Task<void> playAsync(int row);

    const Loadable<SeriesDetail>* detailLoad() const { return m_detail; }

Q_SIGNALS:
    void seriesChanged();

protected:
    LoadableBase* makeLoad() override;
    bool hasRecord() const override { return m_series.has_value(); }
    void fill() override;
    MediaSnapshot snapshot() const override;

private:
    Series shownSeries() const;
    const QList<Episode>* shownEpisodes() const;

    std::optional<Series> m_series;
    Loadable<SeriesDetail>* m_detail = nullptr;
    std::optional<qint64> m_chosenSeason;
    std::optional<qint64> m_shownSeason;
    std::optional<Episode> m_next;
    QVariantList m_seasons;
    QVariantList m_episodes;
    bool m_noEpisodes = false;
};

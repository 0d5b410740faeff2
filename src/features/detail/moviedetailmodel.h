#pragma once

#include "data/models/movie.h"
#include "data/models/moviedetail.h"
#include "features/detail/detailpagemodel.h"
#include "ui/qmltask.h"

#include <chrono>
#include <optional>

class Playable;

// The film page: fetches the film's details, words its facts and credits, and offers Resume from
// and Start over when a resumable point is stored, otherwise Play.
class MovieDetailModel : public DetailPageModel
{
    Q_OBJECT
    QML_ELEMENT
    // The Movie the page was opened with.
    Q_PROPERTY(QVariant movie READ movieValue WRITE setMovie NOTIFY movieChanged)
    Q_PROPERTY(bool resumable READ resumable NOTIFY changed)
    // The stored position as "59:05" or "1:02:03"; empty when not resumable.
    Q_PROPERTY(QString resumeStamp READ resumeStamp NOTIFY changed)

public:
    explicit MovieDetailModel(QObject* parent = nullptr);

    QVariant movieValue() const;
    void setMovie(const QVariant& movie);
    void setMovie(const Movie& movie);
    // The film shown: the details' once loaded, else the listing's.
    std::optional<Movie> shownMovie() const;
    bool resumable() const { return m_resumable; }
    QString resumeStamp() const { return m_resumeStamp; }

    // Where play starts, read at the moment of the tap: the stored position when resumable and not
    // from the start, zero from the start, else none (the player applies a point on its own).
    std::optional<std::chrono::milliseconds> startPosition(bool fromStart) const;
    std::optional<Playable> playable(bool fromStart) const;

    Q_INVOKABLE QCoro::QmlTask play(bool fromStart = false) { return qmlTask(playAsync(fromStart)); }
    QCoro::Task<void> playAsync(bool fromStart);

    // Settles with the first fetch, for tests.
    const Loadable<MovieDetail>* detailLoad() const { return m_detail; }

Q_SIGNALS:
    void movieChanged();

protected:
    LoadableBase* makeLoad() override;
    bool hasRecord() const override { return m_movie.has_value(); }
    void fill() override;
    MediaSnapshot snapshot() const override;

private:
    QString resumeKey() const;

    std::optional<Movie> m_movie;
    Loadable<MovieDetail>* m_detail = nullptr;
    bool m_resumable = false;
    QString m_resumeStamp;
};

/*
 * Supplies film records and their resume progress to the shared list model. setList() and
 * setRows() both build a view and hand it to setView(), the one place where it is checked and
 * swapped in. Reads arrive through the base class, which checks the row before it calls idAt() or
 * recordData().
 */
#include "movielistmodel.h"

#include "core/log.h"
#include "data/models/mediasnapshot.h"
#include "data/models/movie.h"
#include "data/repo/userdatarepository.h"

using namespace Qt::StringLiterals;

MovieListModel::MovieListModel(QObject* parent) : RecordListModel(MediaKind::movie, parent) {}

MovieListModel::~MovieListModel() = default;

QString MovieListModel::idAt(int row) const
{
    return m_view[row].streamId;
}

void MovieListModel::setView(RecordView<Movie> view)
{
    // Checked before the swap because idAt() and recordData() index the view without a bounds
    // check of their own.
    if (!view.isValid()) {
        log().error(u"ui"_s, u"movie list: rows outside the list; showing none"_s);
        view = {};
    }
    replace([&] { m_view = std::move(view); });
}

void MovieListModel::setList(std::shared_ptr<const RecordList<Movie>> list, RecordRows rows)
{
    setView(RecordView<Movie>(std::move(list), std::move(rows)));
}

void MovieListModel::setRows(RecordRows rows)
{
    setView(RecordView<Movie>(m_view.list(), std::move(rows)));
}

const Movie* MovieListModel::movieAt(int row) const
{
    // Points at the record in the view, not at a copy, so don't keep it across a change of view.
    return row >= 0 && row < m_view.size() ? &m_view[row] : nullptr;
}

int MovieListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_view.size();
}

QHash<int, QByteArray> MovieListModel::roleNames() const
{
    QHash<int, QByteArray> names = RecordListModel::roleNames();
    names.insert({{RatingRole, "rating"}, {ProgressRole, "progress"}});
    return names;
}

QVariant MovieListModel::recordData(int row, int role) const
{
    const Movie& movie = m_view[row];
    switch (role) {
    case ItemIdRole:
        return movie.streamId;
    case NameRole:
        return movie.name;
    case ArtworkRole:
        return movie.streamIcon.value_or(QString());
    case CategoryIdRole:
        return movie.categoryId.value_or(QString());
    case RatingRole:
        // 0 when there is none: the tile shows a rating only when it is positive.
        return movie.rating.value_or(0.0);
    // Looked up on every read, not cached, so the redraw that follows a change in the viewer's
    // data picks up the new value.
    case ProgressRole:
        return progressOf(movie);
    }
    // Roles that films don't have, such as NumberRole, end here as an invalid value.
    return {};
}

double MovieListModel::progressOf(const Movie& movie) const
{
    if (!userData())
        return 0;
    // The player stores a film's point under its playable id, "movie:" + stream id.
    const std::optional<ResumePoint> point =
        userData()->resumeFor(MediaSnapshot::keyFor(MediaKind::movie, movie.streamId));
    // No stored point and a point that can't be resumed both read as 0.
    return point && point->isResumable() ? point->fraction() : 0.0;
}

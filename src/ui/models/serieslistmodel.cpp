/*
 * Supplies series records to the shared list model, with the same roles as films. Whole lists and
 * new row selections both end in setView(), which checks the view and swaps it inside one reset.
 * The base class checks rows before it reads through idAt() or recordData().
 */
#include "serieslistmodel.h"

#include "core/log.h"
#include "data/models/series.h"

using namespace Qt::StringLiterals;

SeriesListModel::SeriesListModel(QObject* parent) : RecordListModel(MediaKind::series, parent) {}

SeriesListModel::~SeriesListModel() = default;

QString SeriesListModel::idAt(int row) const
{
    return m_view[row].seriesId;
}

void SeriesListModel::setView(RecordView<Series> view)
{
    // A bad view becomes an empty one before the swap, since later reads index m_view unchecked.
    if (!view.isValid()) {
        log().error(u"ui"_s, u"series list: rows outside the list; showing none"_s);
        view = {};
    }
    replace([&] { m_view = std::move(view); });
}

void SeriesListModel::setList(std::shared_ptr<const RecordList<Series>> list, RecordRows rows)
{
    setView(RecordView<Series>(std::move(list), std::move(rows)));
}

void SeriesListModel::setRows(RecordRows rows)
{
    setView(RecordView<Series>(m_view.list(), std::move(rows)));
}

const Series* SeriesListModel::seriesAt(int row) const
{
    // Points into the view's own record, so fetch it again after the view changes.
    return row >= 0 && row < m_view.size() ? &m_view[row] : nullptr;
}

int SeriesListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_view.size();
}

QHash<int, QByteArray> SeriesListModel::roleNames() const
{
    QHash<int, QByteArray> names = RecordListModel::roleNames();
    // Series carry no resume progress; the role is there so one poster tile draws films and series.
    names.insert({{RatingRole, "rating"}, {ProgressRole, "progress"}});
    return names;
}

QVariant SeriesListModel::recordData(int row, int role) const
{
    const Series& series = m_view[row];
    switch (role) {
    case ItemIdRole:
        return series.seriesId;
    case NameRole:
        return series.name;
    case ArtworkRole:
        // A missing cover reads as an empty string, so the role keeps its type.
        return series.cover.value_or(QString());
    case CategoryIdRole:
        return series.categoryId.value_or(QString());
    case RatingRole:
        return series.rating.value_or(0.0);
    case ProgressRole:
        // Constant, so the base's userDataRoles() suffices: only the favourite role follows the
        // viewer's data.
        return 0.0;
    }
    return {};
}

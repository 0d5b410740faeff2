/*
 * Serves the rows of a channel view to QML. setList() and setRows() both build a view and end in
 * setView(), the one place that replaces m_view and sends the row signals. Roles shared by record
 * lists come from RecordListModel, which this class extends with the number and archive roles.
 */
#include "channellistmodel.h"

#include "core/log.h"
#include "data/models/channel.h"

using namespace Qt::StringLiterals;

ChannelListModel::ChannelListModel(QObject* parent) : RecordListModel(MediaKind::live, parent) {}

ChannelListModel::~ChannelListModel() = default;

// Does no range check: the row must be inside the view. channelAt() is the checked way in.
QString ChannelListModel::idAt(int row) const
{
    return m_view[row].streamId;
}

void ChannelListModel::setView(RecordView<Channel> view)
{
    if (!view.isValid()) {
        log().error(u"ui"_s, u"channel list: rows outside the list; showing none"_s);
        view = {};
    }
    // Every row out and the new ones in, rather than a reset: the list view then hands the row items it
    // had to the new rows instead of making each again, which was most of a category change.
    const int before = m_view.size();
    // Read now, because the view is moved from below.
    const int after = view.size();
    // Qt needs a non-empty range here, so empty sides are skipped. Going from 3 rows to 5 removes
    // 0 to 2, then inserts 0 to 4; m_view changes between each begin and end so that rowCount()
    // agrees with the signals.
    if (before > 0) {
        beginRemoveRows({}, 0, before - 1);
        m_view = {};
        endRemoveRows();
    }
    if (after > 0) {
        beginInsertRows({}, 0, after - 1);
        m_view = std::move(view);
        endInsertRows();
    } else {
        // An empty view is stored too, since setRows() takes its list from m_view.
        m_view = std::move(view);
    }
    // Swapping in other rows of the same number does not emit this.
    if (after != before)
        Q_EMIT countChanged();
}

void ChannelListModel::setList(std::shared_ptr<const RecordList<Channel>> list, RecordRows rows)
{
    setView(RecordView<Channel>(std::move(list), std::move(rows)));
}

void ChannelListModel::setRows(RecordRows rows)
{
    setView(RecordView<Channel>(m_view.list(), std::move(rows)));
}

// The pointer refers to a record of the current view; look it up again after the view changes.
const Channel* ChannelListModel::channelAt(int row) const
{
    return row >= 0 && row < m_view.size() ? &m_view[row] : nullptr;
}

int ChannelListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_view.size();
}

QHash<int, QByteArray> ChannelListModel::roleNames() const
{
    QHash<int, QByteArray> names = RecordListModel::roleNames();
    names.insert({{NumberRole, "number"}, {HasArchiveRole, "hasArchive"}});
    return names;
}

// Expects a row inside the view. A missing icon or category becomes an empty string, and an
// unhandled role gives an invalid QVariant.
QVariant ChannelListModel::recordData(int row, int role) const
{
    const Channel& channel = m_view[row];
    switch (role) {
    case ItemIdRole:
        return channel.streamId;
    case NameRole:
        return channel.name;
    case ArtworkRole:
        return channel.streamIcon.value_or(QString());
    case CategoryIdRole:
        return channel.categoryId.value_or(QString());
    case NumberRole:
        return channel.num;
    case HasArchiveRole:
        return channel.hasArchive;
    }
    return {};
}

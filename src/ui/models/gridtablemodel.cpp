/*
 * Turns a flat source list into table cells by arithmetic alone: no cell is stored, and
 * itemIndex() and cellOf() convert between cells and list rows. Reads go from data() through
 * itemIndex() to the matching row of the source. A new source, column count or direction, or a
 * change in the source's rows, resets the whole table, while plain data changes are passed on as
 * ranges of table rows. m_count holds the count last announced, so countChanged fires only when
 * the number differs.
 */
#include "gridtablemodel.h"

#include <algorithm>
#include <functional>

GridTableModel::GridTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridTableModel::relayout(const std::function<void()>& change)
{
    // The change must run between these two calls, or views would read cells of the new shape with
    // indexes of the old one. The count is compared after the reset, so handlers of countChanged
    // meet the finished table.
    beginResetModel();
    change();
    endResetModel();
    const int count = this->count();
    if (count != m_count) {
        m_count = count;
        Q_EMIT countChanged();
    }
}

void GridTableModel::setSource(QAbstractItemModel* source)
{
    if (m_source == source)
        return;
    relayout([&] {
        // Without this, a list no longer shown would go on resetting the table.
        for (const QMetaObject::Connection& connection : std::as_const(m_connections))
            disconnect(connection);
        m_connections.clear();
        m_source = source;
        // Must follow the assignment of m_source: indexRole() looks through the new source's role
        // names.
        m_indexRole = indexRole();
        if (!source)
            return;
        // Any change of the list's rows moves the cells after it: the table starts over, inside the
        // source's own "about to" and "done" pair so that views never see the two disagree.
        const auto begin = [this] {
            // One reset at a time: a second "about to" signal while one is open starts nothing,
            // and the first "done" signal ends it.
            if (!m_resetting) {
                m_resetting = true;
                beginResetModel();
            }
        };
        const auto end = [this] {
            if (!m_resetting)
                return;
            m_resetting = false;
            endResetModel();
            const int count = this->count();
            if (count != m_count) {
                m_count = count;
                Q_EMIT countChanged();
            }
        };
        // Kept so the next setSource() can cut them. By the time destroyed arrives, the QPointer
        // is already null, so that relayout counts 0 rows and leaves an empty table.
        m_connections = {
            connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin),
            connect(source, &QAbstractItemModel::modelReset, this, end),
            connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, begin),
            connect(source, &QAbstractItemModel::rowsInserted, this, end),
            connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin),
            connect(source, &QAbstractItemModel::rowsRemoved, this, end),
            connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, begin),
            connect(source, &QAbstractItemModel::rowsMoved, this, end),
            connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, begin),
            connect(source, &QAbstractItemModel::layoutChanged, this, end),
            connect(source, &QAbstractItemModel::dataChanged, this, &GridTableModel::sourceDataChanged),
            connect(source, &QObject::destroyed, this, [this] { relayout([this] { m_connections.clear(); }); }),
        };
    });
    Q_EMIT sourceChanged();
}

void GridTableModel::setColumns(int columns)
{
    // cellOf() and rowCount() divide by m_columns, so it must not reach 0.
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    relayout([&] { m_columns = columns; });
    Q_EMIT columnsChanged();
}

void GridTableModel::setMirrored(bool mirrored)
{
    if (mirrored == m_mirrored)
        return;
    relayout([&] { m_mirrored = mirrored; });
    Q_EMIT mirroredChanged();
}

int GridTableModel::count() const
{
    return m_source ? m_source->rowCount() : 0;
}

int GridTableModel::itemIndex(int row, int column) const
{
    if (row < 0 || column < 0 || column >= m_columns)
        return -1;
    // With 3 columns, row 1 column 0 is item 3, or 1 * 3 + 2 = 5 when mirrored. In a list of 5,
    // item 5 is out of range and gives -1, so a mirrored last row has its empty cells on the left.
    // This check also catches rows below the table.
    const int item = row * m_columns + (m_mirrored ? m_columns - 1 - column : column);
    return item < count() ? item : -1;
}

QPoint GridTableModel::cellOf(int itemIndex) const
{
    if (itemIndex < 0 || itemIndex >= count())
        return {-1, -1};
    // The inverse of itemIndex(): with 3 columns, item 3 sits in row 1, at column 0 or, mirrored,
    // at column 2.
    const int column = itemIndex % m_columns;
    return {m_mirrored ? m_columns - 1 - column : column, itemIndex / m_columns};
}

int GridTableModel::rowCount(const QModelIndex& parent) const
{
    // Rounds up so a partly filled last row counts: 7 items in 3 columns make (7 + 2) / 3 = 3
    // rows.
    return parent.isValid() ? 0 : (count() + m_columns - 1) / m_columns;
}

int GridTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || count() == 0 ? 0 : m_columns;
}

int GridTableModel::indexRole() const
{
    // Starting from Qt::UserRole keeps the result above the built-in roles even when the source
    // names none of its own.
    int highest = Qt::UserRole;
    if (m_source) {
        const QList<int> roles = m_source->roleNames().keys();
        if (!roles.isEmpty())
            highest = std::max(highest, *std::max_element(roles.begin(), roles.end()));
    }
    return highest + 1;
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !m_source)
        return {};
    const int item = itemIndex(index.row(), index.column());
    // Answered before the test for an empty cell, so such a cell reports -1 here.
    if (role == m_indexRole)
        return item;
    if (item >= 0)
        return m_source->data(m_source->index(item, 0), role);
    // An empty cell: a delegate's typed properties still get a value of their type.
    const QVariant sample = m_source->data(m_source->index(0, 0), role);
    // Row 0 exists whenever an empty cell does, since an empty list has no cells. A role without a
    // value in row 0 stays invalid.
    return sample.isValid() ? QVariant(sample.metaType()) : QVariant();
}

QHash<int, QByteArray> GridTableModel::roleNames() const
{
    QHash<int, QByteArray> names = m_source ? m_source->roleNames() : QAbstractTableModel::roleNames();
    names.insert(m_indexRole, QByteArrayLiteral("itemIndex"));
    return names;
}

void GridTableModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                       const QList<int>& roles)
{
    // During a reset views read everything again anyway, and with no table rows there is no cell
    // to name.
    if (m_resetting || !topLeft.isValid() || !bottomRight.isValid() || rowCount() == 0)
        return;
    // Widened to whole table rows, as a run of list rows is seldom a rectangle of cells: with 3
    // columns, list rows 2 to 3 touch table rows 0 and 1, and all six cells are announced.
    const int first = topLeft.row() / m_columns;
    const int last = std::min(rowCount() - 1, bottomRight.row() / m_columns);
    if (first <= last)
        Q_EMIT dataChanged(index(first, 0), index(last, m_columns - 1), roles);
}

/*
 * Checks the model that lays a flat list out as a table. Item n belongs in row n / columns and
 * column n % columns, counted from the right when mirrored, and cells past the last item give −1.
 * The tests feed it a small standard item model and compare the layout, the role values and the
 * signals, also while the list changes or is destroyed under it.
 */
#include "ui/models/gridtablemodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Above Qt::UserRole, so the two cannot clash with the roles Qt defines itself.
constexpr int nameRole = Qt::UserRole + 1;
constexpr int ratingRole = Qt::UserRole + 2;

// A list of `count` rows named "item <n>" with the rating n / 10.
std::unique_ptr<QStandardItemModel> listOf(int count)
{
    auto list = std::make_unique<QStandardItemModel>();
    list->setItemRoleNames({{nameRole, "name"}, {ratingRole, "rating"}});
    for (int n = 0; n < count; ++n) {
        // appendRow() hands the item to the model, which deletes it.
        auto* item = new QStandardItem;
        item->setData(u"item %1"_s.arg(n), nameRole);
        item->setData(n / 10.0, ratingRole);
        list->appendRow(item);
    }
    return list;
}

// Looks the role up by name. If the table had no such role, key() would give 0, which is
// Qt::DisplayRole.
int indexRole(const GridTableModel& table)
{
    return table.roleNames().key("itemIndex");
}

// The list rows the cells show, row by row.
QList<QList<int>> cellsOf(const GridTableModel& table)
{
    QList<QList<int>> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QList<int> cells;
        for (int column = 0; column < table.columnCount(); ++column)
            cells.append(table.data(table.index(row, column), indexRole(table)).toInt());
        rows.append(cells);
    }
    return rows;
}

TEST(GridTableModel, LaysTheListOutRowByRowWithEmptyCellsAtTheEnd)
{
    struct Case
    {
        const char* name;
        int count;
        int columns;
        bool mirrored;
        QList<QList<int>> cells;
    };
    // In the mirrored case item 6 is the first of row 2 and so goes to the rightmost column, 2 − 0
    // = 2, with the empty cells on its left.
    const Case cases[] = {
        {"seven in three", 7, 3, false, {{0, 1, 2}, {3, 4, 5}, {6, -1, -1}}},
        {"seven in three, right to left", 7, 3, true, {{2, 1, 0}, {5, 4, 3}, {-1, -1, 6}}},
        {"a full last row", 6, 3, false, {{0, 1, 2}, {3, 4, 5}}},
        {"fewer than a row", 2, 5, false, {{0, 1, -1, -1, -1}}},
        {"no columns counts as one", 2, 0, false, {{0}, {1}}},
        {"an empty list has no cells", 0, 4, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = listOf(c.count);
        GridTableModel table;
        table.setSource(list.get());
        table.setColumns(c.columns);
        table.setMirrored(c.mirrored);
        EXPECT_EQ(cellsOf(table), c.cells);
        EXPECT_EQ(table.count(), c.count);
        // cellOf finds every item where the table shows it.
        for (int item = 0; item < c.count; ++item) {
            // The point holds the column in x and the row in y, while itemIndex() takes the row
            // first.
            const QPoint cell = table.cellOf(item);
            EXPECT_EQ(table.itemIndex(cell.y(), cell.x()), item);
        }
        // count is one past the last item; it and −1 are the nearest numbers outside the list on
        // either side.
        EXPECT_EQ(table.cellOf(c.count), QPoint(-1, -1));
        EXPECT_EQ(table.cellOf(-1), QPoint(-1, -1));
    }
}

TEST(GridTableModel, CellsReadTheListsRolesAndEmptyCellsGetEmptyValuesOfTheirType)
{
    const auto list = listOf(4);
    GridTableModel table;
    table.setSource(list.get());
    table.setColumns(3);
    EXPECT_EQ(table.roleNames().value(nameRole), "name");
    EXPECT_EQ(table.roleNames().value(ratingRole), "rating");
    // With three columns, row 1 starts at item 1 × 3 + 0 = 3, whose rating is 3 / 10.
    EXPECT_EQ(table.data(table.index(1, 0), nameRole).toString(), u"item 3"_s);
    EXPECT_DOUBLE_EQ(table.data(table.index(1, 0), ratingRole).toDouble(), 0.3);
    // A delegate's typed properties must still get a value from an empty cell.
    const QVariant name = table.data(table.index(1, 2), nameRole);
    // Cell (1, 2) would be item 5 of a list of four, so it is empty. An invalid QVariant would
    // have no type at all; a null or empty string still has one.
    EXPECT_EQ(name.metaType(), QMetaType::fromType<QString>());
    EXPECT_TRUE(name.toString().isEmpty());
    EXPECT_EQ(table.data(table.index(1, 2), ratingRole).metaType(), QMetaType::fromType<double>());
}

TEST(GridTableModel, FollowsTheListsChangesAsAConsistentModel)
{
    auto list = listOf(5);
    GridTableModel table;
    // Attached before the source is set, so the first filling is checked too. In Fatal mode an
    // inconsistent signal or index ends the program at once.
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::Fatal);
    table.setSource(list.get());
    table.setColumns(2);
    // The spies start after the source and the columns are set, so the signals of the set-up are
    // not counted.
    QSignalSpy counts(&table, &GridTableModel::countChanged);
    QSignalSpy changes(&table, &QAbstractItemModel::dataChanged);

    // A changed item redraws the table row it sits in.
    list->item(3)->setData(u"renamed"_s, nameRole);
    ASSERT_EQ(changes.size(), 1);
    // Item 3 sits at row 3 / 2 = 1, column 3 % 2 = 1, but the signal covers the row from its first
    // column to its last.
    EXPECT_EQ(changes[0][0].toModelIndex(), table.index(1, 0));
    EXPECT_EQ(changes[0][1].toModelIndex(), table.index(1, 1));
    EXPECT_EQ(table.data(table.index(1, 1), nameRole).toString(), u"renamed"_s);

    // Rows added or taken away shift every cell after them.
    list->insertRow(0, new QStandardItem(u"first"_s));
    // The text passed to QStandardItem's constructor goes to the display role, so the name role
    // has to be set separately.
    list->item(0)->setData(u"first"_s, nameRole);
    // Six items in two columns fill three rows.
    EXPECT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.data(table.index(0, 0), nameRole).toString(), u"first"_s);
    list->removeRows(0, 3);
    // Items 2, 3 and 4 of the first list are left and are numbered from 0 again.
    EXPECT_EQ(cellsOf(table), (QList<QList<int>>{{0, 1}, {2, -1}}));
    // One signal for the insertion and one for the removal of three rows together; the changed
    // names add none.
    EXPECT_EQ(counts.size(), 2);

    // Fewer columns, more rows.
    table.setColumns(1);
    EXPECT_EQ(table.rowCount(), 3);
    list->clear();
    EXPECT_EQ(table.rowCount(), 0);
    // An empty list has no columns either, although one is still set.
    EXPECT_EQ(table.columnCount(), 0);

    // A list that goes away leaves an empty table.
    list = listOf(3);
    // The assignment above has destroyed the cleared list while it was still the table's source,
    // so a new source is set here on a table that has lost its old one.
    table.setSource(list.get());
    EXPECT_EQ(table.rowCount(), 3);
    list.reset();
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.count(), 0);
}

} // namespace

/*
 * Fills a list that stores its records in blocks, compares the ways of reaching a record with the
 * value expected at that index, and then compares two lists as a whole.
 */
#include "data/repo/recordlist.h"

#include <QString>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>

// Records across block edges: the first and last of a block and of the list, reached by index and by
// iterator, in the order they were added, without moving as the list grows.
TEST(RecordList, KeepsOrderAndPlaceAcrossBlockEdges)
{
    // Two full blocks and three more records, so the last index is 2 * blockSize + 2 and the third
    // block is only partly filled.
    constexpr std::size_t count = 2 * RecordList<QString>::blockSize + 3;
    RecordList<QString> list;
    EXPECT_TRUE(list.empty());
    list.push_back(QString::number(0));
    // Taken while the list holds a single record, so all later growth has a chance to move it.
    const QString* first = &list.front();
    for (std::size_t i = 1; i < count; ++i)
        list.push_back(QString::number(i));
    EXPECT_EQ(&list.front(), first);
    ASSERT_EQ(list.size(), count);

    for (const std::size_t i : {std::size_t(0), RecordList<QString>::blockSize - 1, RecordList<QString>::blockSize,
                                2 * RecordList<QString>::blockSize, count - 1})
        EXPECT_EQ(list[i], QString::number(i)) << i;
    EXPECT_EQ(list.back(), QString::number(count - 1));

    EXPECT_EQ(std::distance(list.begin(), list.end()), std::ptrdiff_t(count));
    std::size_t expected = 0;
    for (const QString& record : list)
        EXPECT_EQ(record, QString::number(expected++));
    EXPECT_EQ(expected, count);

    auto it = list.begin() + std::ptrdiff_t(RecordList<QString>::blockSize);
    EXPECT_EQ(*it, QString::number(RecordList<QString>::blockSize));
    // Stepping back from the first record of the second block has to land on the last one of the
    // first block.
    EXPECT_EQ(*(it - 1), QString::number(RecordList<QString>::blockSize - 1));
    EXPECT_EQ(it[2], QString::number(RecordList<QString>::blockSize + 2));
    EXPECT_LT(list.begin(), it);
    const auto found = std::find(list.begin(), list.end(), QString::number(count - 2));
    EXPECT_EQ(found - list.begin(), std::ptrdiff_t(count - 2));
    static_assert(std::random_access_iterator<RecordList<QString>::const_iterator>);

    RecordList<QString> copy;
    for (const QString& record : list)
        copy.push_back(record);
    EXPECT_TRUE(copy == list);
    // Even an empty record makes the lengths differ, so equality cannot rest on the shared records
    // alone.
    copy.push_back(QString());
    EXPECT_FALSE(copy == list);
}

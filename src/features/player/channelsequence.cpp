/*
 * Reads channels out of a shared listing, through row numbers when there are any.
 */
#include "channelsequence.h"

ChannelSequence::ChannelSequence(SharedList<Channel> records, Rows rows)
    : m_records(std::move(records)), m_rows(std::move(rows))
{
}

int ChannelSequence::size() const
{
    if (!m_records)
        return 0;
    return int(m_rows ? m_rows->size() : m_records->size());
}

const Channel& ChannelSequence::at(int index) const
{
    // With rows {4, 9}, index 1 gives record 9; without rows it gives record 1. Neither lookup
    // checks its range.
    return (*m_records)[std::size_t(m_rows ? (*m_rows)[std::size_t(index)] : index)];
}

std::optional<ChannelSequence> ChannelSequence::fromVariant(const QVariant& value)
{
    // Just the exact type is accepted, with no QVariant conversion, which makes the cast below
    // valid.
    if (value.metaType() != QMetaType::fromType<ChannelSequence>())
        return std::nullopt;
    return *static_cast<const ChannelSequence*>(value.constData());
}

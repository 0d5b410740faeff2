#pragma once

#include "data/models/channel.h"
#include "data/repo/cataloglistings.h"

#include <QMetaType>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

// The channels a player can step through: a view of a listing the caller already holds (its
// shared records and, optionally, the rows it shows, in its order). Copying it copies two pointers,
// never a record, so handing a 300k-channel list to the player costs nothing.
class ChannelSequence
{
    Q_GADGET
    Q_PROPERTY(int size READ size CONSTANT)

public:
    using Rows = std::shared_ptr<const std::vector<int>>;

    ChannelSequence() = default;
    // Every record in listing order when `rows` is null; else the records at those rows.
    explicit ChannelSequence(SharedList<Channel> records, Rows rows = nullptr);

    int size() const;
    bool isEmpty() const { return size() == 0; }
    // `index` must be in 0..size()-1.
    const Channel& at(int index) const;
    // Whether both share the same listing (for tests: nothing was copied).
    bool sharesRecordsWith(const SharedList<Channel>& records) const { return m_records == records; }

    // The sequence a QVariant holds, or none.
    static std::optional<ChannelSequence> fromVariant(const QVariant& value);

private:
    SharedList<Channel> m_records;
    Rows m_rows;
};

Q_DECLARE_METATYPE(ChannelSequence)

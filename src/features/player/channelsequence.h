#pragma once

#include "data/models/channel.h"
#include "data/repo/cataloglistings.h"
#include "data/repo/recordview.h"

#include <QMetaType>
#include <QVariant>
#include <optional>

// The channels a player can step through: the view of a listing the caller shows (its shared
// records and the rows it shows, in its order), carried in a QVariant to the player page. Copying
// it copies two pointers, never a record, so handing a 300k-channel list to the player costs
// nothing. Rows that point outside the listing make it empty rather than unsafe.
class ChannelSequence
{
    Q_GADGET
    Q_PROPERTY(int size READ size CONSTANT)

public:
    using Rows = RecordRows;

    ChannelSequence() = default;
    explicit ChannelSequence(RecordView<Channel> view);
    // Every record in listing order when `rows` is null; else the records at those rows.
    explicit ChannelSequence(SharedList<Channel> records, Rows rows = nullptr);

    int size() const { return m_view.size(); }
    bool isEmpty() const { return size() == 0; }
    // `index` must be in 0..size()-1.
    const Channel& at(int index) const { return m_view[index]; }
    // Whether both share the same listing (for tests: nothing was copied).
    bool sharesRecordsWith(const SharedList<Channel>& records) const { return m_view.list() == records; }

    // The sequence a QVariant holds, or none.
    static std::optional<ChannelSequence> fromVariant(const QVariant& value);

private:
    RecordView<Channel> m_view;
};

Q_DECLARE_METATYPE(ChannelSequence)

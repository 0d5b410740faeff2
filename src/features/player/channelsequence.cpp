#include "channelsequence.h"

ChannelSequence::ChannelSequence(RecordView<Channel> view)
{
    if (view.isValid())
        m_view = std::move(view);
}

ChannelSequence::ChannelSequence(SharedList<Channel> records, Rows rows)
    : ChannelSequence(RecordView<Channel>(std::move(records), std::move(rows)))
{
}

std::optional<ChannelSequence> ChannelSequence::fromVariant(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<ChannelSequence>())
        return std::nullopt;
    return *static_cast<const ChannelSequence*>(value.constData());
}

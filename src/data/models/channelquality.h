#pragma once

// Picture quality a channel name announces. The order is the ranking; `unknown` ranks lowest.
enum class ChannelQuality { unknown, sd, hd, fullHd, ultraHd };

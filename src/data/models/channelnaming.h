#pragma once

#include "data/models/channelquality.h"

#include <QStringView>

// Reads the quality tier out of a channel name ("News HD", "Sport ᶠᴴᴰ", "Film 1080p").
class ChannelNaming
{
public:
    // Superscript and modifier letters fold to plain ones and the name is upper-cased; then the best quality
    // word that stands alone (digits may carry a "P") wins. No such word gives `unknown`.
    static ChannelQuality qualityOf(QStringView name);
};

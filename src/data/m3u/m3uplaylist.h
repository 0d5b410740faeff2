#pragma once

#include "data/models/category.h"
#include "data/models/channel.h"

#include <QList>
#include <QStringList>

// What an M3U playlist holds once read: its channels in file order, one group per distinct group
// name in order of first appearance, and how many entries had no usable address.
struct M3uPlaylist
{
    QList<Channel> channels;
    QList<Category> groups;
    int unusable = 0;
    // The guide (XMLTV) addresses the header names, in order, without repeats.
    QStringList guideUrls;
};

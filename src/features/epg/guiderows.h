#pragma once

#include "data/models/channel.h"
#include "data/models/clock.h"
#include "data/models/programme.h"

#include <QList>
#include <vector>

// The decisions behind the rows of a channel's guide: where a day heading goes and which programmes
// can be played from the provider's archive.
namespace GuideRows {

// For each programme, whether a day heading comes before it: the first one, and each one whose start
// (local time) falls on another day of the month or another month than the previous start. The year
// is not compared.
std::vector<bool> headings(const QList<Programme>& programmes);

// The channel keeps an archive, the programme has ended, and the provider marks it as archived.
bool catchupAvailable(const Channel& channel, const Programme& programme, const QDateTime& now = Clock::now());

// The row of the first programme on air, or -1.
int nowRow(const QList<Programme>& programmes, const QDateTime& now = Clock::now());

} // namespace GuideRows

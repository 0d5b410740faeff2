#pragma once

#include "data/models/channel.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <chrono>
#include <optional>

// Builds the archive address of an M3U channel for a past programme from the channel's catch-up
// form and source template. Calendar placeholders are written in UTC: a playlist cannot say which
// zone its server counts in, and UTC is what the template forms were made for. Pure.
namespace CatchupAddress {

// Nothing when the channel has no archive form, or its form cannot be applied to its address.
std::optional<QString> build(const Channel& channel, const QDateTime& start, std::chrono::seconds duration,
                             const QDateTime& now);

// Replaces the placeholders of a template: {utc} {start} ${start} (start, epoch seconds), {utcend}
// {end} ${end}, {lutc} {now} {timestamp} ${now} ${timestamp}, {duration} and {duration:N} (seconds,
// or whole N-second units), {offset} and {offset:N} (now minus start), {Y} {m} {d} {H} {M} {S}
// (the start's date and time), and {utc:FMT} / {end:FMT} / ${start:FMT} ... written with the letters
// Y m d H M S. Unknown placeholders stay as written.
QString fill(QStringView pattern, const QDateTime& start, const QDateTime& end, const QDateTime& now);

} // namespace CatchupAddress

#pragma once

#include "data/models/parentalpin.h"

// The device-wide parental controls: an optional PIN and two switches. No PIN means the controls
// are off, whatever the switches say.
struct ParentalControls
{
    std::optional<ParentalPin> pin;
    bool lockFlagged = false;
    bool lockSettings = false;

    struct Changes
    {
        std::optional<ParentalPin> pin;
        std::optional<bool> lockFlagged;
        std::optional<bool> lockSettings;
    };

    // Replaces the given fields. It cannot take the PIN away: removing it means the default record.
    ParentalControls copyWith(const Changes& changes) const;

    static ParentalControls fromJson(const Json& json);
    boost::json::object toJson() const;

    bool operator==(const ParentalControls&) const = default;
};

/*
 * Copies, reads and writes the parental control settings, with missing switches read as off.
 */
#include "data/models/parentalcontrols.h"

#include "core/json/json.h"

ParentalControls ParentalControls::copyWith(const Changes& changes) const
{
    // An absent change keeps the current value, while a given false does switch a lock off.
    return {changes.pin ? changes.pin : pin, changes.lockFlagged.value_or(lockFlagged),
            changes.lockSettings.value_or(lockSettings)};
}

ParentalControls ParentalControls::fromJson(const Json& json)
{
    return {ParentalPin::fromJson(json.object("pin")), json.boolean("lock_flagged", false),
            json.boolean("lock_settings", false)};
}

boost::json::object ParentalControls::toJson() const
{
    boost::json::object object;
    // No PIN is written as an explicit null.
    object["pin"] = pin ? boost::json::value(pin->toJson()) : boost::json::value(nullptr);
    object["lock_flagged"] = lockFlagged;
    object["lock_settings"] = lockSettings;
    return object;
}

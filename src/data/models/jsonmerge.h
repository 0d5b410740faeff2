#pragma once

#include "core/json/json.h"
#include "core/json/jsondocument.h"

// A new object made of `base` with every member of `over` put over it (`over` wins on equal keys), for the
// detail answers whose parts are read as one record. The result is parsed afresh so the lenient readers
// work on it; details come one per screen, so the text round trip costs nothing that matters.
JsonDocument jsonMerge(const Json& base, const Json& over);

#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <simdjson.h>

// The lenient coercions of one JSON value, shared by the keyed readers of Json and by records that
// hold a bare element. None throws: what cannot be read is absent (or the fallback).
namespace JsonValue {

bool isNull(simdjson::dom::element value);
// Trimmed non-empty text; numbers and booleans in their text form.
std::optional<QString> str(simdjson::dom::element value);
// Integers; reals and numeric texts rounded halves away from zero; "0x" hexadecimal; booleans 1 and 0.
std::optional<qint64> integer(simdjson::dom::element value);
// true/false, numbers (zero is false), and the words 1/true/yes/on, 0/false/no/off and "".
bool boolean(simdjson::dom::element value, bool fallback = false);
std::optional<double> decimal(simdjson::dom::element value);
// Epoch seconds or milliseconds, or ISO 8601 text; local time.
std::optional<QDateTime> dateTime(simdjson::dom::element value);
// An array's text forms, a text split at ",", ";" and "|", or any other value's text form.
QStringList strings(simdjson::dom::element value);
// The text untrimmed, numbers and booleans as `str` gives them, arrays and objects as compact JSON.
QString textForm(simdjson::dom::element value);

} // namespace JsonValue

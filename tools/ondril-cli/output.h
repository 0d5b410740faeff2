#pragma once

#include "core/failure.h"

#include <QString>
#include <boost/json/value.hpp>
#include <string_view>

// What the tool prints: JSON on standard output, one document or one line per event. Logs go to
// standard error.
namespace Output {

void print(const boost::json::value& value);
// Raw text straight to standard output, for documents written piece by piece.
void write(std::string_view text);
void flush();

boost::json::value text(const QString& text);
boost::json::value text(const std::optional<QString>& text);

// {"error": {"kind", "message", "key"}}; answers the exit code of a failure.
int error(const Failure& failure);
// A wrong command line: the error with the unknown kind and the usage as its message.
int usage(const QString& problem);

} // namespace Output

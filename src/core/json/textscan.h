#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <string_view>

// Allocation-free scanning of UTF-8 text for the lenient JSON readers: trimming, number literals
// and the text form of real numbers. Input that is not valid UTF-8 is never trimmed past.
namespace TextScan {

// Drops white space (as QChar::isSpace sees it, so also no-break and other Unicode spaces) at both ends.
std::string_view trimmed(std::string_view utf8);
// Every character, a byte order mark at the start too (it stays U+FEFF).
QString toQString(std::string_view utf8);

// Optional sign, then decimal digits or "0x" and hexadecimal digits; absent when it does not fit 64 bits.
// The text must already be trimmed.
std::optional<qint64> integerLiteral(std::string_view text);
// Optional sign, digits with an optional fraction and exponent; may be infinite (overflow, "inf").
std::optional<double> realLiteral(std::string_view text);
// Nearest integer, halves away from zero; absent when not finite or outside 64 bits.
std::optional<qint64> roundHalfAway(double value);
// Shortest digits that read back to the same number, always with a point or an exponent: 5.0 -> "5.0",
// 1e21 -> "1e+21", 1.5e-7 -> "1.5e-7".
QString realText(double value);

// ASCII case-insensitive equality with a lower-case word.
bool equalsLowerAscii(std::string_view text, std::string_view lowerWord);

} // namespace TextScan

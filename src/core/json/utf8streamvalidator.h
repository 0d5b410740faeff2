#pragma once

#include <string_view>

// Checks a byte stream for strict UTF-8 piece by piece. A character split between two pieces is
// completed with the next one, so any cut of a valid stream passes.
class Utf8StreamValidator
{
public:
    // False once the stream so far holds malformed UTF-8.
    bool add(std::string_view bytes);
    // False when the stream ends inside a character.
    bool finish() const { return m_pendingLength == 0; }

private:
    char m_pending[4] = {};
    int m_pendingLength = 0;
    int m_expectedLength = 0;
};

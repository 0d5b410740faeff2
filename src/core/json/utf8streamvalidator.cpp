#include "core/json/utf8streamvalidator.h"

#include <simdjson.h>

namespace {

// Bytes in a sequence that starts with this lead byte; 0 for a byte that cannot start one (the
// full validator rejects those).
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

} // namespace

bool Utf8StreamValidator::add(std::string_view bytes)
{
    if (m_pendingLength > 0) {
        const auto needed = size_t(m_expectedLength - m_pendingLength);
        const size_t taken = std::min(needed, bytes.size());
        for (size_t i = 0; i < taken && m_pendingLength < int(sizeof m_pending); ++i)
            m_pending[m_pendingLength++] = bytes[i];
        bytes.remove_prefix(taken);
        if (m_pendingLength < m_expectedLength)
            return true;
        m_pendingLength = 0;
        if (!simdjson::validate_utf8(m_pending, size_t(m_expectedLength)))
            return false;
    }
    // A sequence cut by the end of the piece waits for the rest.
    size_t cut = bytes.size();
    for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const int length = sequenceLength(c);
        if (length > int(back))
            cut = bytes.size() - back;
        break;
    }
    if (!simdjson::validate_utf8(bytes.data(), cut))
        return false;
    m_expectedLength = sequenceLength(static_cast<unsigned char>(bytes.size() > cut ? bytes[cut] : 0));
    for (size_t i = cut; i < bytes.size(); ++i)
        m_pending[m_pendingLength++] = bytes[i];
    return true;
}

/*
 * Compresses bodies with zlib and keeps up to eight results, found by the identity of the shared
 * body, not by its text.
 */
#include "gzipcache.h"

#include <zlib.h>

std::string GzipCache::gzip(std::string_view data)
{
    z_stream stream{};
    // Adding 16 to the window bits asks zlib for a gzip wrapper.
    deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out;
    out.resize(deflateBound(&stream, static_cast<uLong>(data.size())) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::shared_ptr<const std::string> GzipCache::compressed(const std::shared_ptr<const std::string>& plain)
{
    {
        std::lock_guard lock(m_mutex);
        for (const auto& item : m_items)
            if (item.plain == plain)
                return item.packed;
    }
    // Compressed outside the lock, so a long body does not hold up other threads.
    auto packed = std::make_shared<const std::string>(gzip(*plain));
    std::lock_guard lock(m_mutex);
    if (m_items.size() >= 8)
        m_items.erase(m_items.begin());
    // Holding plain keeps its address from being reused by another body while the entry lives.
    m_items.push_back({plain, packed});
    return packed;
}

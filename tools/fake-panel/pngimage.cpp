/*
 * Builds a one-colour picture in memory: solid() lays out the pixel rows, packs them with zlib and
 * has chunk() frame each block after the PNG signature.
 */
#include "pngimage.h"

#include <zlib.h>

namespace {

// Most significant byte first, as PNG wants: 0x01020304 becomes 01 02 03 04.
void put32(std::string& out, std::uint32_t v)
{
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

// The length counts the data alone, while the checksum covers type and data. The type must have
// four characters.
void chunk(std::string& out, const char* type, const std::string& data)
{
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    put32(out, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

} // namespace

std::string PngImage::solid(int width, int height, std::uint32_t rgb)
{
    std::string header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header += "\x08\x02\x00\x00\x00"; // 8-bit RGB, no interlace
    std::string raw;
    raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y) {
        // Each row starts with filter type 0, so a 2 by 2 image takes 2 * (1 + 6) = 14 bytes.
        raw += '\0';
        for (int x = 0; x < width; ++x) {
            raw += static_cast<char>(rgb >> 16);
            raw += static_cast<char>(rgb >> 8);
            raw += static_cast<char>(rgb);
        }
    }
    // Goes in as the room available and comes back as the packed length, to which the buffer is
    // then cut.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 6);
    packed.resize(size);
    std::string out = "\x89PNG\r\n\x1a\n";
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

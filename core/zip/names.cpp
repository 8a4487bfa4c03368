#include "core/zip/detail/names.hpp"

#include "core/text/utf8.hpp"
#include "core/zip/detail/bytes_le.hpp"

#include <zlib.h>

namespace ondrel::zip::detail {
namespace {

// CP437's upper half (0x80 to 0xFF) as UTF-8; the lower half is ASCII.
constexpr const char* kCp437High[128] = {
    "\xc3\x87", "\xc3\xbc", "\xc3\xa9", "\xc3\xa2", "\xc3\xa4", "\xc3\xa0", "\xc3\xa5", "\xc3\xa7",  // 80
    "\xc3\xaa", "\xc3\xab", "\xc3\xa8", "\xc3\xaf", "\xc3\xae", "\xc3\xac", "\xc3\x84", "\xc3\x85",  // 88
    "\xc3\x89", "\xc3\xa6", "\xc3\x86", "\xc3\xb4", "\xc3\xb6", "\xc3\xb2", "\xc3\xbb", "\xc3\xb9",  // 90
    "\xc3\xbf", "\xc3\x96", "\xc3\x9c", "\xc2\xa2", "\xc2\xa3", "\xc2\xa5", "\xe2\x82\xa7", "\xc6\x92",  // 98
    "\xc3\xa1", "\xc3\xad", "\xc3\xb3", "\xc3\xba", "\xc3\xb1", "\xc3\x91", "\xc2\xaa", "\xc2\xba",  // A0
    "\xc2\xbf", "\xe2\x8c\x90", "\xc2\xac", "\xc2\xbd", "\xc2\xbc", "\xc2\xa1", "\xc2\xab", "\xc2\xbb",  // A8
    "\xe2\x96\x91", "\xe2\x96\x92", "\xe2\x96\x93", "\xe2\x94\x82", "\xe2\x94\xa4", "\xe2\x95\xa1", "\xe2\x95\xa2", "\xe2\x95\x96",  // B0
    "\xe2\x95\x95", "\xe2\x95\xa3", "\xe2\x95\x91", "\xe2\x95\x97", "\xe2\x95\x9d", "\xe2\x95\x9c", "\xe2\x95\x9b", "\xe2\x94\x90",  // B8
    "\xe2\x94\x94", "\xe2\x94\xb4", "\xe2\x94\xac", "\xe2\x94\x9c", "\xe2\x94\x80", "\xe2\x94\xbc", "\xe2\x95\x9e", "\xe2\x95\x9f",  // C0
    "\xe2\x95\x9a", "\xe2\x95\x94", "\xe2\x95\xa9", "\xe2\x95\xa6", "\xe2\x95\xa0", "\xe2\x95\x90", "\xe2\x95\xac", "\xe2\x95\xa7",  // C8
    "\xe2\x95\xa8", "\xe2\x95\xa4", "\xe2\x95\xa5", "\xe2\x95\x99", "\xe2\x95\x98", "\xe2\x95\x92", "\xe2\x95\x93", "\xe2\x95\xab",  // D0
    "\xe2\x95\xaa", "\xe2\x94\x98", "\xe2\x94\x8c", "\xe2\x96\x88", "\xe2\x96\x84", "\xe2\x96\x8c", "\xe2\x96\x90", "\xe2\x96\x80",  // D8
    "\xce\xb1", "\xc3\x9f", "\xce\x93", "\xcf\x80", "\xce\xa3", "\xcf\x83", "\xc2\xb5", "\xcf\x84",  // E0
    "\xce\xa6", "\xce\x98", "\xce\xa9", "\xce\xb4", "\xe2\x88\x9e", "\xcf\x86", "\xce\xb5", "\xe2\x88\xa9",  // E8
    "\xe2\x89\xa1", "\xc2\xb1", "\xe2\x89\xa5", "\xe2\x89\xa4", "\xe2\x8c\xa0", "\xe2\x8c\xa1", "\xc3\xb7", "\xe2\x89\x88",  // F0
    "\xc2\xb0", "\xe2\x88\x99", "\xc2\xb7", "\xe2\x88\x9a", "\xe2\x81\xbf", "\xc2\xb2", "\xe2\x96\xa0", "\xc2\xa0",  // F8
};

// The Unicode path extra field: version 1, CRC-32 of the stored name, then the UTF-8 name.
std::optional<std::string_view> unicode_path_field(std::string_view stored, std::string_view extra) {
    constexpr std::uint16_t kUnicodePathId = 0x7075;
    std::size_t pos = 0;
    while (pos + 4 <= extra.size()) {
        const std::uint16_t id = load16(extra.data() + pos);
        const std::uint16_t size = load16(extra.data() + pos + 2);
        pos += 4;
        if (size > extra.size() - pos) return std::nullopt;
        if (id == kUnicodePathId && size >= 5 && extra[pos] == 1) {
            const std::uint32_t crc = load32(extra.data() + pos + 1);
            const auto* name = reinterpret_cast<const Bytef*>(stored.data());
            if (crc != static_cast<std::uint32_t>(::crc32_z(0, name, stored.size()))) return std::nullopt;
            return extra.substr(pos + 5, size - 5);
        }
        pos += size;
    }
    return std::nullopt;
}

}  // namespace

std::string cp437_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out.push_back(c);
        } else {
            out += kCp437High[u - 0x80];
        }
    }
    return out;
}

std::optional<std::string> decode_entry_name(std::string_view stored, std::uint16_t flags,
                                             std::uint16_t version_made_by, std::string_view extra) {
    if (flags & kFlagUtf8) {
        if (!text::is_valid_utf8(stored)) return std::nullopt;
        return std::string(stored);
    }
    if (const auto unicode = unicode_path_field(stored, extra); unicode && text::is_valid_utf8(*unicode)) {
        return std::string(*unicode);
    }
    const unsigned host = version_made_by >> 8;
    const bool dos_family = host == 0 || host == 6 || host == 11 || host == 14;
    if (!dos_family && text::is_valid_utf8(stored)) return std::string(stored);
    return cp437_to_utf8(stored);
}

}  // namespace ondrel::zip::detail

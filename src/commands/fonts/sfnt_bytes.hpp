#pragma once
// Big-endian reads from font file bytes; the caller has checked the bounds.
#include <cstdint>
#include <span>

namespace ondrel::app::fonts {

inline std::uint32_t sfnt_u32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}
inline std::uint16_t sfnt_u16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}

}  // namespace ondrel::app::fonts

#pragma once
// Checked big-endian reads over font bytes. Every reader of the embedded-font routines goes
// through holds() or the optional readers before it touches a byte, so a hostile font can only
// make them answer none, never read past its end.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ondrel::ooxml::detail {

using FontSpan = std::span<const std::uint8_t>;

// True when the len bytes at `at` lie inside data (no overflow for any 64-bit at and len).
inline bool holds(FontSpan data, std::uint64_t at, std::uint64_t len) {
    return at <= data.size() && len <= data.size() - at;
}

// Unchecked reads, for positions already validated with holds().
inline std::uint16_t be16_at(FontSpan data, std::size_t at) {
    return std::uint16_t(data[at] << 8 | data[at + 1]);
}
inline std::uint32_t be32_at(FontSpan data, std::size_t at) {
    return std::uint32_t(be16_at(data, at)) << 16 | be16_at(data, at + 2);
}

inline std::optional<std::uint16_t> be16(FontSpan data, std::uint64_t at) {
    if (!holds(data, at, 2)) return std::nullopt;
    return be16_at(data, std::size_t(at));
}
inline std::optional<std::uint32_t> be32(FontSpan data, std::uint64_t at) {
    if (!holds(data, at, 4)) return std::nullopt;
    return be32_at(data, std::size_t(at));
}

inline void put_be16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}
inline void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put_be16(out, std::uint16_t(v >> 16));
    put_be16(out, std::uint16_t(v));
}

}  // namespace ondrel::ooxml::detail

#include "src/commands/fonts/standalone_face.hpp"

#include <cstring>

#include "src/commands/fonts/sfnt_bytes.hpp"

namespace ondrel::app::fonts {
namespace {

constexpr auto u32 = sfnt_u32;
constexpr auto u16 = sfnt_u16;
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 24);
    b[at + 1] = static_cast<std::uint8_t>(v >> 16);
    b[at + 2] = static_cast<std::uint8_t>(v >> 8);
    b[at + 3] = static_cast<std::uint8_t>(v);
}

bool single_font_signature(std::uint32_t tag) {
    return tag == 0x00010000 || tag == 0x74727565 /* true */ || tag == 0x4F54544F /* OTTO */;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> standalone_face_bytes(std::span<const std::uint8_t> file,
                                                               std::uint32_t face_index) {
    if (file.size() < 12) return std::nullopt;
    const std::uint32_t signature = u32(file, 0);
    if (single_font_signature(signature)) {
        if (face_index != 0) return std::nullopt;
        return std::vector<std::uint8_t>(file.begin(), file.end());
    }
    if (signature != 0x74746366 /* ttcf */) return std::nullopt;
    const std::uint32_t count = u32(file, 8);
    if (face_index >= count || 12 + 4 * std::uint64_t{face_index} + 4 > file.size()) return std::nullopt;
    const std::size_t directory = u32(file, 12 + 4 * std::size_t{face_index});
    if (directory + 12 > file.size()) return std::nullopt;
    const std::uint16_t tables = u16(file, directory + 4);
    if (directory + 12 + 16 * std::size_t{tables} > file.size()) return std::nullopt;

    // Same header and records, the tables laid out after them on four-byte boundaries.
    std::vector<std::uint8_t> out(file.begin() + directory, file.begin() + directory + 12 + 16 * tables);
    std::size_t head = 0;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = 12 + 16 * i;
        const std::uint32_t offset = u32(file, directory + record + 8);
        const std::uint32_t length = u32(file, directory + record + 12);
        if (std::uint64_t{offset} + length > file.size()) return std::nullopt;
        while (out.size() % 4 != 0) out.push_back(0);
        if (u32(file, directory + record) == 0x68656164 /* head */ && length >= 12) head = out.size();
        put32(out, record + 8, static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), file.begin() + offset, file.begin() + offset + length);
    }
    while (out.size() % 4 != 0) out.push_back(0);
    if (head != 0) {
        // The whole-file checksum changed with the layout: restate head's adjustment.
        put32(out, head + 8, 0);
        std::uint32_t sum = 0;
        for (std::size_t at = 0; at < out.size(); at += 4) sum += u32(out, at);
        put32(out, head + 8, 0xB1B0AFBAu - sum);
    }
    return out;
}

}  // namespace ondrel::app::fonts

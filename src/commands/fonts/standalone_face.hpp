#pragma once
// One face of a font file as a font file of its own: a face of a collection ("ttcf") is rebuilt
// from its table directory; a plain TrueType or OpenType font at index 0 is copied unchanged.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ondrel::app::fonts {

std::optional<std::vector<std::uint8_t>> standalone_face_bytes(std::span<const std::uint8_t> file,
                                                               std::uint32_t face_index);

}  // namespace ondrel::app::fonts

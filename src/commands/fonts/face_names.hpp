#pragma once
// The full font names a face's name table gives, for the index of full names.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ondrel::app::fonts {

// Name records with id 4 that decode to text (Unicode platform; Windows platform with encoding 0
// or 1; both UTF-16BE): the English (United States) Windows records first, then the others, each
// group in record order. Nothing for a file or face index that cannot be read.
std::vector<std::string> face_full_names(std::span<const std::uint8_t> file, std::uint32_t face_index);

}  // namespace ondrel::app::fonts

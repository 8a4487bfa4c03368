#pragma once
// Counting the characters of XML character data as written in a part: an entity reference is one
// character, the save pipeline's hidden markers none (a picture marker one).
#include <cstddef>
#include <string_view>

namespace ondrel::docs::reader {

struct TextUnit {
    std::size_t bytes = 0;  // at least 1 for a non-empty text
    std::size_t chars = 0;  // 0 or 1
};

// The first unit of a non-empty text.
TextUnit next_text_unit(std::string_view text);
// The sum of the units' counts over the whole text.
std::size_t count_text_units(std::string_view text);

}  // namespace ondrel::docs::reader

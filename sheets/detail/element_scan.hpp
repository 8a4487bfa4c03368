#pragma once
// Cutting elements out of XML text without parsing it, for the blocks the save puts back byte for
// byte (differential formats, print layout, extension lists). An element is "<name" followed by
// one of the accepted characters (so that longer names starting with the same letters are passed
// over), up to its first ">"; when that closes "/>" the element ends there, otherwise after the
// first "</name>" that follows.
#include <cstddef>
#include <optional>
#include <string_view>

namespace ondrel::sheets::detail {

// What an element whose end tag never comes gives.
enum class Unclosed { stops_the_scan, is_its_start_tag };

struct ElementSpan {
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the element
};

// The next element of that name at or after `from`; none when there is none or the scan stops.
std::optional<ElementSpan> next_element(std::string_view text, std::size_t from, std::string_view name,
                                        std::string_view followers, Unclosed unclosed);

// The element at the first "<name" of the text only: none when that occurrence is followed by
// another character than the followers (a longer name), or its start tag never ends. An element
// whose end tag never comes is its start tag.
std::optional<ElementSpan> first_element(std::string_view text, std::string_view name, std::string_view followers);

}  // namespace ondrel::sheets::detail

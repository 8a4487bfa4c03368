#pragma once
// Where a byte string stops being UTF-8, for the messages that must say so ("invalid utf-8
// sequence of 2 bytes from index 5", "incomplete utf-8 byte sequence from index 7"). The yes/no
// question is core's text::is_valid_utf8; this only explains a failure.
#include <cstddef>
#include <string>
#include <string_view>

namespace ondrel::serde::detail {

struct Utf8Fault {
    std::size_t valid_up_to = 0;  // bytes before the first bad sequence
    std::size_t error_length = 0;  // bytes of the bad sequence; 0 when the text ends inside it
};

// The first fault of a text that is not valid UTF-8 (the text must be invalid).
Utf8Fault find_utf8_fault(std::string_view bytes);

// "invalid utf-8 sequence of {n} bytes from index {i}" or "incomplete utf-8 byte sequence from
// index {i}".
std::string describe_utf8_fault(const Utf8Fault& fault);

// Length of the well-formed sequence that starts at bytes[0], or 0 when it is not one (used by
// scanners that walk text byte by byte).
std::size_t utf8_sequence_length(std::string_view bytes);

}  // namespace ondrel::serde::detail

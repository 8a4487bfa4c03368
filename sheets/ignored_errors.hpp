#pragma once
// A worksheet's `ignoredErrors` element (ranges whose error-checking marks are off), which the
// model does not interpret: cut out as text at open, written back unchanged at save.
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets {

// The first unprefixed `ignoredErrors` element, byte for byte from its "<" to the end of its end
// tag (or of its self-closing tag); absent when there is none, it is never closed or the part is
// not UTF-8.
std::optional<std::string> extract_ignored_errors_raw(std::string_view worksheet);

}  // namespace ondrel::sheets

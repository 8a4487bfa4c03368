#pragma once
// Where a text stops being UTF-8, for the error texts that name a part that is not UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets::detail {

// None when the bytes are well-formed UTF-8; otherwise a description of the first fault with its
// byte offset.
std::optional<std::string> utf8_error(std::string_view bytes);

}  // namespace ondrel::sheets::detail

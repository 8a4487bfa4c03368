#pragma once
// Standard base64 (RFC 4648, with padding), for raw bodies and binary answers carried inside JSON
// lines.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::platform {

std::string base64_encode(std::span<const unsigned char> bytes);
// Nothing when the text is not canonical padded base64.
std::optional<std::vector<unsigned char>> base64_decode(std::string_view text);

}  // namespace ondrel::platform

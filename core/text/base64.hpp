#pragma once
// Standard Base64 (A-Z, a-z, 0-9, "+", "/", "=" padding), as stored files and package caches keep
// binary parts inside text. Decoding is strict: no white space, no missing or misplaced padding,
// no other alphabet, and unused trailing bits must be zero, so every text has one meaning.
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace ondrel::text {

std::string base64_encode(std::string_view bytes);
// The Portuguese reason on failure.
Result<std::string, std::string> base64_decode(std::string_view text);

}  // namespace ondrel::text

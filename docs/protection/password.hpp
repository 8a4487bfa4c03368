#pragma once
// The document-protection password of WordprocessingML (ECMA-376 agile hash, SHA-512 only): the
// hash of a password and the check of a password against the attributes kept from a file. The
// protection guards editing, not reading, so a check never decides whether a file can be read.
#include <cstdint>
#include <string>
#include <string_view>

#include "docs/model/document.hpp"

namespace ondrel::docs::protection {

inline constexpr std::uint32_t kDefaultSpinCount = 100'000;
// A file may ask for any 32-bit spin count, one SHA-512 per unit; past this the check answers
// unverifiable instead of hashing for minutes.
inline constexpr std::uint32_t kMaxSpinCount = 10'000'000;

enum class PasswordVerdict : std::uint8_t { Wrong, Right, Unverifiable };

// Base64 of SHA-512(salt + UTF-16LE password), iterated `spin_count` times over (hash + i LE32).
std::string protection_password_hash(std::string_view password, std::string_view salt, std::uint32_t spin_count);

PasswordVerdict verify_protection_password(const DocumentProtection& protection, std::string_view password);

}  // namespace ondrel::docs::protection

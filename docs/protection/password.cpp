#include "docs/protection/password.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/text/base64.hpp"
#include "core/text/utf8.hpp"
#include "docs/package/value_parsers.hpp"
#include "docs/sections/tag_attributes.hpp"

namespace ondrel::docs::protection {
namespace {

std::optional<std::string_view> first_attribute(const std::vector<std::pair<std::string, std::string>>& attributes,
                                                std::string_view name) {
    for (const auto& [key, value] : attributes) {
        if (key == name) return std::string_view(value);
    }
    return std::nullopt;
}

// An optional "+" then decimal digits within 32 bits; anything else is absent.
std::optional<std::uint32_t> attribute_u32(std::string_view text) {
    const auto value = parse_plus_decimal(text, UINT32_MAX);
    if (!value) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

}  // namespace

std::string protection_password_hash(std::string_view password, std::string_view salt, std::uint32_t spin_count) {
    std::string input(salt);
    for (const std::uint8_t byte : sections::utf16le_bytes(password)) input.push_back(static_cast<char>(byte));
    std::array<unsigned char, SHA512_DIGEST_LENGTH + 4> buffer{};
    // One context and one fetched algorithm for every round: the one-shot call looks the
    // algorithm up again each time, which costs more than hashing the 68 bytes.
    const std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> md(EVP_MD_fetch(nullptr, "SHA512", nullptr), &EVP_MD_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    const auto digest = [&](const void* data, std::size_t size) {
        unsigned int length = 0;
        return md && context && EVP_DigestInit_ex2(context.get(), md.get(), nullptr) == 1 &&
               EVP_DigestUpdate(context.get(), data, size) == 1 &&
               EVP_DigestFinal_ex(context.get(), buffer.data(), &length) == 1;
    };
    if (!digest(input.data(), input.size())) {
        SHA512(reinterpret_cast<const unsigned char*>(input.data()), input.size(), buffer.data());
    }
    for (std::uint32_t i = 0; i < spin_count; ++i) {
        for (int b = 0; b < 4; ++b) buffer[SHA512_DIGEST_LENGTH + b] = static_cast<unsigned char>(i >> (8 * b));
        if (!digest(buffer.data(), buffer.size())) SHA512(buffer.data(), buffer.size(), buffer.data());
    }
    return text::base64_encode(
        std::string_view(reinterpret_cast<const char*>(buffer.data()), SHA512_DIGEST_LENGTH));
}

PasswordVerdict verify_protection_password(const DocumentProtection& protection, std::string_view password) {
    const auto attributes = sections::parse_tag_attributes(text::trim(protection.raw_attrs));
    const auto hash = first_attribute(attributes, "w:hash");
    if (!hash) return PasswordVerdict::Unverifiable;
    const auto salt_text = first_attribute(attributes, "w:salt");
    if (!salt_text) return PasswordVerdict::Unverifiable;
    auto salt = text::base64_decode(*salt_text);
    if (!salt) return PasswordVerdict::Unverifiable;
    const auto sid_text = first_attribute(attributes, "w:cryptAlgorithmSid");
    const auto sid = sid_text ? attribute_u32(*sid_text) : std::nullopt;
    if (sid != 14U) return PasswordVerdict::Unverifiable;
    std::uint32_t spin_count = kDefaultSpinCount;
    if (const auto spin_text = first_attribute(attributes, "w:cryptSpinCount")) {
        const auto spin = attribute_u32(*spin_text);
        if (!spin || *spin > kMaxSpinCount) return PasswordVerdict::Unverifiable;
        spin_count = *spin;
    }
    return protection_password_hash(password, *salt, spin_count) == *hash ? PasswordVerdict::Right
                                                                         : PasswordVerdict::Wrong;
}

}  // namespace ondrel::docs::protection

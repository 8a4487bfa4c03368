#include "mail/calendar/dav_text.hpp"

#include <optional>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"

namespace ondrel::mail::calendar {
namespace {

// Longest reference name looked at: the ";" must come within 32 bytes of the "&".
constexpr std::size_t kMaxReferenceBytes = 32;

std::optional<char32_t> numeric_reference(std::string_view digits, unsigned base) {
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        if (digit >= base) return std::nullopt;
        value = value * base + digit;
        if (value > 0xFFFF'FFFFu) return std::nullopt;
    }
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(value);
}

std::optional<std::string> reference_text(std::string_view name) {
    if (name == "lt") return "<";
    if (name == "gt") return ">";
    if (name == "amp") return "&";
    if (name == "quot") return "\"";
    if (name == "apos") return "'";
    if (name.size() < 2 || name.front() != '#') return std::nullopt;
    name.remove_prefix(1);
    const bool hex = name.front() == 'x' || name.front() == 'X';
    const auto code = hex ? numeric_reference(name.substr(1), 16) : numeric_reference(name, 10);
    if (!code) return std::nullopt;
    std::string out;
    text::append_utf8(out, *code);
    return out;
}

}  // namespace

std::string decode_entities(std::string_view text) {
    if (text.find('&') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '&') {
            out.push_back(c);
            ++i;
            continue;
        }
        const std::size_t semi = text.substr(i + 1, kMaxReferenceBytes).find(';');
        if (semi != std::string_view::npos) {
            if (const auto decoded = reference_text(text.substr(i + 1, semi))) {
                out += *decoded;
                i += semi + 2;
                continue;
            }
        }
        out.push_back('&');
        ++i;
    }
    return out;
}

std::string encode_dav_resource_name(std::string_view uid) {
    std::string out;
    out.reserve(uid.size());
    for (char c : uid) {
        switch (c) {
            case ' ': out += "%20"; break;
            case '#': out += "%23"; break;
            case '/': out += "%2F"; break;
            case '?': out += "%3F"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::string truncate_at_char_boundary(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return std::string(text);
    std::size_t cut = max_bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut));
}

Result<std::string, std::string> normalize_calendar_url(std::string_view typed) {
    const std::string_view trimmed = text::trim(typed);
    const std::size_t separator = trimmed.find("://");
    if (trimmed.empty() || separator == std::string_view::npos) return std::unexpected(std::string(typed));
    const std::string scheme = text::ascii_lower(trimmed.substr(0, separator));
    const std::string_view rest = trimmed.substr(separator + 3);
    if (scheme == "http" || scheme == "https") return scheme + "://" + std::string(rest);
    if (scheme == "webcal" || scheme == "webcals") return "https://" + std::string(rest);
    return std::unexpected(std::string(typed));
}

}  // namespace ondrel::mail::calendar

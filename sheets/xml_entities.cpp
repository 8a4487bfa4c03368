#include "sheets/xml_entities.hpp"

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "sheets/detail/xml_attr.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace ondrel::sheets {
namespace {

std::string_view after_last_colon(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view after_first_colon(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Attribute names and values are short and nearly always ASCII: that check needs no call.
bool valid_utf8(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return text::is_valid_utf8(text);
    }
    return true;
}

int digit_value(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code point of a "#..." reference body, or none when it is not a Unicode scalar value.
std::optional<char32_t> character_reference(std::string_view body) {
    body.remove_prefix(1);  // '#'
    const bool hex = !body.empty() && (body[0] == 'x' || body[0] == 'X');
    if (hex) body.remove_prefix(1);
    if (!body.empty() && body[0] == '+') body.remove_prefix(1);
    if (body.empty()) return std::nullopt;
    const std::uint64_t base = hex ? 16 : 10;
    std::uint64_t value = 0;
    for (const char c : body) {
        const int d = digit_value(c, hex);
        if (d < 0) return std::nullopt;
        value = value * base + static_cast<std::uint64_t>(d);
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(value);
}

// The text a reference body stands for, appended to out; false when it is no reference.
bool append_reference(std::string& out, std::string_view body) {
    if (body == "lt") return out += '<', true;
    if (body == "gt") return out += '>', true;
    if (body == "amp") return out += '&', true;
    if (body == "quot") return out += '"', true;
    if (body == "apos") return out += '\'', true;
    if (body.size() < 2 || body[0] != '#') return false;
    const auto c = character_reference(body);
    if (!c) return false;
    text::append_utf8(out, *c);
    return true;
}

const char* entity_of(char c) {
    switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        case '\'': return "&apos;";
        default: return nullptr;
    }
}

void append_escaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (const char* entity = entity_of(c)) {
            out += entity;
        } else {
            out += c;
        }
    }
}

std::string replace_all(std::string_view text, char from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == from) {
            out += to;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> read_attr(const xml::Event& tag, std::string_view name) {
    std::optional<std::string> out;
    read_attrs(tag, std::span(&name, 1), std::span(&out, 1));
    return out;
}

void read_attrs(const xml::Event& tag, std::span<const std::string_view> names, std::span<std::optional<std::string>> out) {
    constexpr std::size_t kMaxNames = 8;
    std::array<bool, kMaxNames> done{};
    std::size_t open = 0;
    for (std::size_t i = 0; i < names.size() && i < kMaxNames; ++i) {
        out[i].reset();
        done[i] = !valid_utf8(names[i]);
        open += done[i] ? 0 : 1;
    }
    if (open == 0) return;
    detail::visit_qualified_raw_attrs(tag, [&](std::string_view key, std::string_view raw) {
        const std::string_view key_local = after_last_colon(key);
        for (std::size_t i = 0; i < names.size() && i < kMaxNames; ++i) {
            if (done[i]) continue;
            const std::string_view local = after_last_colon(names[i]);
            // A key that is not UTF-8 counts as the empty text; checked only where it decides.
            const bool matches = key == names[i] || key_local == local;
            if (matches ? !valid_utf8(key) && !local.empty() : !local.empty() || valid_utf8(key)) continue;
            out[i] = valid_utf8(raw) ? std::move(unescape_xml(raw)).to_string() : std::string{};
            done[i] = true;
            --open;
        }
        return open > 0;
    });
}

MaybeOwnedText unescape_xml(std::string_view text) {
    std::size_t i = text.find('&');
    if (i == std::string_view::npos) return MaybeOwnedText::borrowed(text);
    std::string out;
    out.reserve(text.size());
    out.append(text.substr(0, i));
    while (i < text.size()) {
        const char c = text[i];
        if (c != '&') {
            out += c;
            ++i;
            continue;
        }
        const std::size_t semi = text.substr(i + 1, 32).find(';');
        if (semi != std::string_view::npos && append_reference(out, text.substr(i + 1, semi))) {
            i += semi + 2;
            continue;
        }
        out += '&';
        ++i;
    }
    return MaybeOwnedText::owned(std::move(out));
}

std::optional<MaybeOwnedText> unescape_attr_value(const xml::Attribute& attribute) {
    if (!text::is_valid_utf8(attribute.raw_value)) return std::nullopt;
    return unescape_xml(attribute.raw_value);
}

MaybeOwnedText unescape_attr_value_or_empty(const xml::Attribute& attribute) {
    auto value = unescape_attr_value(attribute);
    return value ? std::move(*value) : MaybeOwnedText::borrowed({});
}

std::string local_name_lossy(std::string_view name) { return text::to_utf8_lossy(after_last_colon(name)); }

std::string local_name_strict(std::string_view name) { return std::string(local_name_strict_view(name)); }

std::string_view local_name_strict_view(std::string_view name) {
    if (!valid_utf8(name)) return {};
    return after_first_colon(name);
}

std::string local_name_first_colon_lossy(std::string_view name) { return text::to_utf8_lossy(after_first_colon(name)); }

MaybeOwnedText escape_xml(std::string_view text) {
    if (text.find_first_of("&<>\"'") == std::string_view::npos) return MaybeOwnedText::borrowed(text);
    std::string out;
    out.reserve(text.size() + 8);
    append_escaped(out, text);
    return MaybeOwnedText::owned(std::move(out));
}

std::string escape_xml_string(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text);
    return out;
}

std::string escape_xml_text(std::string_view text) {
    std::string out = replace_all(text, '&', "&amp;");
    out = replace_all(out, '<', "&lt;");
    out = replace_all(out, '>', "&gt;");
    out = replace_all(out, '"', "&quot;");
    return replace_all(out, '\'', "&apos;");
}

void append_raw_attribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    append_escaped(out, value);
    out += '"';
}

std::string format_xml_number(double value) {
    if (!std::isfinite(value)) return "0";
    if (std::fabs(value) < 1e15 && std::trunc(value) == value) {
        return std::to_string(static_cast<std::int64_t>(value));
    }
    // Fixed notation without a precision is the shortest text that reads back to the value; the
    // largest double needs 309 digits.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc{}) return "0";
    return std::string(buffer, end);
}

std::optional<bool> read_bool_val_attr(const xml::Event& tag) {
    const auto v = read_attr(tag, "val");
    if (!v) return std::nullopt;
    if (v->size() == 1) return *v == "1";
    return text::equals_ignoring_ascii_case(*v, "true");
}

}  // namespace ondrel::sheets

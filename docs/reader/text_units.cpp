// Character counting over written XML text; see text_units.hpp.
#include "docs/reader/text_units.hpp"



namespace ondrel::docs::reader {
namespace {

// "<prefix><digits>__" at the start of the text: its length, or 0.
std::size_t marker_length(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return 0;
    std::size_t at = prefix.size();
    const std::size_t digits = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == digits || !text.substr(at).starts_with("__")) return 0;
    return at + 2;
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t entity_length(std::string_view text) {
    for (const std::string_view named : {"&lt;", "&gt;", "&amp;", "&quot;", "&apos;"}) {
        if (text.starts_with(named)) return named.size();
    }
    if (!text.starts_with("&#")) return 0;
    const bool hex = text.size() > 2 && (text[2] == 'x');
    std::size_t at = hex ? 3 : 2;
    const std::size_t first = at;
    while (at < text.size() && at <= 11 && (hex ? is_hex(text[at]) : is_digit(text[at]))) ++at;
    if (at == first || at >= text.size() || at > 11 || text[at] != ';') return 0;
    return at + 1;
}

std::size_t utf8_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

}  // namespace

TextUnit next_text_unit(std::string_view text) {
    if (text.empty()) return {};
    if (text.starts_with("__")) {
        for (const std::string_view hidden : {"__TABSTOP:", "__PSHD:", "__RSHD:", "__RPRX:", "__DROPCAP:"}) {
            if (const std::size_t n = marker_length(text, hidden)) return {n, 0};
        }
        if (const std::size_t n = marker_length(text, "__IDRW:")) return {n, 1};
    }
    if (text.front() == '&') {
        const std::size_t n = entity_length(text);
        return {n == 0 ? 1 : n, 1};
    }
    const std::size_t n = utf8_length(static_cast<unsigned char>(text.front()));
    return {n <= text.size() ? n : text.size(), 1};
}

std::size_t count_text_units(std::string_view text) {
    std::size_t chars = 0;
    while (!text.empty()) {
        const TextUnit unit = next_text_unit(text);
        chars += unit.chars;
        text.remove_prefix(unit.bytes);
    }
    return chars;
}

}  // namespace ondrel::docs::reader

// Small judgements of text shared by the reconstruction steps: list markers, headings, the key by
// which running headers repeat, a line's text, and the positions of a ruled table's rules.
#include <algorithm>
#include <array>
#include <cmath>

#include <unicode/uchar.h>

#include "core/text/utf8.hpp"
#include "docs/pdf/reconstrucao.hpp"

namespace ondrel::docs::pdf {

namespace {

// Bullet glyphs as text, including those of the Symbol and Wingdings fonts that Word writes in
// the private-use area.
constexpr std::array<std::string_view, 20> kBulletTexts = {
    "*",      "-",      "\u00B7", "\u2022", "\u2023", "\u2013", "\u2043", "\u25A0", "\u25A1", "\u25AA",
    "\u25AB", "\u25CB", "\u25CF", "\u25E6", "\u2713", "\u27A2", "\uF076", "\uF0A7", "\uF0B7", "\uF0D8"};

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_roman_letter(char c) { return std::string_view("IVXivx").find(c) != std::string_view::npos; }

bool is_numbering(std::string_view t) {
    if (t.starts_with('(')) t.remove_prefix(1);
    if (!t.ends_with(')') && !t.ends_with('.')) return false;
    const std::string_view inner = t.substr(0, t.size() - 1);
    if (inner.empty() || inner.size() > 4) return false;
    if (std::ranges::all_of(inner, is_ascii_digit)) return true;
    if (inner.size() == 1 && is_ascii_letter(inner[0])) return true;
    return std::ranges::all_of(inner, is_roman_letter);
}

}  // namespace

ListMarkerKind list_marker_kind(const TextFragment& fragment) {
    // Word's "o" bullet of the second list level, drawn in Courier New.
    if (fragment.text == "o" && fragment.font_name.find("Courier") != std::string::npos) return ListMarkerKind::Bullet;
    const std::string_view t = text::trim(fragment.text);
    if (t.empty()) return ListMarkerKind::None;
    if (std::ranges::find(kBulletTexts, t) != kBulletTexts.end()) return ListMarkerKind::Bullet;
    if (t.size() == 1) return ListMarkerKind::None;
    return is_numbering(t) ? ListMarkerKind::Numbered : ListMarkerKind::None;
}

std::optional<float> is_heading_block(std::span<const TextLine> lines, float body_size) {
    if (lines.empty() || lines.size() > 4) return std::nullopt;
    std::size_t characters = 0;
    float largest = 0;
    for (const TextLine& line : lines) {
        characters += text::count_code_points(join_fragment_texts(line.fragments));
        largest = std::fmax(largest, line.size);
    }
    if (characters < 1 || characters > 250) return std::nullopt;
    if (largest - body_size >= 1.0f && largest >= 1.15f * body_size) return largest;
    return std::nullopt;
}

std::string text_fingerprint(std::string_view text) {
    std::string key;
    key.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = text::next_code_point(text, at);
        if (text::is_white_space(c)) continue;
        if (c >= U'0' && c <= U'9') {
            key += '#';
        } else if (c >= U'A' && c <= U'Z') {
            key += static_cast<char>(c - U'A' + U'a');
        } else {
            text::append_utf8(key, c);
        }
    }
    return key;
}

std::string join_fragment_texts(std::span<const TextFragment> fragments) {
    std::string joined;
    for (std::size_t i = 0; i < fragments.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += fragments[i].text;
    }
    return joined;
}

bool is_alphanumeric_char(char32_t c) {
    if (c < 0x80) return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    const auto u = static_cast<UChar32>(c);
    if (u_isUAlphabetic(u)) return true;
    const auto type = u_charType(u);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::optional<char32_t> last_visible_character(std::string_view text) {
    text = text::trim_end(text);
    if (text.empty()) return std::nullopt;
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    return text::next_code_point(text, start);
}

bool is_small_letter(char32_t c) {
    if (c < 0x80) return c >= U'a' && c <= U'z';
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE);
}

std::vector<float> cluster_positions(std::vector<float> values, float tolerance) {
    std::stable_sort(values.begin(), values.end(), total_less);
    std::vector<float> kept;
    for (const float value : values) {
        if (kept.empty()) {
            kept.push_back(value);
            continue;
        }
        const float distance = std::fabs(value - kept.back());
        if (std::isnan(distance) || distance > tolerance) kept.push_back(value);
    }
    return kept;
}

}  // namespace ondrel::docs::pdf

#include "sheets/reader/shared_formula.hpp"

#include "sheets/formula/entry_points.hpp"
#include "sheets/formula/reference.hpp"
#include "sheets/formula/translation.hpp"

#include <cstddef>

namespace ondrel::sheets::reader {
namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) {
    return is_letter(c) || is_digit(c) || c == '_' || c == '.' || c == '$' || c == '\\' ||
           static_cast<unsigned char>(c) >= 0x80;
}

std::size_t skip_brackets(std::string_view text, std::size_t pos) {
    int depth = 0;
    for (std::size_t i = pos; i < text.size(); ++i) {
        if (text[i] == '[') ++depth;
        if (text[i] == ']' && --depth == 0) return i + 1;
    }
    return text.size();
}

// The word [$]letters[$]digits when it is a whole cell reference, moved; none otherwise.
std::optional<std::string> shifted_reference(std::string_view word, char next, std::int32_t dr, std::int32_t dc) {
    if (next == '(' || next == '!') return std::nullopt;
    std::size_t i = 0;
    formula::CellRefToken ref;
    if (i < word.size() && word[i] == '$') {
        ref.col_absolute = true;
        ++i;
    }
    const std::size_t letters_start = i;
    while (i < word.size() && is_letter(word[i])) ++i;
    const std::size_t letters = i - letters_start;
    if (letters == 0 || letters > 3) return std::nullopt;
    if (i < word.size() && word[i] == '$') {
        ref.row_absolute = true;
        ++i;
    }
    const std::size_t digits_start = i;
    while (i < word.size() && is_digit(word[i])) ++i;
    if (i != word.size() || i == digits_start || i - digits_start > 7) return std::nullopt;
    for (std::size_t k = letters_start; k < letters_start + letters; ++k) {
        const char c = word[k];
        ref.text += c >= 'a' ? static_cast<char>(c - 32) : c;
    }
    ref.text += word.substr(digits_start);
    formula::shift_cell_reference(ref, dr, dc);
    std::size_t split = 0;
    while (split < ref.text.size() && is_letter(ref.text[split])) ++split;
    std::string out;
    if (ref.col_absolute) out += '$';
    out += ref.text.substr(0, split);
    if (ref.row_absolute) out += '$';
    out += ref.text.substr(split);
    return out;
}

}  // namespace

std::string shift_formula_text(std::string_view text, std::int32_t row_offset, std::int32_t column_offset) {
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const std::size_t end = formula::skip_quoted(text, i, c);
            out.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        if (c == '[') {
            const std::size_t end = skip_brackets(text, i);
            out.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        if (!is_name_char(c)) {
            out += c;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && is_name_char(text[end])) ++end;
        const std::string_view word = text.substr(i, end - i);
        const char next = end < text.size() ? text[end] : '\0';
        const bool starts_like_reference = is_letter(word.front()) || word.front() == '$';
        if (auto moved = starts_like_reference ? shifted_reference(word, next, row_offset, column_offset) : std::nullopt) {
            out += *moved;
        } else {
            out.append(word);
        }
        i = end;
    }
    return out;
}

}  // namespace ondrel::sheets::reader

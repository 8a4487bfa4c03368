#include "sheets/formula/reference.hpp"

#include "core/text/utf8.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/model/a1.hpp"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace ondrel::sheets::formula {
namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::size_t run(std::string_view t, std::size_t i, bool (*pred)(char)) {
    std::size_t j = i;
    while (j < t.size() && pred(t[j])) ++j;
    return j - i;
}

std::string upper_copy(std::string_view t) {
    std::string s(t);
    for (char& c : s) c = upper(c);
    return s;
}

bool read_switch_from_environment() {
    const char* raw = std::getenv("ONDREL_XLSX_COLUNA_INTEIRA");
    return whole_column_switch_from(raw ? std::optional<std::string_view>(raw) : std::nullopt);
}

// -1: no override; 0 or 1: the value tests asked for.
std::atomic<int> g_override{-1};

// A cell reference made of letters, an optional "$" and digits, starting at `i`.
struct LettersDigits {
    std::size_t letters_end = 0;
    bool dollar = false;
    std::size_t digits_begin = 0;
    std::size_t digits_end = 0;
};

LettersDigits scan_letters_digits(std::string_view t, std::size_t i) {
    LettersDigits s;
    s.letters_end = i + run(t, i, is_letter);
    std::size_t j = s.letters_end;
    if (j < t.size() && t[j] == '$') {
        s.dollar = true;
        ++j;
    }
    s.digits_begin = j;
    s.digits_end = j + run(t, j, detail::is_ascii_digit);
    return s;
}

CellRefToken cell_token(std::string_view letters, std::string_view digits, bool col_abs, bool row_abs) {
    CellRefToken tok;
    tok.text = upper_copy(letters);
    tok.text.append(digits);
    tok.col_absolute = col_abs;
    tok.row_absolute = row_abs;
    return tok;
}

enum class PartKind { Absent, Absolute, Relative, Invalid };
struct R1C1Part {
    PartKind kind = PartKind::Invalid;
    std::int64_t value = 0;
    std::size_t length = 0;
};

std::optional<std::int64_t> read_i64(std::string_view digits, bool negative) {
    std::int64_t v = 0;
    for (char c : digits) {
        const int d = c - '0';
        if (v > (std::numeric_limits<std::int64_t>::max() - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return negative ? -v : v;
}

R1C1Part parse_r1c1_part(std::string_view t, std::size_t i) {
    if (i >= t.size() || (t[i] != '[' && !detail::is_ascii_digit(t[i]))) return {PartKind::Absent, 1, 0};
    if (detail::is_ascii_digit(t[i])) {
        const std::size_t n = run(t, i, detail::is_ascii_digit);
        const auto v = read_i64(t.substr(i, n), false);
        if (!v) return {};
        return {PartKind::Absolute, *v, n};
    }
    std::size_t j = i + 1;
    bool negative = false;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) {
        negative = t[j] == '-';
        ++j;
    }
    const std::size_t n = run(t, j, detail::is_ascii_digit);
    if (n == 0 || j + n >= t.size() || t[j + n] != ']') return {};
    const auto v = read_i64(t.substr(j, n), negative);
    if (!v || *v == std::numeric_limits<std::int64_t>::max()) return {};
    return {PartKind::Relative, *v + 1, j + n + 1 - i};
}

}  // namespace

bool whole_column_switch_from(std::optional<std::string_view> value) {
    if (!value || !text::is_valid_utf8(*value)) return true;
    const std::string lower = detail::ascii_lower_copy(text::trim(*value));
    return !(lower == "0" || lower == "false" || lower == "off");
}

bool whole_column_references_enabled() {
    const int forced = g_override.load(std::memory_order_relaxed);
    if (forced >= 0) return forced == 1;
    static const bool from_environment = read_switch_from_environment();
    return from_environment;
}

void set_whole_column_references_for_testing(std::optional<bool> value) {
    g_override.store(value ? (*value ? 1 : 0) : -1, std::memory_order_relaxed);
}

std::optional<ReadRef> parse_whole_column(std::string_view t) {
    if (!whole_column_references_enabled()) return std::nullopt;
    std::size_t i = 0;
    ColRangeToken tok;
    if (i < t.size() && t[i] == '$') {
        tok.inicio_absoluta = true;
        ++i;
    }
    const std::size_t first = run(t, i, is_letter);
    if (first == 0 || first > 3) return std::nullopt;
    tok.col_inicio = upper_copy(t.substr(i, first));
    i += first;
    if (i >= t.size() || t[i] != ':') return std::nullopt;
    ++i;
    if (i < t.size() && t[i] == '$') {
        tok.fim_absoluta = true;
        ++i;
    }
    const std::size_t second = run(t, i, is_letter);
    if (second == 0 || second > 3) return std::nullopt;
    tok.col_fim = upper_copy(t.substr(i, second));
    i += second;
    if (i < t.size() && (detail::is_ascii_digit(t[i]) || t[i] == '!')) return std::nullopt;
    return ReadRef{std::move(tok), i};
}

RefRead parse_dollar_reference(std::string_view t) {
    if (auto whole = parse_whole_column(t)) return {std::move(whole), {}};
    const LettersDigits s = scan_letters_digits(t, 1);
    if (s.letters_end == 1) return {std::nullopt, "$ sem letras de coluna"};
    if (s.digits_end == s.digits_begin) return {std::nullopt, "$ sem dígitos de linha"};
    return {ReadRef{cell_token(t.substr(1, s.letters_end - 1), t.substr(s.digits_begin, s.digits_end - s.digits_begin),
                               true, s.dollar),
                    s.digits_end},
            {}};
}

RefRead parse_reference_after_bang(std::string_view t) {
    if (t.empty()) return {std::nullopt, "cellref após '!' vazio"};
    if (auto whole = parse_whole_column(t)) return {std::move(whole), {}};
    if (t[0] == '$') return parse_dollar_reference(t);
    const LettersDigits s = scan_letters_digits(t, 0);
    if (s.letters_end == 0) return {std::nullopt, "cellref após '!' sem letras de coluna"};
    if (s.digits_end == s.digits_begin) return {std::nullopt, "cellref após '!' sem dígitos de linha"};
    return {ReadRef{cell_token(t.substr(0, s.letters_end), t.substr(s.digits_begin, s.digits_end - s.digits_begin),
                               false, s.dollar),
                    s.digits_end},
            {}};
}

std::optional<ReadRef> parse_r1c1_reference(std::string_view t) {
    if (t.empty() || (t[0] != 'R' && t[0] != 'r')) return std::nullopt;
    const R1C1Part row = parse_r1c1_part(t, 1);
    if (row.kind == PartKind::Invalid) return std::nullopt;
    std::size_t i = 1 + row.length;
    if (i >= t.size() || (t[i] != 'C' && t[i] != 'c')) return std::nullopt;
    ++i;
    const R1C1Part col = parse_r1c1_part(t, i);
    if (col.kind == PartKind::Invalid) return std::nullopt;
    if (row.kind == PartKind::Absent && col.kind == PartKind::Absent && i < t.size() &&
        (is_letter(t[i]) || detail::is_ascii_digit(t[i]))) {
        return std::nullopt;
    }
    if (row.value < 1 || col.value < 1) return std::nullopt;
    CellRefToken tok;
    tok.text = column_letters(static_cast<std::uint64_t>(col.value - 1)) + std::to_string(row.value);
    tok.col_absolute = col.kind == PartKind::Absolute;
    tok.row_absolute = row.kind == PartKind::Absolute;
    return ReadRef{std::move(tok), i + col.length};
}

std::optional<SheetRangeEnd> parse_sheet_range_end(std::string_view t, std::size_t pos) {
    if (pos + 1 >= t.size() || t[pos] != ':' || !is_letter(t[pos + 1])) return std::nullopt;
    std::size_t j = pos + 1;
    while (j < t.size() && (is_letter(t[j]) || detail::is_ascii_digit(t[j]) || t[j] == '.' || t[j] == '_')) ++j;
    std::size_t end = j;
    while (end > pos + 1 && t[end - 1] == '.') --end;
    if (end >= t.size() || t[end] != '!') return std::nullopt;
    return SheetRangeEnd{std::string(t.substr(pos + 1, end - pos - 1)), end + 1};
}

}  // namespace ondrel::sheets::formula

#include "sheets/formula/estruturadas.hpp"
#include "sheets/detail/ascii.hpp"

#include "core/hash/siphash.hpp"
#include "core/text/utf8.hpp"
#include "sheets/detail/unicode.hpp"
#include "sheets/formula/translation.hpp"
#include "sheets/model/a1.hpp"

#include <algorithm>

namespace ondrel::sheets::formula {
namespace {

// The character at `pos` and the position after it.
char32_t char_at(std::string_view t, std::size_t pos, std::size_t& next) {
    next = pos;
    return detail::next_code_point(t, next);
}

bool non_ascii_letter_or_digit(char32_t cp) { return cp >= 0x80 && (detail::is_alphabetic(cp) || detail::is_numeric(cp)); }

// Letters and digits, ".", "\" and "_" continue a table name.
bool is_name_char(char32_t cp) {
    if (cp < 0x80) {
        const char c = static_cast<char>(cp);
        return detail::is_ascii_letter(c) || detail::is_ascii_digit(c) || c == '.' || c == '\\' || c == '_';
    }
    return non_ascii_letter_or_digit(cp);
}

bool is_name_start(char32_t cp) {
    if (cp < 0x80) {
        const char c = static_cast<char>(cp);
        return detail::is_ascii_letter(c) || c == '\\' || c == '_';
    }
    return detail::is_alphabetic(cp);
}

// The character that ends at `end` (the one before position `end`), or 0 at the start.
char32_t char_before(std::string_view t, std::size_t end) {
    if (end == 0) return 0;
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(t[start]) & 0xC0) == 0x80) --start;
    std::size_t next = start;
    return detail::next_code_point(t, next);
}

std::string_view reference_name(const SheetsTable& table) {
    return table.display_name.empty() ? std::string_view(table.name) : std::string_view(table.display_name);
}

bool same_name(std::string_view a, std::string_view b) {
    if (detail::is_ascii(a) && detail::is_ascii(b)) return detail::ascii_iequals(a, b);
    return detail::lower_full(a) == detail::lower_full(b);
}

bool contains_ascii_ci(std::string_view haystack, std::string_view needle) {
    if (needle.empty() || needle.size() > haystack.size()) return needle.empty();
    for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
        if (detail::ascii_iequals(haystack.substr(i, needle.size()), needle)) return true;
    }
    return false;
}

// "B2" to zero-based (row, column): letters in either case, then an optional "+" and a row of at
// least 1; blanks around are allowed.
std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_a1_cell(std::string_view text) {
    const std::string_view t = text::trim(text);
    std::size_t i = 0;
    std::uint64_t col = 0;
    while (i < t.size() && detail::is_ascii_letter(t[i])) {
        const auto digit = static_cast<std::uint64_t>(detail::ascii_upper(t[i]) - 'A' + 1);
        if (col > (UINT64_MAX - digit) / 26) return std::nullopt;
        col = col * 26 + digit;
        ++i;
    }
    if (i == 0 || i == t.size()) return std::nullopt;
    if (t[i] == '+') ++i;
    if (i == t.size()) return std::nullopt;
    std::uint64_t row = 0;
    for (; i < t.size(); ++i) {
        if (!detail::is_ascii_digit(t[i])) return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(t[i] - '0');
        if (row > (UINT64_MAX - digit) / 10) return std::nullopt;
        row = row * 10 + digit;
    }
    if (row == 0) return std::nullopt;
    return std::pair{row - 1, col - 1};
}

std::string quoted_sheet(std::string_view name) {
    std::string out = "'";
    for (char c : name) {
        out.push_back(c);
        if (c == '\'') out.push_back('\'');
    }
    out += "'!";
    return out;
}

void add_flags(TableSpecifier& specifier, const SpecialItem& item) {
    specifier.all = specifier.all || item.all;
    specifier.headers = specifier.headers || item.headers;
    specifier.data = specifier.data || item.data;
    specifier.totals = specifier.totals || item.totals;
    specifier.this_row = specifier.this_row || item.this_row;
}

bool any_flag(const TableSpecifier& s) { return s.all || s.headers || s.data || s.totals || s.this_row; }

TableSpecifier data_rows() {
    TableSpecifier s;
    s.data = true;
    return s;
}

// The first table named `name` (its reference name, any case) of the first sheet where it is
// found with a readable range.
std::optional<TableBounds> find_named_table(const std::vector<Sheet>& sheets, std::string_view name) {
    for (const Sheet& sheet : sheets) {
        for (const SheetsTable& table : sheet.tables) {
            if (!same_name(name, reference_name(table))) continue;
            if (auto bounds = table_bounds(sheet.name, table)) return bounds;
            break;
        }
    }
    return std::nullopt;
}

class Resolver {
public:
    Resolver(std::string_view text, const Workbook& wb, std::string_view sheet, std::uint64_t row, std::uint64_t col)
        : t_(text), wb_(wb), sheet_(sheet), row_(row), col_(col) {}

    std::optional<std::string> run() {
        std::size_t i = 0;
        while (i < t_.size()) {
            const char c = t_[i];
            if (c == '"' || c == '\'') {
                i = skip_quoted(t_, i, c);
                continue;
            }
            std::size_t next = 0;
            const char32_t cp = char_at(t_, i, next);
            std::optional<std::size_t> after;
            if (is_name_start(cp)) {
                after = name(i, next);
            } else if (c == '[') {
                after = current_table(i);
            } else {
                after = next;
            }
            if (!after) return std::nullopt;
            i = *after;
        }
        if (!out_) return std::nullopt;
        out_->append(t_.substr(copied_));
        return std::move(*out_);
    }

private:
    void replace(std::size_t start, std::size_t end, std::string_view with) {
        if (!out_) out_.emplace().reserve(t_.size() + 32);
        out_->append(t_.substr(copied_, start - copied_));
        out_->append(with);
        copied_ = end;
    }

    // An identifier from `start`; a table name is rewritten with its brackets, if any. Returns
    // where the scan goes on, or none when the formula is to be left unresolved.
    std::optional<std::size_t> name(std::size_t start, std::size_t next) {
        std::size_t end = next;
        while (end < t_.size()) {
            std::size_t after = 0;
            if (!is_name_char(char_at(t_, end, after))) break;
            end = after;
        }
        const char32_t before = char_before(t_, start);
        const bool glued = before != 0 && (is_name_char(before) || before == '!' || before == '$');
        const char following = end < t_.size() ? t_[end] : '\0';
        if (glued || following == '!' || following == '(') return end;
        const auto bounds = find_named_table(wb_.sheets, t_.substr(start, end - start));
        if (!bounds) return end;
        if (following != '[') {
            replace(start, end, structured_ref_to_a1(*bounds, data_rows(), row_));
            return end;
        }
        const auto close = matching_bracket(t_, end);
        if (!close) return std::nullopt;
        const auto specifier = parse_table_specifier(t_.substr(end + 1, *close - end - 2));
        if (specifier) replace(start, *close, structured_ref_to_a1(*bounds, *specifier, row_));
        return *close;
    }

    // A bracket without a table name: the table that holds the current cell, unless the run is
    // part of a name, an external-workbook index ([1]) or an external workbook ([Livro.xlsx]A1).
    std::optional<std::size_t> current_table(std::size_t open) {
        const auto close = matching_bracket(t_, open);
        if (!close) return std::nullopt;
        const std::string_view content = t_.substr(open + 1, *close - open - 2);
        const char32_t before = char_before(t_, open);
        std::size_t unused = 0;
        const char32_t after = *close < t_.size() ? char_at(t_, *close, unused) : 0;
        const bool book_index =
            !content.empty() && content.find_first_not_of("0123456789") == std::string_view::npos;
        const bool external =
            after == '\'' || (after < 0x80 && (detail::is_ascii_letter(static_cast<char>(after)) ||
                                               detail::is_ascii_digit(static_cast<char>(after)))) ||
            non_ascii_letter_or_digit(after);
        if ((before != 0 && is_name_char(before)) || book_index || external) return *close;
        const auto specifier = parse_table_specifier(content);
        if (!specifier) return *close;
        const auto bounds = find_table_at_cell(wb_.sheets, sheet_, row_, col_);
        if (!bounds) return *close;
        replace(open, *close, structured_ref_to_a1(*bounds, *specifier, row_));
        return *close;
    }

    std::string_view t_;
    const Workbook& wb_;
    std::string_view sheet_;
    std::uint64_t row_;
    std::uint64_t col_;
    std::optional<std::string> out_;
    std::size_t copied_ = 0;
};

}  // namespace

std::optional<SpecialItem> special_item_kind(std::string_view item) {
    std::string s = detail::lower_full(text::trim(item));
    for (std::size_t p; (p = s.find("ç")) != std::string::npos;) s.replace(p, std::string_view("ç").size(), "c");
    SpecialItem out;
    if (s == "#all" || s == "#tudo") {
        out.all = true;
    } else if (s == "#data" || s == "#dados") {
        out.data = true;
    } else if (s == "#headers" || s == "#cabecalhos") {
        out.headers = true;
    } else if (s == "#totals" || s == "#totais") {
        out.totals = true;
    } else if (s == "#this row" || s == "#esta linha") {
        out.this_row = true;
    } else {
        return std::nullopt;
    }
    return out;
}

std::string unescape_item_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'') {
            if (++i == text.size()) break;
        }
        out.push_back(text[i]);
    }
    return out;
}

std::uint64_t workbook_fingerprint(const std::vector<Sheet>& sheets) {
    hash::SipHasher13 h;
    for (const Sheet& sheet : sheets) {
        for (const SheetsTable& table : sheet.tables) {
            h.write_text(sheet.name);
            h.write_text(reference_name(table));
            h.write_text(table.range);
            h.write_u64(table.columns.size());
            for (const std::string& column : table.columns) h.write_text(column);
            h.write_u8(table.has_header_row ? 1 : 0);
            h.write_u8(table.has_totals_row ? 1 : 0);
        }
    }
    return h.finish();
}

std::optional<std::string> resolve_structured_refs(std::string_view formula, const Workbook& workbook,
                                                   std::string_view current_sheet, std::uint64_t current_row,
                                                   std::uint64_t current_column) {
    bool any_table = false;
    bool named = false;
    for (const Sheet& sheet : workbook.sheets) {
        for (const SheetsTable& table : sheet.tables) {
            any_table = true;
            named = named || contains_ascii_ci(formula, reference_name(table));
        }
    }
    if (!any_table) return std::nullopt;
    if (!named && formula.find('[') == std::string_view::npos) return std::nullopt;
    return Resolver(formula, workbook, current_sheet, current_row, current_column).run();
}

std::optional<TableSpecifier> parse_table_specifier(std::string_view content) {
    const std::string_view t = text::trim(content);
    if (t.empty()) return data_rows();
    if (t.front() == '#') {
        const auto item = special_item_kind(t);
        if (!item) return std::nullopt;
        TableSpecifier specifier;
        add_flags(specifier, *item);
        return specifier;
    }
    if (t.front() == '[') {
        auto specifier = parse_item_list(t);
        if (specifier && !any_flag(*specifier)) specifier->data = true;
        return specifier;
    }
    if (t.front() == '@') {
        TableSpecifier specifier;
        const std::string_view rest = text::trim(t.substr(1));
        if (rest.starts_with('[')) {
            const auto list = parse_item_list(rest);
            if (!list) return std::nullopt;
            specifier.first_column = list->first_column;
            specifier.last_column = list->last_column;
        } else if (!rest.empty()) {
            specifier.first_column = unescape_item_text(rest);
            specifier.last_column = specifier.first_column;
        }
        specifier.this_row = true;
        return specifier;
    }
    TableSpecifier specifier = data_rows();
    specifier.first_column = unescape_item_text(content);
    specifier.last_column = specifier.first_column;
    return specifier;
}

std::optional<TableSpecifier> parse_item_list(std::string_view content) {
    TableSpecifier specifier;
    bool span = false;
    for (std::size_t i = 0; i < content.size();) {
        const char c = content[i];
        if (c == '[') {
            const auto close = matching_bracket(content, i);
            if (!close) return std::nullopt;
            const std::string_view item = content.substr(i + 1, *close - i - 2);
            i = *close;
            if (item.starts_with('#')) {
                const auto special = special_item_kind(item);
                if (!special) return std::nullopt;
                add_flags(specifier, *special);
                continue;
            }
            std::string column = unescape_item_text(item);
            if (span) {
                if (!specifier.first_column) return std::nullopt;
                specifier.last_column = std::move(column);
                span = false;
            } else {
                specifier.first_column = column;
                specifier.last_column = std::move(column);
            }
            continue;
        }
        if (c == ',' || c == ';') {
            ++i;
            continue;
        }
        if (c == ':') {
            span = true;
            ++i;
            continue;
        }
        std::size_t next = 0;
        if (!text::is_white_space(char_at(content, i, next))) return std::nullopt;
        i = next;
    }
    return specifier;
}

std::optional<TableBounds> find_table_at_cell(const std::vector<Sheet>& sheets, std::string_view sheet_name,
                                              std::uint64_t row, std::uint64_t column) {
    const auto index = find_sheet_index(sheets, sheet_name);
    if (!index) return std::nullopt;
    const Sheet& sheet = sheets[*index];
    for (const SheetsTable& table : sheet.tables) {
        auto bounds = table_bounds(sheet.name, table);
        if (bounds && bounds->top <= row && row <= bounds->bottom && bounds->left <= column &&
            column <= bounds->right) {
            return bounds;
        }
    }
    return std::nullopt;
}

std::optional<TableBounds> table_bounds(std::string_view sheet_name, const SheetsTable& table) {
    std::string range = table.range;
    std::erase(range, '$');
    const std::size_t colon = range.find(':');
    const std::string_view whole = range;
    const auto a = parse_a1_cell(whole.substr(0, colon));
    const auto b = colon == std::string::npos ? a : parse_a1_cell(whole.substr(colon + 1));
    if (!a || !b) return std::nullopt;
    return TableBounds{std::string(sheet_name),
                       &table,
                       std::min(a->first, b->first),
                       std::min(a->second, b->second),
                       std::max(a->first, b->first),
                       std::max(a->second, b->second)};
}

std::optional<std::uint64_t> find_table_column(const SheetsTable& table, std::uint64_t left, std::string_view name) {
    const std::string_view wanted = text::trim(name);
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (same_name(text::trim(table.columns[i]), wanted)) return left + i;
    }
    return std::nullopt;
}

std::string structured_ref_to_a1(const TableBounds& b, const TableSpecifier& s, std::uint64_t current_row) {
    std::uint64_t first_col = b.left;
    std::uint64_t last_col = b.right;
    if (s.first_column && s.last_column) {
        const auto x = find_table_column(*b.table, b.left, *s.first_column);
        const auto y = find_table_column(*b.table, b.left, *s.last_column);
        if (!x || !y) return "#REF!";
        first_col = std::min(*x, *y);
        last_col = std::max(*x, *y);
    }
    const std::uint64_t h = b.table->has_header_row ? 1 : 0;
    const std::uint64_t t = b.table->has_totals_row ? 1 : 0;
    const bool header = b.table->has_header_row;
    const bool totals = b.table->has_totals_row;
    const std::uint64_t last_data = b.bottom >= t ? b.bottom - t : 0;
    std::uint64_t first_row = 0;
    std::uint64_t last_row = 0;
    if (s.this_row) {
        if (current_row < b.top + h || current_row > last_data) return "#VALUE!";
        first_row = last_row = current_row;
    } else if (s.all) {
        first_row = b.top;
        last_row = b.bottom;
    } else if (s.headers && s.totals) {
        if (!header || !totals) return "#REF!";
        first_row = b.top;
        last_row = b.bottom;
    } else if (s.headers) {
        if (!header) return "#REF!";
        first_row = b.top;
        last_row = s.data ? std::max(b.top, last_data) : b.top;
    } else if (s.totals) {
        if (!totals) return "#REF!";
        first_row = s.data ? b.top + h : b.bottom;
        last_row = b.bottom;
    } else {
        first_row = b.top + h;
        last_row = last_data;
    }
    if (first_row > last_row) return "#REF!";
    std::string out = quoted_sheet(b.sheet_name);
    out += '$' + column_letters(first_col) + '$' + std::to_string(first_row + 1);
    if (first_row != last_row || first_col != last_col) {
        out += ":$" + column_letters(last_col) + '$' + std::to_string(last_row + 1);
    }
    return out;
}

}  // namespace ondrel::sheets::formula

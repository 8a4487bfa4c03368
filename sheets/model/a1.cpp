#include "sheets/model/a1.hpp"

#include <algorithm>

namespace ondrel::sheets {

std::string column_letters(std::uint64_t col) {
    char buf[16];
    int n = 0;
    std::uint64_t v = col + 1;
    while (v > 0) {
        const std::uint64_t rem = (v - 1) % 26;
        buf[n++] = static_cast<char>('A' + rem);
        v = (v - 1) / 26;
    }
    std::string out(buf, static_cast<std::size_t>(n));
    std::reverse(out.begin(), out.end());
    return out;
}

std::string format_cell_ref(std::uint32_t row, std::uint32_t col) {
    return column_letters(col) + std::to_string(std::uint64_t{row} + 1);
}

std::optional<A1Cell> parse_a1_cell(std::string_view t) {
    A1Cell cell;
    std::size_t i = 0;
    if (i < t.size() && t[i] == '$') {
        cell.col_absolute = true;
        ++i;
    }
    std::uint32_t col = 0;
    std::size_t letters = 0;
    for (; i < t.size() && letters < 4; ++i, ++letters) {
        char c = t[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c < 'A' || c > 'Z') break;
        col = col * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
    }
    if (letters == 0 || letters > 3 || col > kGridCols) return std::nullopt;
    if (i < t.size() && t[i] == '$') {
        cell.row_absolute = true;
        ++i;
    }
    std::uint64_t row = 0;
    std::size_t digits = 0;
    for (; i < t.size(); ++i, ++digits) {
        const char c = t[i];
        if (c < '0' || c > '9') return std::nullopt;
        row = row * 10 + static_cast<std::uint64_t>(c - '0');
        if (row > kGridRows) return std::nullopt;
    }
    if (digits == 0 || row == 0) return std::nullopt;
    cell.col = col - 1;
    cell.row = static_cast<std::uint32_t>(row - 1);
    return cell;
}

std::optional<A1Range> parse_a1_range(std::string_view text) {
    const std::size_t colon = text.find(':');
    const auto first = parse_a1_cell(text.substr(0, colon));
    if (!first) return std::nullopt;
    if (colon == std::string_view::npos) return A1Range{*first, *first};
    const auto last = parse_a1_cell(text.substr(colon + 1));
    if (!last) return std::nullopt;
    A1Range range{*first, *last};
    if (range.first.row > range.last.row) std::swap(range.first.row, range.last.row);
    if (range.first.col > range.last.col) std::swap(range.first.col, range.last.col);
    return range;
}

std::string quote_sheet_name(std::string_view name) {
    const bool plain = name.empty() || ((name[0] < '0' || name[0] > '9') &&
                                        std::all_of(name.begin(), name.end(), [](char c) {
                                            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                                   (c >= '0' && c <= '9') || c == '_';
                                        }));
    if (plain) return std::string(name);
    std::string out = "'";
    for (char c : name) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

}  // namespace ondrel::sheets

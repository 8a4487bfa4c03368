#include "sheets/external_links.hpp"

#include "sheets/detail/unicode.hpp"

#include <algorithm>
#include <limits>

namespace ondrel::sheets {

std::optional<std::pair<std::uint32_t, std::string_view>> parse_external_book_index(std::string_view s) {
    if (s.empty() || s[0] != '[') return std::nullopt;
    const std::size_t close = s.find(']', 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view digits = s.substr(1, close - 1);
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
        if (n > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return std::pair{static_cast<std::uint32_t>(n), s.substr(close + 1)};
}

const ExternalSheetCache* find_external_sheet(const std::vector<ExternalLink>& links, std::uint32_t index,
                                              std::string_view sheet_name) {
    const auto link = std::find_if(links.begin(), links.end(), [&](const ExternalLink& l) { return l.index == index; });
    if (link == links.end()) return nullptr;
    for (const auto& sheet : link->sheets) {
        if (sheet.name == sheet_name) return &sheet;
    }
    const std::string wanted = detail::lower_full(sheet_name);
    for (const auto& sheet : link->sheets) {
        if (detail::lower_full(sheet.name) == wanted) return &sheet;
    }
    return nullptr;
}

std::optional<CellValue> external_cached_value(const std::vector<ExternalLink>& links, std::uint32_t index,
                                               std::string_view sheet_name, std::uint64_t row, std::uint64_t col) {
    const ExternalSheetCache* sheet = find_external_sheet(links, index, sheet_name);
    if (sheet == nullptr) return std::nullopt;
    const auto it = std::lower_bound(sheet->cells.begin(), sheet->cells.end(), std::pair{row, col},
                                     [](const ExternalCachedCell& c, const std::pair<std::uint64_t, std::uint64_t>& key) {
                                         return std::pair<std::uint64_t, std::uint64_t>{c.row, c.col} < key;
                                     });
    if (it != sheet->cells.end() && it->row == row && it->col == col) return it->value;
    return CellValue::empty();
}

}  // namespace ondrel::sheets

#include "sheets/model/cell_ref.hpp"

#include "core/text/utf8.hpp"

#include <algorithm>
#include <limits>
#include <string>

namespace ondrel::sheets {
namespace {

constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::uint16_t clamp_col(std::uint32_t col) { return static_cast<std::uint16_t>(std::min<std::uint32_t>(col, 65535)); }

}  // namespace

std::optional<CellPos> parse_sheet_cell_ref(std::string_view text) {
    // Nearly every reference has no blank around it: the Unicode trim runs only when one may.
    const auto plain = [](char c) { return c > ' ' && static_cast<unsigned char>(c) < 0x80; };
    const std::string_view t = !text.empty() && plain(text.front()) && plain(text.back()) ? text : text::trim(text);
    std::size_t i = 0;
    while (i < t.size() && t[i] == '$') ++i;
    std::uint64_t col = 0;
    const std::size_t letters_at = i;
    for (; i < t.size() && is_letter(t[i]); ++i) {
        const char upper = (t[i] >= 'a') ? static_cast<char>(t[i] - 32) : t[i];
        col = col * 26 + static_cast<std::uint64_t>(upper - 'A' + 1);
        if (col > kU32Max) return std::nullopt;
    }
    if (i == letters_at) return std::nullopt;
    while (i < t.size() && t[i] == '$') ++i;
    if (i == t.size()) return std::nullopt;
    std::uint64_t row = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
        row = row * 10 + static_cast<std::uint64_t>(t[i] - '0');
        if (row > kU32Max) return std::nullopt;
    }
    if (row == 0) return std::nullopt;
    return CellPos{static_cast<std::uint32_t>(row - 1), static_cast<std::uint32_t>(col - 1)};
}

std::optional<CellPos> parse_cell_ref_ignoring_dollars(std::string_view text) {
    if (text.find('$') == std::string_view::npos) return parse_sheet_cell_ref(text);
    std::string plain;
    plain.reserve(text.size());
    for (const char c : text) {
        if (c != '$') plain += c;
    }
    return parse_sheet_cell_ref(plain);
}

std::vector<SqrefRange> parse_sqref_ranges(std::string_view text) {
    std::vector<SqrefRange> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \t\r\n,", pos), text.size());
        const std::string_view item = text.substr(pos, end - pos);
        pos = end + 1;
        if (item.empty()) continue;
        const std::size_t colon = item.find(':');
        const auto a = parse_sheet_cell_ref(item.substr(0, colon));
        const auto b = colon == std::string_view::npos ? a : parse_sheet_cell_ref(item.substr(colon + 1));
        if (!a || !b) continue;
        out.push_back(SqrefRange{std::min(a->row, b->row), std::max(a->row, b->row),
                                 clamp_col(std::min(a->col, b->col)), clamp_col(std::max(a->col, b->col))});
    }
    return out;
}

}  // namespace ondrel::sheets

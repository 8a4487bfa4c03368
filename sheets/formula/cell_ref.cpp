#include "sheets/formula/cell_ref.hpp"

#include <limits>

namespace ondrel::sheets::formula {

std::optional<std::uint64_t> col_letters_to_index(std::string_view letters) {
    if (letters.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : letters) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c < 'A' || c > 'Z') return std::nullopt;
        const std::uint64_t d = static_cast<std::uint64_t>(c - 'A' + 1);
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 26) return std::nullopt;
        v = v * 26 + d;
    }
    return v - 1;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_cell_ref(std::string_view t) {
    std::size_t letters = 0;
    while (letters < t.size() && ((t[letters] >= 'A' && t[letters] <= 'Z') || (t[letters] >= 'a' && t[letters] <= 'z'))) {
        ++letters;
    }
    if (letters == 0 || letters == t.size()) return std::nullopt;
    std::uint64_t row = 0;
    for (std::size_t i = letters; i < t.size(); ++i) {
        const char c = t[i];
        if (c < '0' || c > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        if (row > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
        row = row * 10 + d;
    }
    if (row == 0) return std::nullopt;
    const auto col = col_letters_to_index(t.substr(0, letters));
    if (!col) return std::nullopt;
    return std::pair{row - 1, *col};
}

EvalValue array_operand_element(const EvalValue& operand, std::size_t row, std::size_t col) {
    if (!operand.is_array()) return operand;
    const ArrayRows& rows = operand.as_array();
    if (row >= rows.size() || col >= rows[row].size()) return EvalValue::error(ErrorValue::NotAvailable);
    return rows[row][col];
}

}  // namespace ondrel::sheets::formula

#include "sheets/formula/criteria_range.hpp"

#include "core/text/utf8.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/formula/number_text.hpp"

#include <algorithm>

namespace ondrel::sheets::formula {
namespace {

bool blank(const CellValue& cell) { return cell.is_empty() || (cell.is_string() && text::trim(cell.text()).empty()); }

// The text a header cell is found by; nothing for the kinds that are never found.
std::optional<std::string> header_text(const CellValue& cell) {
    if (cell.is_string()) return std::string(text::trim(cell.text()));
    if (cell.is_number()) return number_to_text(cell.as_number());
    return std::nullopt;
}

// The condition one criteria cell sets, or nothing for a blank cell.
std::optional<Criterion> condition_of(const CellValue& cell) {
    switch (cell.kind()) {
        case CellValueKind::empty: return std::nullopt;
        case CellValueKind::number: return parse_criterion(EvalValue::number(cell.as_number()));
        case CellValueKind::boolean: return parse_criterion(EvalValue::boolean(cell.as_bool()));
        case CellValueKind::error: return parse_criterion(EvalValue::empty());
        case CellValueKind::datetime: return parse_criterion(EvalValue::text(cell.text()));
        case CellValueKind::string: break;
    }
    const std::string_view s = text::trim(cell.text());
    if (s.empty()) return std::nullopt;
    // "=abc" asks for exactly abc, and a lone "=" for a blank cell.
    Criterion c = parse_criterion(EvalValue::text(std::string(s)));
    if (s.starts_with('=')) return c;
    // A plain text asks for every text that begins with it.
    if (c.kind == Criterion::Kind::Eq && c.operand.is_text()) {
        return parse_criterion(EvalValue::text(c.operand.as_text() + "*"));
    }
    return c;
}

}  // namespace

std::optional<std::uint64_t> find_header_column(const CellBlock& list, std::string_view name) {
    if (list.rows() == 0) return std::nullopt;
    const std::string_view wanted = text::trim(name);
    CellValue scratch;
    for (std::uint64_t col = 0; col < list.row_length(0); ++col) {
        const auto text = header_text(list.at(0, col, scratch));
        if (text && text->size() == wanted.size() && detail::ascii_iequals(*text, wanted)) return col;
    }
    return std::nullopt;
}

std::expected<CriteriaRange, ErrorValue> CriteriaRange::read(const CellBlock& list, const CellBlock& criteria) {
    CriteriaRange out;
    if (criteria.rows() < 2) {
        out.select_all_ = true;
        return out;
    }
    CellValue scratch;
    std::vector<std::optional<std::uint64_t>> columns;
    for (std::uint64_t col = 0; col < criteria.row_length(0); ++col) {
        const CellValue& header = criteria.at(0, col, scratch);
        if (blank(header)) {
            columns.emplace_back();
            continue;
        }
        const auto name = header_text(header);
        if (!name) return std::unexpected(ErrorValue::Value);
        const auto found = find_header_column(list, *name);
        if (!found) return std::unexpected(ErrorValue::Value);
        columns.push_back(found);
    }
    for (std::uint64_t row = 1; row < criteria.rows(); ++row) {
        auto& conditions = out.alternatives_.emplace_back();
        const std::uint64_t width = std::min<std::uint64_t>(criteria.row_length(row), columns.size());
        for (std::uint64_t col = 0; col < width; ++col) {
            if (!columns[col]) continue;
            if (auto c = condition_of(criteria.at(row, col, scratch))) conditions.push_back({*columns[col], std::move(*c)});
        }
    }
    return out;
}

bool CriteriaRange::selects(const CellBlock& list, std::uint64_t row) const {
    if (select_all_) return true;
    CellValue scratch;
    const CellValue empty;
    for (const auto& conditions : alternatives_) {
        bool holds = true;
        for (const Condition& c : conditions) {
            const CellValue& cell = c.column < list.row_length(row) ? list.at(row, c.column, scratch) : empty;
            if (!criterion_matches(cell, c.criterion)) {
                holds = false;
                break;
            }
        }
        if (holds) return true;
    }
    return false;
}

std::expected<std::vector<std::uint64_t>, ErrorValue> rows_matching_criteria_range(const CellBlock& list,
                                                                                   const CellBlock& criteria) {
    std::vector<std::uint64_t> out;
    // Criteria are looked at only when there is a row to test them on.
    if (list.rows() < 2) return out;
    const auto range = CriteriaRange::read(list, criteria);
    if (!range) return std::unexpected(range.error());
    for (std::uint64_t row = 1; row < list.rows(); ++row) {
        if (range->selects(list, row)) out.push_back(row - 1);
    }
    return out;
}

}  // namespace ondrel::sheets::formula

#include "sheets/writer/auto_filter_writer.hpp"

#include "core/log/log.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/model/cell_ref.hpp"
#include "sheets/writer/log_target.hpp"
#include "sheets/writer/number_text.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

namespace ondrel::sheets::writer {

namespace {

bool simple_column(const FilterColumn& c) {
    if (c.top10 || c.dynamic || c.icon || c.color) return false;
    if (c.conditions_and && c.conditions.size() > 1) return false;
    return std::all_of(c.conditions.begin(), c.conditions.end(),
                       [](const FilterCondition& x) { return x.op <= FilterOp::ends_with; });
}

std::optional<double> number_of(std::string_view t) {
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (t.empty() || ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
    return v;
}

FilterRule library_rule(const FilterCondition& c) {
    static constexpr FilterCriterion kCriteria[] = {FilterCriterion::equal,         FilterCriterion::not_equal,
                                                    FilterCriterion::greater_than,  FilterCriterion::greater_equal,
                                                    FilterCriterion::less_than,     FilterCriterion::less_equal};
    FilterRule rule;
    switch (c.op) {
        case FilterOp::contains: rule.text = "*" + c.value + "*"; return rule;
        case FilterOp::starts_with: rule.text = c.value + "*"; return rule;
        case FilterOp::ends_with: rule.text = "*" + c.value; return rule;
        default: break;
    }
    rule.criterion = kCriteria[std::min<std::size_t>(static_cast<std::size_t>(c.op), 5)];
    rule.number = number_of(c.value);
    if (!rule.number) rule.text = c.value;
    return rule;
}

// '*' any run, '?' one character; letters compared without case.
bool wildcard_match(std::string_view pattern, std::string_view text) {
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || detail::ascii_lower(pattern[p]) == detail::ascii_lower(text[t]))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string text_form(const CellValue& v) {
    if (v.is_number()) return format_xml_number(v.as_number());
    if (v.is_bool()) return v.as_bool() ? "TRUE" : "FALSE";
    if (v.is_empty()) return {};
    return v.text();
}

bool rule_accepts(const FilterRule& rule, const CellValue& value) {
    if (rule.number) {
        const bool numeric = value.is_number() || value.is_bool();
        if (!numeric) return rule.criterion == FilterCriterion::not_equal;
        const double x = value.is_bool() ? (value.as_bool() ? 1 : 0) : value.as_number();
        const double y = *rule.number;
        switch (rule.criterion) {
            case FilterCriterion::equal: return x == y;
            case FilterCriterion::not_equal: return x != y;
            case FilterCriterion::greater_than: return x > y;
            case FilterCriterion::less_than: return x < y;
            case FilterCriterion::greater_equal: return x >= y;
            case FilterCriterion::less_equal: return x <= y;
        }
        return false;
    }
    const std::string text = text_form(value);
    switch (rule.criterion) {
        case FilterCriterion::equal: return wildcard_match(rule.text, text);
        case FilterCriterion::not_equal: return !wildcard_match(rule.text, text);
        default: break;
    }
    const int order = detail::ascii_lower_copy(text).compare(detail::ascii_lower_copy(rule.text));
    switch (rule.criterion) {
        case FilterCriterion::greater_than: return order > 0;
        case FilterCriterion::less_than: return order < 0;
        case FilterCriterion::greater_equal: return order >= 0;
        case FilterCriterion::less_equal: return order <= 0;
        default: return false;
    }
}

const CellValue& value_at(const Sheet& sheet, std::uint32_t row, std::uint32_t col) {
    static const CellValue kEmpty = CellValue::empty();
    const auto& rows = sheet.rows.get();
    if (row >= rows.size() || col >= rows[row].cells.size()) return kEmpty;
    return rows[row].cells[col].value;
}

void hide(LibWorksheet& ws, std::uint32_t row) {
    if (auto ok = ws.hide_row(row); !ok)
        log::warn(kTarget, "falha ao esconder linha filtrada — pulando", {{"row", row}, {"error", ok.error().text}});
}

// The rows below the header that some column handed to the library rejects.
void hide_unmatched_rows(LibWorksheet& ws, const Sheet& sheet, const SqrefRange& area) {
    const auto& columns = sheet.auto_filter->filter_columns;
    const std::size_t n = sheet.rows.size();
    if (n == 0) return;
    const std::uint32_t last = std::min<std::uint64_t>(area.last_row, n - 1);
    for (std::uint32_t row = area.first_row + 1; row <= last && row <= kMaxRow; ++row) {
        const bool rejected = std::any_of(columns.begin(), columns.end(), [&](const FilterColumn& c) {
            const std::uint64_t col = std::uint64_t{area.first_col} + c.col_id;
            return !plain_column_accepts(c, value_at(sheet, row, col > 0xffffffffu ? 0xffffffffu : static_cast<std::uint32_t>(col)));
        });
        if (rejected) hide(ws, row);
    }
}

}  // namespace

bool simple_auto_filter(const AutoFilter& filter) {
    return std::all_of(filter.filter_columns.begin(), filter.filter_columns.end(), simple_column);
}

bool plain_column_accepts(const FilterColumn& column, const CellValue& value) {
    if (!column.conditions.empty()) {
        const std::size_t used = std::min<std::size_t>(column.conditions.size(), 2);
        return std::any_of(column.conditions.begin(), column.conditions.begin() + static_cast<std::ptrdiff_t>(used),
                           [&](const FilterCondition& c) { return rule_accepts(library_rule(c), value); });
    }
    if (column.allowed_values.empty()) return true;
    const std::string text = detail::ascii_lower_copy(text_form(value));
    return std::any_of(column.allowed_values.begin(), column.allowed_values.end(),
                       [&](const std::string& v) { return detail::ascii_lower_copy(v) == text; });
}

std::expected<void, LibraryError> write_auto_filter(LibWorksheet& ws, const Sheet& sheet) {
    const AutoFilter& filter = *sheet.auto_filter;
    const bool simple = simple_auto_filter(filter);
    bool library_columns = false;
    std::optional<SqrefRange> area;
    if (!filter.advanced) {
        const auto ranges = parse_sqref_ranges(filter.range);
        if (ranges.empty()) {
            log::warn(kTarget, "autoFilter com range inválido — pulando", {{"range", filter.range}});
        } else {
            area = ranges.front();
            const std::uint16_t last_col = std::min<std::uint16_t>(area->last_col, static_cast<std::uint16_t>(kMaxCol));
            if (auto ok = ws.set_autofilter(area->first_row, area->first_col, area->last_row, last_col); !ok) return ok;
        }
    }
    if (area && simple) {
        for (const FilterColumn& column : filter.filter_columns) {
            const auto col = static_cast<std::uint16_t>(
                std::min<std::uint32_t>(std::min<std::uint32_t>(column.col_id, 65535) + area->first_col, 65535));
            if (!column.conditions.empty()) {
                std::vector<FilterRule> rules;
                for (std::size_t i = 0; i < column.conditions.size() && i < 2; ++i)
                    rules.push_back(library_rule(column.conditions[i]));
                if (auto ok = ws.filter_column(col, rules); !ok) {
                    log::warn(kTarget, "falha ao aplicar filter_column (custom) — pulando",
                              {{"col_id", column.col_id}, {"error", ok.error().text}});
                    continue;
                }
                library_columns = true;
            } else if (!column.allowed_values.empty()) {
                if (auto ok = ws.filter_list(col, column.allowed_values); !ok) {
                    log::warn(kTarget, "falha ao aplicar filter_column — pulando",
                              {{"col_id", column.col_id}, {"error", ok.error().text}});
                    continue;
                }
                library_columns = true;
            }
        }
    }
    if (filter.filtered_rows) {
        for (const std::uint32_t row : *filter.filtered_rows)
            if (row <= kMaxRow) hide(ws, row);
        return {};
    }
    // Filters the library cannot express hide no rows here until the model can evaluate them;
    // the written element still carries their criteria.
    if (library_columns) hide_unmatched_rows(ws, sheet, *area);
    return {};
}

}  // namespace ondrel::sheets::writer

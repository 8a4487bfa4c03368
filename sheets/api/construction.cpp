#include "sheets/api/construction.hpp"

#include "core/log/log.hpp"
#include "sheets/detail/ascii.hpp"

#include "core/text/utf8.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace ondrel::sheets {

Workbook default_workbook() { return Workbook{}; }

Sheet new_sheet_owned(std::string name) {
    Sheet sheet;
    sheet.name = std::move(name);
    sheet.rows_loaded = true;
    return sheet;
}

Sheet new_sheet(std::string_view name) { return new_sheet_owned(std::string(name)); }

Row row_from_values(std::span<const CellValue> values) {
    Row row;
    row.cells.reserve(values.size());
    for (const CellValue& value : values) row.cells.emplace_back(value);
    return row;
}

Workbook workbook_with_sheet(Workbook workbook, Sheet sheet) {
    workbook.sheets.push_back(std::move(sheet));
    return workbook;
}

std::optional<CalcMode> parse_calc_mode(std::string_view text) {
    const std::string_view t = text::trim(text);
    if (detail::ascii_iequals(t, "auto")) return CalcMode::auto_;
    if (detail::ascii_iequals(t, "autoNoTable")) return CalcMode::auto_no_table;
    if (detail::ascii_iequals(t, "manual")) return CalcMode::manual;
    return std::nullopt;
}

CellValue blob_cell_value() { return CellValue::string("[blob]"); }

double limit_to_15_digits(double x) {
    if (x == 0.0 || !std::isfinite(x)) return x;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t e = text.find('e');
    const std::string_view mantissa = text.substr(0, e);
    const bool negative = mantissa.front() == '-';
    const bool has_point = mantissa.find('.') != std::string_view::npos;
    const std::size_t digits = mantissa.size() - (negative ? 1 : 0) - (has_point ? 1 : 0);
    if (digits <= 15) return x;
    // Sign, first digit, point and 14 more digits: 15 significant digits, the rest dropped.
    const std::size_t keep = negative ? 17 : 16;
    char cut[64];
    std::memcpy(cut, mantissa.data(), keep);
    const std::string_view exponent = text.substr(e);
    std::memcpy(cut + keep, exponent.data(), exponent.size());
    double out = x;
    const auto parsed = std::from_chars(cut, cut + keep + exponent.size(), out);
    return parsed.ec == std::errc{} ? out : x;
}

namespace api {

Workbook empty_workbook() { return workbook_with_sheet(default_workbook(), new_sheet("Plan1")); }

Workbook new_workbook() {
    log::info("ondrel_sheets::api", "new_workbook OK (in-memory)");
    return empty_workbook();
}

}  // namespace api

}  // namespace ondrel::sheets

// A sheet's values as delimited text, in the form the CSV import reads back: comma or TAB between
// fields, CR LF between records and none after the last, full stop as decimal point, and a field
// quoted only when it holds the delimiter, a quotation mark, CR or LF.
#include "sheets/csv_import.hpp"

#include "core/text/utf8.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ondrel::sheets {

namespace {

// Whole values below 10^15 as plain integers; every other finite value as the shortest digits
// that read back to the same double, never with an exponent; non-finite values as nothing.
void append_number(std::string& out, double x) {
    if (!std::isfinite(x)) return;
    char buffer[400];
    std::to_chars_result written{};
    if (std::fabs(x) < 1e15 && x == std::trunc(x)) {
        written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(x));
    } else {
        written = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
    }
    out.append(buffer, written.ptr);
}

void append_field(std::string& out, std::string_view field, std::string_view delimiter) {
    const bool quote = field.find(delimiter) != std::string_view::npos || field.find_first_of("\"\r\n") != std::string_view::npos;
    if (!quote) {
        out.append(field);
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string sheet_to_csv(const Sheet& sheet, char32_t delimiter) {
    std::string delim;
    text::append_utf8(delim, delimiter);
    std::string out;
    std::string number;
    bool first_row = true;
    for (const Row& row : sheet.rows.get()) {
        if (!first_row) out += "\r\n";
        first_row = false;
        const std::uint64_t fields = std::max<std::uint64_t>(sheet.max_col, row.cells.size());
        for (std::uint64_t i = 0; i < fields; ++i) {
            if (i != 0) out += delim;
            if (i >= row.cells.size()) continue;
            const CellValue& value = row.cells[i].value;
            switch (value.kind()) {
                case CellValueKind::string:
                case CellValueKind::error:
                case CellValueKind::datetime:
                    append_field(out, value.text(), delim);
                    break;
                case CellValueKind::number:
                    number.clear();
                    append_number(number, value.as_number());
                    append_field(out, number, delim);
                    break;
                case CellValueKind::boolean:
                    append_field(out, value.as_bool() ? "TRUE" : "FALSE", delim);
                    break;
                case CellValueKind::empty:
                    break;
            }
        }
    }
    return out;
}

}  // namespace ondrel::sheets

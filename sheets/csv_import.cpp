// A whole CSV text imported into a new, free-standing sheet: one row per record, one cell per
// field, numbers recognised under the decimal separator, every other field a guarded text.
#include "sheets/csv_import.hpp"

#include "sheets/api/construction.hpp"

#include <algorithm>

namespace ondrel::sheets {

bool is_csv_delimiter(char32_t c) { return c == U'\t' || c == U',' || c == U';' || c == U'|'; }

char32_t csv_decimal_separator(const CsvImportOptions& options) {
    if (options.decimal_separator) return *options.decimal_separator;
    return options.delimiter == U';' ? U',' : U'.';
}

std::expected<Sheet, CsvImportInputError> import_csv(std::string_view text, const CsvImportOptions& options) {
    if (!is_csv_delimiter(options.delimiter)) {
        return std::unexpected(CsvImportInputError{CsvImportInputError::InvalidDelimiter{options.delimiter}});
    }
    const char32_t decimal = csv_decimal_separator(options);
    if (decimal != U',' && decimal != U'.') {
        return std::unexpected(CsvImportInputError{CsvImportInputError::InvalidDecimalSeparator{decimal}});
    }

    CsvRecordReader reader(text, options.delimiter);
    std::vector<Row> rows;
    std::uint64_t max_col = 0;
    bool header = options.has_header;
    CsvRecord record;
    while (const auto count = next_csv_record_into(reader, record)) {
        Row row;
        row.cells.reserve(*count);
        for (std::size_t i = 0; i < *count; ++i) {
            const std::string& field = record[i];
            if (header) {
                row.cells.emplace_back(CellValue::string(sanitize_csv_text(field, decimal)));
            } else if (field.empty()) {
                row.cells.emplace_back();
            } else if (const auto number = parse_csv_number(field, decimal)) {
                row.cells.emplace_back(CellValue::number(*number));
            } else {
                row.cells.emplace_back(CellValue::string(sanitize_csv_text(field, decimal)));
            }
        }
        header = false;
        max_col = std::max<std::uint64_t>(max_col, row.cells.size());
        rows.push_back(std::move(row));
    }
    if (rows.empty()) return std::unexpected(CsvImportInputError{CsvImportInputError::Empty{}});

    Sheet sheet = new_sheet_owned(options.sheet_name.empty() ? std::string("Importado") : options.sheet_name);
    sheet.rows = RowList(std::move(rows));
    sheet.max_col = max_col;
    return sheet;
}

}  // namespace ondrel::sheets

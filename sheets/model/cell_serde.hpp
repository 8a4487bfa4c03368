#pragma once
// Entry points of the cell records under the names the rest of the spreadsheet knows them by,
// thin wrappers over the serialisation engine: JSON writers that append to a reply being built,
// readers of a parsed command argument, and the reading of a cell number from text that both the
// JSON and the snapshot readers share. Everything else travels through serde::to_json,
// serde::from_json and their MessagePack siblings with the codecs declared beside the records.
#include "serde/error.hpp"
#include "serde/fwd.hpp"
#include "sheets/model/cell.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets {

// "NaN", "Infinity", "+Infinity", "-Infinity", or a decimal literal (optional sign, digits with an
// optional point and exponent, or inf / infinity / nan in any case); beyond the doubles it gives
// the infinity or zero of its sign. Anything else: "número de célula ilegível no fio: <text>".
std::expected<double, std::string> cell_number_from_str(std::string_view text);

// A list of rows as one JSON array.
void serialize_row(std::string& out, const std::vector<Row>& rows);
std::expected<Row, serde::Error> deserialize_row(const serde::Json& value);

void serialize_cell_value(std::string& out, const CellValue& value);
std::expected<CellValue, serde::Error> deserialize_cell_value(const serde::Json& value);

void serialize_cell_addr(std::string& out, const CellAddr& addr);
std::expected<CellAddr, serde::Error> deserialize_cell_addr(const serde::Json& value);

void serialize_cell_format(std::string& out, const CellFormat& format);
// A whole format, as an object or in the positional (array) form.
std::expected<CellFormat, serde::Error> deserialize_cell_format_from_value(const serde::Json& value);
// A cell's `format`: null (no format), an index into `cell_formats`, or a format object.
std::expected<FormatHandle, serde::Error> deserialize_cell_format_ref(const serde::Json& value);

}  // namespace ondrel::sheets

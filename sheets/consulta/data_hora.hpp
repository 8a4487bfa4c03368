#pragma once
// Date-time texts of the workbook (ISO form, as the reader stores date cells) and their serial
// numbers in the 1900 or 1904 date system.
#include <optional>
#include <string_view>

namespace ondrel::sheets::consulta {

// "2024-01-15T12:00:00" (a fraction of a second allowed and dropped), "2024-01-15T12:00" or
// "2024-01-15"; trailing "Z"s are ignored. The serial counts days from 1899-12-30 (1899-12-31
// for dates before 1900-03-01, so that no date gets the fictitious serial 60), or from
// 1904-01-01 with `date1904`, plus whole seconds since midnight / 86400.
std::optional<double> parse_iso_datetime(std::string_view text, bool date1904);

}  // namespace ondrel::sheets::consulta

#pragma once
// Number formats: a cell's format reaches the model as its code text, never as an id. Ids map
// to codes through the file's own formats (which win) or the built-in table; the date test tells
// date and time codes from number codes, for the sheet reader and for printing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ondrel::sheets::styles {

// numFmtId -> format code, from the file's numFmts.
using NumFormatMap = std::unordered_map<std::uint32_t, std::string>;

// The built-in code of an id; none for 23..36 and above 49. Id 14 is the day-first date.
std::optional<std::string_view> builtin_num_format(std::uint32_t id);

// A differential format's code: the code when given (even empty), else the file's format of
// the id, else the built-in one (id 0 is "General"), else none.
std::optional<std::string> resolve_num_format_code(std::optional<std::string_view> code,
                                                   std::optional<std::uint32_t> id, const NumFormatMap& custom);

// A cell format's code: id 0 is the general format and gives no code; any other id gives the
// file's format, else the built-in one, else none.
std::optional<std::string> xf_num_format(std::uint32_t id, const NumFormatMap& custom);

// True when the code shows a date or a time: outside quoted text and bracketed blocks it holds
// "am/pm" or "a/p", or a y, d or h, or both an m and an s (letters in any case).
bool is_date_format(std::string_view code);

}  // namespace ondrel::sheets::styles

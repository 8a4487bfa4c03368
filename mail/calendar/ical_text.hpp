#pragma once
// Content-line rules shared by the iCalendar reader and writer: TEXT escaping both ways, the TZID
// parameter of a property, folding of long lines at 75 bytes, and ASCII upper-casing of names.
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::mail::calendar {

std::string ascii_upper(std::string_view text);

// Undoes backslash escapes of a TEXT value; an unknown escape and a trailing backslash stay.
std::string unescape_text_value(std::string_view value);
// Escapes a TEXT value: backslash, ";" and "," get a backslash; CR LF, LF and CR become "\n".
std::string escape_ical_text(std::string_view text);

// The zone named by the TZID parameter of a property's name-and-parameters text; none for UTC,
// an empty value, or a parameter name in mixed case.
std::optional<std::string> tzid_parameter(std::string_view name_and_params);

// Folds one content line so that no physical line exceeds 75 bytes, never inside a UTF-8 sequence.
std::string fold_content_line(std::string_view line);

}  // namespace ondrel::mail::calendar

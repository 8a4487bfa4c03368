#include "sheets/writer/number_text.hpp"

#include <charconv>
#include <cmath>

namespace ondrel::sheets::writer {

std::string number_result_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return format_xml_number(value);
}

std::string shortest_decimal_text(double value) {
    if (!std::isfinite(value)) return number_result_text(value);
    char buffer[400];  // the largest double needs 309 digits
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc{}) return format_xml_number(value);
    return std::string(buffer, end);
}

}  // namespace ondrel::sheets::writer

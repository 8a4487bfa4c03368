#include "sheets/writer/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace ondrel::sheets::writer {

namespace {

std::string plain_decimal(double value) {
    if (value == 0) return "0";
    if (std::fabs(value) < 1e15 && std::trunc(value) == value)
        return std::to_string(static_cast<std::int64_t>(value));
    // Fixed notation without a precision is the shortest text that reads back to the value.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc{}) return "0";
    return std::string(buffer, end);
}

}  // namespace

std::string number_result_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return plain_decimal(value);
}

std::string format_xml_number(double value) {
    if (!std::isfinite(value)) return "0";
    return plain_decimal(value);
}

}  // namespace ondrel::sheets::writer

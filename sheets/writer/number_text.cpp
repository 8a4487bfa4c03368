#include "sheets/writer/number_text.hpp"

#include <cmath>

namespace ondrel::sheets::writer {

std::string number_result_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return format_xml_number(value);
}

}  // namespace ondrel::sheets::writer

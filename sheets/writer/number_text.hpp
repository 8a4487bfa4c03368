#pragma once
// Numbers as the package's XML and cached formula results write them: plain decimals, never an
// exponent form.
#include "sheets/xml_entities.hpp"

#include <string>

namespace ondrel::sheets::writer {

// A cached result or link text: format_xml_number for finite values; "NaN", "inf", "-inf".
std::string number_result_text(double value);

// The shortest decimal that reads back to the same number, never with an exponent, the sign of
// -0 kept ("-0"); "NaN", "inf", "-inf" otherwise. The operands and thresholds of conditional
// formats are written so.
std::string shortest_decimal_text(double value);

// A number in an XML attribute or element.
using sheets::format_xml_number;

}  // namespace ondrel::sheets::writer

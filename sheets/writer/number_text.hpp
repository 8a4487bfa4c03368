#pragma once
// Numbers as the package's XML and cached formula results write them: plain decimals, never an
// exponent form.
#include <string>

namespace ondrel::sheets::writer {

// A cached result or link text: whole finite numbers below 1e15 in magnitude as integers (-0 as
// "0"), others as the shortest plain decimal that reads back the same; "NaN", "inf", "-inf".
std::string number_result_text(double value);

// A number in an XML attribute or element: as above, with non-finite values written "0".
std::string format_xml_number(double value);

}  // namespace ondrel::sheets::writer

#pragma once
// The item of one of the program's own custom XML parts (scenarios, queries); its properties part,
// relationships and content type come from add_custom_xml_part (sheets/parte_do_ondrel.hpp).
#include "sheets/errors.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

// The item part itself: replaced where it stands, or appended with its content type (an Override
// of application/xml, unless the content types already name it).
std::expected<void, PostProcessError> put_custom_xml_item(writer::PackageEntries& entries, std::string_view item,
                                                          std::string body);

}  // namespace ondrel::sheets::xml_postprocess

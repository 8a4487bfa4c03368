#pragma once
// The program's own custom XML parts (scenarios, queries): the item's properties part and
// relationships, the workbook's relationship to the item and the properties part's content type.
// The item part itself is the caller's.
#include "sheets/errors.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

struct CustomXmlPart {
    std::string_view item;          // "customXml/item{Rest}.xml"
    std::string_view root;          // root element of the item
    std::string_view namespace_uri;
    std::string_view item_id;       // datastore item id, braces included
    std::string_view relationship;  // the workbook relationship's id
};

void add_custom_xml_part(writer::PackageEntries& entries, const CustomXmlPart& part);

// The item part itself: replaced where it stands, or appended with its content type (an Override
// of application/xml, unless the content types already name it).
std::expected<void, PostProcessError> put_custom_xml_item(writer::PackageEntries& entries, std::string_view item,
                                                          std::string body);

}  // namespace ondrel::sheets::xml_postprocess

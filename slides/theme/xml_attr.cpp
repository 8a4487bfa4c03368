#include "slides/theme/xml_attr.hpp"

#include "core/text/utf8.hpp"
#include "core/xml/escape.hpp"

namespace ondrel::slides {

std::optional<std::string> decode_xml_entities(std::string_view bytes) {
    if (!text::is_valid_utf8(bytes)) return std::nullopt;
    // Character references are resolved as well: a bullet written as char="&#8226;" is the
    // bullet, and keeping the reference as text would have the writer escape it into "&amp;#8226;".
    return xml::unescape(bytes);
}

std::string_view xml_local_name(std::string_view qualified) {
    const std::size_t colon = qualified.rfind(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

std::optional<std::string> find_attr(const xml::Event& tag, std::string_view local) {
    auto cursor = tag.attributes();
    while (auto next = cursor.next()) {
        if (!*next) continue;
        if (xml_local_name((*next)->name) != local) continue;
        return decode_xml_entities((*next)->raw_value);
    }
    return std::nullopt;
}

}  // namespace ondrel::slides

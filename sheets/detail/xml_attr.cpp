#include "sheets/detail/xml_attr.hpp"

#include "core/text/utf8.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/xml_entities.hpp"

namespace ondrel::sheets::detail {

std::optional<std::string_view> raw_attr(const xml::Event& tag, std::string_view local) {
    auto cursor = tag.attributes();
    while (auto a = cursor.next()) {
        if (!*a) continue;  // a malformed attribute is skipped; the others still count
        if ((*a)->local_name() == local) return (*a)->raw_value;
    }
    return std::nullopt;
}

std::optional<std::string> decode_attr_value(std::string_view raw) {
    if (!text::is_valid_utf8(raw)) return std::nullopt;
    return std::move(unescape_xml(raw)).to_string();
}

std::optional<std::string> attr_text(const xml::Event& tag, std::string_view local) { return read_attr(tag, local); }

std::optional<std::uint32_t> attr_u32(const xml::Event& tag, std::string_view local) {
    const auto v = attr_text(tag, local);
    return v ? parse_u32(*v) : std::nullopt;
}

std::optional<double> attr_f64(const xml::Event& tag, std::string_view local) {
    const auto v = attr_text(tag, local);
    return v ? parse_f64(*v) : std::nullopt;
}

}  // namespace ondrel::sheets::detail

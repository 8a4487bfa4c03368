#include "slides/theme/xml_attr.hpp"

#include <array>
#include <utility>

#include "core/text/utf8.hpp"

namespace ondrel::slides {

std::optional<std::string> decode_xml_entities(std::string_view bytes) {
    if (!text::is_valid_utf8(bytes)) return std::nullopt;
    static constexpr std::array<std::pair<std::string_view, char>, 5> entities{{
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''},
    }};
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t amp = bytes.find('&', i);
        if (amp == std::string_view::npos) break;
        out.append(bytes.substr(i, amp - i));
        i = amp + 1;
        bool replaced = false;
        for (const auto& [entity, ch] : entities) {
            if (bytes.substr(amp, entity.size()) == entity) {
                out.push_back(ch);
                i = amp + entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out.push_back('&');
    }
    out.append(bytes.substr(std::min(i, bytes.size())));
    return out;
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

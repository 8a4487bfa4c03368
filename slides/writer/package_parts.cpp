#include "slides/writer/package_parts.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view package_log_target = "ondrel_slides::writer";

bool is_layout_id_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

std::string insert_master_hf(std::string_view master_xml, const std::optional<FooterSettings>& footer) {
    std::string xml(master_xml);
    if (!footer || xml.find("<p:hf ") != std::string::npos || xml.find("<p:hf/>") != std::string::npos) return xml;
    const std::string hf = fmt::format(R"(<p:hf sldNum="{}" hdr="0" ftr="{}" dt="{}"/>)", footer->slide_number_visible ? 1 : 0,
                                       footer->footer_visible ? 1 : 0, footer->date_visible ? 1 : 0);
    for (const std::string_view anchor : {"<p:txStyles>", "<p:extLst>", "</p:sldMaster>"}) {
        const std::size_t at = xml.find(anchor);
        if (at == std::string::npos) continue;
        xml.insert(at, hf);
        break;
    }
    return xml;
}

std::vector<std::string> collect_layouts_used(const std::vector<Slide>& slides) {
    std::vector<std::string> layouts = {"slideLayout1"};
    std::set<std::string, std::less<>> seen = {"slideLayout1"};
    for (const Slide& slide : slides) {
        const std::string_view id = text::trim(slide.layout_id);
        if (id.empty()) continue;
        if (!std::all_of(id.begin(), id.end(), is_layout_id_char)) {
            log::warn(package_log_target, "collect_layouts_used: layout_id inválido — ignorado", {{"layout_id", id}});
            continue;
        }
        if (seen.emplace(id).second) layouts.emplace_back(id);
    }
    return layouts;
}

}  // namespace ondrel::slides

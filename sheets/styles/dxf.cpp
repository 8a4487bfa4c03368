#include "sheets/styles/dxf.hpp"

#include "core/text/utf8.hpp"
#include "sheets/styles/cell_format.hpp"
#include "sheets/styles/color.hpp"
#include "sheets/detail/element_scan.hpp"

#include <algorithm>

namespace ondrel::sheets::styles {

DxfFormat dxf_format_at(std::optional<std::uint32_t> dxf_id, const std::vector<RawDxf>& dxfs) {
    if (!dxf_id || *dxf_id >= dxfs.size()) return DxfFormat{};
    const RawDxf& d = dxfs[*dxf_id];
    DxfFormat out;
    out.background_color = d.fill_color;
    out.font_color = d.font_color;
    out.bold = d.bold;
    out.italic = d.italic;
    out.num_format = d.num_format;
    out.align_horizontal = d.align_horizontal;
    out.align_vertical = d.align_vertical;
    if (d.border) {
        CellBorders b = cell_borders_from_raw(*d.border);
        if (has_edge(b)) out.border = std::move(b);
    }
    return out;
}

std::vector<std::string> extract_dxf_blocks(std::string_view bytes) {
    std::vector<std::string> blocks;
    if (!text::is_valid_utf8(bytes)) return blocks;
    const std::size_t open = bytes.find("<dxfs");
    if (open == std::string_view::npos) return blocks;
    const std::size_t close = bytes.find("</dxfs>", open);
    if (close == std::string_view::npos) return blocks;
    const std::string_view region = bytes.substr(open, close - open);

    // Only a space, "/" or ">" may follow the name: "<dxfs" is not a dxf, and neither is a dxf
    // tag whose name is followed by a line break.
    std::size_t pos = 0;
    while (const auto e = detail::next_element(region, pos, "dxf", " />", detail::Unclosed::stops_the_scan)) {
        blocks.emplace_back(region.substr(e->begin, e->end - e->begin));
        pos = e->end;
    }
    return blocks;
}

void apply_dxf_theme_fills(std::vector<RawDxf>& dxfs, const std::vector<DxfThemeColor>& pending,
                           const std::vector<std::string>& theme_colors) {
    const std::size_t n = std::min(dxfs.size(), pending.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (dxfs[i].fill_color || !pending[i].theme) continue;
        dxfs[i].fill_color = resolve_style_color(pending[i].theme, pending[i].tint, std::nullopt, theme_colors);
    }
}

}  // namespace ondrel::sheets::styles

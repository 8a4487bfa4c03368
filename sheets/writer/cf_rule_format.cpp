#include "sheets/writer/cf_rule_format.hpp"

#include "sheets/writer/cell_format_conversion.hpp"

namespace ondrel::sheets::writer {

namespace {

bool has_edge(const std::optional<CellBorders>& b) {
    return b && (b->left || b->right || b->top || b->bottom || b->diagonal);
}

}  // namespace

std::optional<LibFormat> dxf_format_to_writer_format(const DxfFormat& f) {
    if (!f.background_color && !f.font_color && !f.num_format && !f.align_horizontal && !f.align_vertical && !f.bold &&
        !f.italic && !has_edge(f.border))
        return std::nullopt;
    LibFormat out;
    if (f.background_color) out.bg_color = parse_color_rgb(*f.background_color);
    if (f.font_color) out.font_color = parse_color_rgb(*f.font_color);
    out.bold = f.bold.value_or(false);
    out.italic = f.italic.value_or(false);
    const bool bold_off = f.bold == false;
    const bool italic_off = f.italic == false;
    if (bold_off || italic_off) {
        out.font_name = std::string("cbl-dxf-off:") + (bold_off ? "b" : "") + (italic_off ? "i" : "");
        out.font_scheme = std::string();
    }
    out.num_format = f.num_format;
    if (has_edge(f.border)) out = apply_cell_borders(std::move(out), *f.border);
    if (f.align_horizontal) {
        if (const auto a = align_from_name(*f.align_horizontal)) {
            out.align = *a;
            out.align_general = *a == HAlign::none;
        }
    }
    if (f.align_vertical) {
        if (const auto v = valign_from_name(*f.align_vertical)) out.valign = *v;
    }
    return out;
}

CfDxfPatch cf_dxf_patch(const DxfFormat& f) {
    CfDxfPatch patch;
    patch.align_horizontal = f.align_horizontal;
    patch.align_vertical = f.align_vertical;
    patch.negate_bold = f.bold == false;
    patch.negate_italic = f.italic == false;
    return patch;
}

}  // namespace ondrel::sheets::writer

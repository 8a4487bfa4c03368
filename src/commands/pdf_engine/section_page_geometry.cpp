// Page borders keep "nil" sides (the file asked for a side, even an empty one) and drop "none";
// a border colour that is not six plain hex digits ("auto", "#RRGGBB") is drawn black, as the
// word processor shows it.
#include "src/commands/pdf_engine/section_page_geometry.hpp"

#include <algorithm>

#include "core/text/utf8.hpp"

namespace ondrel::app::pdf_engine {
namespace {

constexpr std::int64_t emu_per_twip = 635;
constexpr std::int64_t a4_width = 7556500;
constexpr std::int64_t a4_height = 10693400;
constexpr std::int64_t fallback_margin = 635000;
constexpr std::int64_t default_column_spacing = 457200;

// Exactly six hex digits after trimming: no number sign here, unlike paragraph colours.
render::Rgba page_border_color(std::string_view text) {
    const std::string_view hex = text::trim(text);
    if (hex.size() != 6 || hex.front() == '#') return render::opaque_black;
    return parse_hex_color(hex).value_or(render::opaque_black);
}

std::optional<render::PageBorders> page_borders(const docs::PageBorders& borders) {
    render::PageBorders out;
    bool any = false;
    const auto side = [&](const std::optional<docs::PageBorderEdge>& edge, render::PageBorderSide& target) {
        if (!edge || edge->style.kind() == docs::BorderStyleKind::None) return;
        target = render::PageBorderSide{1, edge->width_eighths_pt, page_border_color(edge->color)};
        any = true;
    };
    side(borders.top, out.top);
    side(borders.bottom, out.bottom);
    side(borders.left, out.left);
    side(borders.right, out.right);
    if (!any) return std::nullopt;
    for (const auto* edge : {&borders.top, &borders.bottom, &borders.left, &borders.right}) {
        if (*edge) {
            out.space = (*edge)->space;
            break;
        }
    }
    out.from_page_edge = borders.offset_from != docs::PageBorderOffset::Text;
    return out;
}

render::LineNumbering line_numbering(const docs::LineNumbering& n) {
    render::LineNumbering out;
    out.distance = n.distance_twips;
    out.count_by = n.count_by;
    out.start = n.start;
    switch (n.restart) {
        case docs::LineNumberRestart::NewPage: out.restart = 0; break;
        case docs::LineNumberRestart::NewSection: out.restart = 1; break;
        case docs::LineNumberRestart::Continuous: out.restart = 2; break;
    }
    return out;
}

std::optional<render::ColumnSettings> columns(const docs::SectionProperties& section) {
    const std::optional<docs::ColumnsLayout>& layout = section.columns_layout;
    render::ColumnSettings out;
    out.spacing = layout && layout->space_twips > 0 ? std::int64_t{layout->space_twips} * emu_per_twip
                                                    : default_column_spacing;
    out.separator = layout && layout->separator ? 1 : 0;
    if (layout && layout->equal_width_explicit_false && layout->cols.size() >= 2) {
        const std::size_t n = std::min<std::size_t>(layout->cols.size(), out.widths.size());
        out.explicit_widths = true;
        for (std::size_t i = 0; i < n; ++i) {
            out.widths[i] = std::max<std::int64_t>(layout->cols[i].width_twips, 0) * emu_per_twip;
            out.spacings[i] = std::max<std::int64_t>(layout->cols[i].space_twips, 0) * emu_per_twip;
        }
        out.count = static_cast<std::uint16_t>(n);
        return out;
    }
    const std::uint32_t count = layout ? layout->count : section.columns;
    if (count < 2) return std::nullopt;
    out.count = static_cast<std::uint16_t>(std::min<std::uint32_t>(count, 12));
    return out;
}

}  // namespace

render::SectionSetup default_page_geometry() {
    render::SectionSetup setup;
    setup.page_width = a4_width;
    setup.page_height = a4_height;
    setup.margin_left = setup.margin_right = setup.margin_top = setup.margin_bottom = fallback_margin;
    return setup;
}

render::SectionSetup section_page_geometry(DocRenderContext& ctx, const docs::SectionProperties& section) {
    render::SectionSetup setup = default_page_geometry();
    const std::int64_t width = std::int64_t{section.page_size.width_twips} * emu_per_twip;
    const std::int64_t height = std::int64_t{section.page_size.height_twips} * emu_per_twip;
    if (width <= 0 || height <= 0) {
        ctx.record(DocDivergence::DefaultPageGeometry);
    } else {
        setup.page_width = width;
        setup.page_height = height;
    }
    if (section.orientation == docs::PageOrientation::Landscape && setup.page_width < setup.page_height) {
        std::swap(setup.page_width, setup.page_height);
    }

    const docs::PageMargins& m = section.margins;
    const auto margin = [&](std::int32_t twips, std::int64_t& target) {
        if (twips <= 0) {
            ctx.record(DocDivergence::DefaultPageGeometry);
            target = fallback_margin;
        } else {
            target = std::int64_t{twips} * emu_per_twip;
        }
    };
    margin(m.left_twips, setup.margin_left);
    margin(m.right_twips, setup.margin_right);
    margin(m.top_twips, setup.margin_top);
    margin(m.bottom_twips, setup.margin_bottom);

    if (section.page_borders) setup.page_borders = page_borders(*section.page_borders);
    if (section.line_numbering) setup.line_numbering = line_numbering(*section.line_numbering);
    setup.columns = columns(section);

    if (setup.margin_left + setup.margin_right >= setup.page_width ||
        setup.margin_top + setup.margin_bottom >= setup.page_height) {
        ctx.record(DocDivergence::DefaultPageGeometry);
        setup.margin_left = setup.margin_right = setup.margin_top = setup.margin_bottom = fallback_margin;
    }
    return setup;
}

}  // namespace ondrel::app::pdf_engine

// Section geometry. The content width is computed in whole EMU before the conversion, so that
// it agrees with the page and margins to the last bit; a body that would be less than a pixel
// high stays 1 px so that pagination always has room to divide by.
#include "render/layout/section_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace ondrel::render {

namespace {

using Wide = __int128;  // sums of 64-bit EMU from a damaged file stay exact

struct Band {
    Wide top = 0;
    Wide bottom = 0;
};

Band vertical_band(std::uint8_t reference, const SectionSetup& s) {
    switch (reference) {
        case 1: return {0, s.page_height};
        case 2:
        case 3: return {s.margin_top, s.page_height};
        case 4: return {0, s.margin_top};
        case 5: return {Wide(s.page_height) - s.margin_bottom, s.page_height};
        default: return {s.margin_top, Wide(s.page_height) - s.margin_bottom};
    }
}

void set_columns(SectionGeometry& g, const std::optional<ColumnSettings>& columns, double emu_per_px) {
    g.column_x.fill(0);
    g.column_width.fill(g.content_width);
    if (!columns || columns->count < 2) {
        g.column_count = 1;
        g.equal_columns = true;
        g.separator = false;
        g.first_column_width = g.content_width;
        return;
    }
    const std::size_t n = std::min<std::size_t>(columns->count, max_columns);
    g.column_count = n;
    g.separator = columns->separator != 0;
    if (!columns->explicit_widths) {
        const double s = static_cast<double>(columns->spacing) / emu_per_px;
        const double w = std::max(1.0, (g.content_width - s * static_cast<double>(n - 1)) / static_cast<double>(n));
        for (std::size_t i = 0; i < n; ++i) {
            g.column_x[i] = (w + s) * static_cast<double>(i);
            g.column_width[i] = w;
        }
        g.equal_columns = true;
    } else {
        std::array<double, max_columns> widths{}, spacings{};
        double total = 0;
        for (std::size_t i = 0; i < n; ++i) {
            widths[i] = std::max(1.0, static_cast<double>(columns->widths[i]) / emu_per_px);
            spacings[i] = std::max(0.0, static_cast<double>(columns->spacings[i]) / emu_per_px);
            total += widths[i] + (i + 1 < n ? spacings[i] : 0.0);
        }
        const double scale = total > 0 && g.content_width < total ? g.content_width / total : 1.0;
        double x = 0;
        g.equal_columns = true;
        for (std::size_t i = 0; i < n; ++i) {
            g.column_x[i] = x;
            g.column_width[i] = std::max(1.0, scale * widths[i]);
            x += g.column_width[i] + (i + 1 < n ? scale * spacings[i] : 0.0);
            if (i > 0 && std::abs(widths[i] - widths[i - 1]) >= 0.5) g.equal_columns = false;
        }
    }
    g.first_column_width = g.column_width[0];
}

}  // namespace

double header_float_top(const ObjectAnchor& anchor, const SectionSetup& setup) {
    const Band band = vertical_band(anchor.vertical_reference, setup);
    if (anchor.vertical_kind == 1) return static_cast<double>(band.top + anchor.vertical_offset);
    switch (anchor.vertical_alignment) {
        case 0:
        case 3:
        case 5: return static_cast<double>(band.top);
        case 2:
        case 4: return static_cast<double>(band.bottom - anchor.cy);
        default: return static_cast<double>(band.top + (band.bottom - anchor.cy - band.top) / 2);
    }
}

SectionGeometry section_geometry(const SectionSetup& setup, double dpi,
                                 const HeaderFooterSources& header_footer,
                                 std::span<const HeaderFloat> header_floats,
                                 TextLayoutContext& context) {
    const double e = 914400.0 / dpi;
    SectionGeometry g;
    g.line_numbering = setup.line_numbering;
    g.page_borders = setup.page_borders;
    g.dpi = dpi;
    g.emu = setup;
    g.emu.line_numbering.reset();
    g.emu.columns.reset();
    g.emu.page_borders.reset();
    g.page_width = static_cast<double>(setup.page_width) / e;
    g.page_height = static_cast<double>(setup.page_height) / e;
    g.margin_left = static_cast<double>(setup.margin_left) / e;
    g.margin_right = static_cast<double>(setup.margin_right) / e;
    g.margin_top = static_cast<double>(setup.margin_top) / e;
    g.margin_bottom = static_cast<double>(setup.margin_bottom) / e;
    g.content_width = static_cast<double>(Wide(setup.page_width) - setup.margin_left - setup.margin_right) / e;

    const double header = max_header_footer_height(header_footer.headers, header_footer.different_first,
                                                   header_footer.different_odd_even, context, g.content_width);
    const double header_push =
        header > 0 ? std::max(0.0, header + header_footer.header_distance - g.margin_top) : 0.0;
    const double footer = max_header_footer_height(header_footer.footers, header_footer.different_first,
                                                   header_footer.different_odd_even, context, g.content_width);
    const double footer_push =
        footer > 0 ? std::max(0.0, footer + header_footer.footer_distance - g.margin_bottom) : 0.0;
    double lowest_float = 0;
    for (const HeaderFloat& f : header_floats) {
        const double bottom = (header_float_top(f.anchor, setup) + static_cast<double>(f.anchor.cy)) / e;
        lowest_float = std::max(lowest_float, bottom);
    }
    const double float_push = std::max(0.0, lowest_float - g.margin_top);
    const double push = std::max(header_push, float_push);
    g.body_top = g.margin_top + push;
    g.body_height = std::max(
        1.0, static_cast<double>(Wide(setup.page_height) - setup.margin_top - setup.margin_bottom) / e - push -
                 footer_push);
    set_columns(g, setup.columns, e);
    return g;
}

}  // namespace ondrel::render

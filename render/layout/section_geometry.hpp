#pragma once
// The pixel geometry of each section: page, margins, the body area left between header and
// footer, and up to 12 text columns.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "render/layout/document_records.hpp"

namespace ondrel::render {

inline constexpr std::size_t max_columns = 12;

struct SectionGeometry {
    std::optional<LineNumbering> line_numbering;
    std::optional<PageBorders> page_borders;
    double dpi = 96;
    double page_width = 0;
    double page_height = 0;
    double margin_left = 0;
    double margin_right = 0;
    double margin_top = 0;
    double margin_bottom = 0;
    double content_width = 0;
    double body_top = 0;
    double body_height = 1;  // at least 1
    SectionSetup emu;        // page size and margins as given
    std::uint64_t column_count = 1;
    double first_column_width = 0;
    std::array<double, max_columns> column_x{};  // from the content's left edge
    std::array<double, max_columns> column_width{};
    bool equal_columns = true;
    bool separator = false;
};

// The vertical position in EMU of a picture anchored in a header or footer (a centred one is
// halved in whole EMU).
double header_float_top(const ObjectAnchor& anchor, const SectionSetup& setup);

SectionGeometry section_geometry(const SectionSetup& setup, double dpi,
                                 const HeaderFooterSources& header_footer,
                                 std::span<const HeaderFloat> header_floats,
                                 TextLayoutContext& context);

}  // namespace ondrel::render

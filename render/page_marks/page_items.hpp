#pragma once
// Turning laid-out material into the display items of a page: header and footer frames,
// pictures with an optional crop, and the box of an anchored object. Pixels, y down from the
// page's top.
#include <cstdint>
#include <optional>
#include <vector>

#include "render/display_list.hpp"
#include "render/layout/document_records.hpp"
#include "render/wrap_spans.hpp"

namespace ondrel::render {

// The glyphs of a laid-out block as display glyphs, moved by (x, y).
void append_page_glyphs(std::vector<GlyphPlacement>& glyphs, const LaidOutBlock& block, double x,
                        double y);

// A coloured rectangle of laid-out content as a filled Rect item, moved by (x, y).
item::Rect rect_item(const FillRect& rect, double x, double y);

// The items of a laid-out header or footer at (x, y). Its pictures are interned in `images` and
// drawn with their id plus `image_base`; its glyphs join the page's glyph list.
void emit_frame_items(const LaidOutFrame& frame, double x, double y, ImageTable& images,
                      std::uint32_t image_base, std::vector<DisplayItem>& items,
                      std::vector<GlyphPlacement>& glyphs);

// A picture at its box; a crop draws the whole picture enlarged behind a clip to the box.
void push_picture_items(std::vector<DisplayItem>& items, const PlacedBox& box, std::uint32_t image,
                        const std::optional<Crop>& crop);

// The box of an anchored object from its offsets or alignments and extent, the top of its
// anchoring paragraph at `reference_y` EMU; rotation and wrapping are not applied.
PlacedBox place_anchor(const ObjectAnchor& anchor, const SectionSetup& page, std::int64_t reference_y,
                       double dpi);

// The box of an anchored object on a page of the section `page` (EMU), with the top of its
// anchoring paragraph at `reference_y` px. A rotated object takes the box around it, centred on
// the unrotated one.
PlacedBox place_anchored_picture(const ObjectAnchor& anchor, const SectionSetup& page,
                                 double reference_y, double dpi);

}  // namespace ondrel::render

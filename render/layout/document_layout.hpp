#pragma once
// The single entry of the paginated layout of a word-processor document: the flow measures and
// paginates the blocks, page assembly turns every page into a display list, and the result
// carries the fonts, glyph outlines, colours and pictures the pages refer to.
#include <span>

#include "render/layout/document_records.hpp"
#include "render/textlayout/fonts.hpp"

namespace ondrel::render {

// Never fails. `sections` must not be empty (paginate_document supplies the default one).
LaidOutDocument layout_document(std::span<const LayoutBlock> blocks,
                                std::span<const LayoutSection> sections,
                                std::span<const HeaderFloat> header_floats, double dpi,
                                const FontList& fonts, const HeaderFooterSources& header_footer,
                                bool kerning = true);

// A document without sections is laid out as one section of its own page setup.
LaidOutDocument paginate_document(const DocumentLayoutInput& input, const FontList& fonts);

}  // namespace ondrel::render

#pragma once
// Page assembly: every page of the flow becomes its display list: the white page, its borders,
// pictures anchored in the header, the body blocks, the header and footer, all text of the page
// as one glyph run, then objects placed in front of the text.
#include <span>
#include <vector>

#include "render/layout/document_flow.hpp"

namespace ondrel::render {

// Extends `flow.body_images` with the pictures of headers, footers and block picture lists.
std::vector<LaidOutPage> assemble_pages(FlowResult& flow, const HeaderFooterSources& header_footer,
                                        std::span<const HeaderFloat> header_floats,
                                        TextLayoutContext& context);

}  // namespace ondrel::render

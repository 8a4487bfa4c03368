#pragma once
// Measuring one block of the document flow into placed blocks of known height.
#include <cstdint>
#include <vector>

#include "render/layout/document_flow.hpp"

namespace ondrel::render {

// Appends the placed blocks of `block` (number `index` of the body) to `result`, measured at
// the first column width of `geometry`, and marks each in `splittable` (paragraph pieces may be
// split again between their lines when they reach a page's bottom).
void measure_block(const LayoutBlock& block, std::uint64_t index, bool last_block,
                   const SectionGeometry& geometry, TextLayoutContext& context, FlowResult& result,
                   std::vector<std::uint8_t>& splittable);

}  // namespace ondrel::render

#pragma once
// Drop caps written back: the base writer leaves a "__DROPCAP:n__" marker run (n the number of
// lines) in each paragraph with a drop cap; this stage removes the run and gives the paragraph
// the frame properties of a drop cap.
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "docs/model/block.hpp"

namespace ondrel::docs::passes {

// A paragraph with a drop cap among the blocks, table cells included (the writer marks no other).
bool has_drop_caps(const std::vector<Block>& blocks);
// A malformed marker (no terminator, empty, signed, above 255) leaves its paragraph as it is.
std::string replace_drop_cap_markers(std::string_view document_xml);
// Over the main part and the header and footer parts; the input package when none changed.
Result<std::string, std::string> drop_cap_pass(std::string_view package);

}  // namespace ondrel::docs::passes

#pragma once
// The six header and footer slots (default, first-page and even-page, for headers then footers)
// read into the document's variants, each part with its own relationships and its raw scans:
// text boxes and drawings kept as raw XML in their places, block content controls kept whole,
// and the raw table formatting. `headers` and `footers` are the first non-empty variant.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docs/model/document.hpp"
#include "docs/preservation/drawing_scans.hpp"
#include "docs/reader/reader_context.hpp"
#include "docs/wml/model.hpp"
#include "docs/wml/reader.hpp"

namespace ondrel::docs::reader {

// One header or footer part's children into blocks; `raw` is the part's bytes when the package
// has them. Never fails.
std::vector<Block> read_header_footer_blocks(const std::vector<wml::BlockChild>& children,
                                             const std::optional<std::string>& raw, ReaderContext context,
                                             const preservation::RelIdSet& image_rel_ids);

void read_headers_and_footers(std::string_view package, const wml::WordPackage& wp, const PackageTables& tables,
                              const HyperlinkRels& reader_hyperlinks, const ReaderContext& body_context,
                              Document& document);

}  // namespace ondrel::docs::reader

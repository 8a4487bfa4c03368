#pragma once
// DrawingML text of a written slide: non-visual properties with the placeholder reference, the
// transform, paragraphs and runs. Each appends to the part's text. Properties the model does not
// hold come back from the raw fragments read from the opened file, at their schema places, so a
// paragraph read and written again keeps its formatting.
#include <optional>
#include <string>
#include <string_view>

#include "slides/model/placeholder.hpp"
#include "slides/model/position.hpp"
#include "slides/model/text.hpp"
#include "slides/writer/hyperlinks.hpp"

namespace ondrel::slides {

// The type attribute text of a placeholder ("title", "body", "dt" ... or the kept text).
std::string_view placeholder_type_name(const PlaceholderType& type);
// <p:nvPr> with the placeholder and the extra children as given, or <p:nvPr/>.
void write_nv_pr(std::string& out, const std::optional<Placeholder>& placeholder, std::string_view extra_children);
// <a:xfrm> with rotation, flips, offset and extent.
void write_xfrm(std::string& out, const Position& position);

// <a:rPr>: attributes in a fixed order, children (modelled and raw) in schema order.
void write_run_properties(std::string& out, const Run& run, HyperlinkCollector& collector);
// <a:r>, or <a:fld> for a field with an id.
void write_slide_run(std::string& out, const Run& run, HyperlinkCollector& collector);
// <a:p> with its properties, runs, line breaks and end-of-paragraph properties.
void write_slide_paragraph(std::string& out, const Paragraph& paragraph, HyperlinkCollector& collector);

}  // namespace ondrel::slides

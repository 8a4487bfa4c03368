#pragma once
// Small shape, placeholder and part-name functions the reader, the writer and the save path
// share: placeholder types by attribute, clearing source ids, finding a chart's raw XML in a
// shape's JSON form, and the master, layout and template-layout names of a package.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "serde/json.hpp"
#include "slides/model/master.hpp"
#include "slides/model/placeholder.hpp"
#include "slides/model/shape.hpp"

namespace ondrel::slides {

// The type of a p:ph "type" attribute, exact and case-sensitive; unknown texts are kept.
PlaceholderType placeholder_type_from_attr(std::string_view value);
// Removes the source id of the shape and, for a group, of every descendant.
void clear_source_ids(Shape& shape);
// Copies of the shapes without what ties them to the part they were read from (source ids,
// picture paths in the package), so that the same drawing on a slide and its layout compares equal.
std::vector<Shape> comparable_shape_copies(const std::vector<Shape>& shapes);
// The placeholder of the first top-level shape that has one.
std::optional<Placeholder> first_placeholder(const std::vector<Shape>& shapes);
// The largest id of a p:cTn time node in the timing text; 0 when none has a readable id.
std::uint32_t max_ctn_id(std::string_view timing_xml);
// Whether a "chart_xml_raw" key anywhere in the value holds something other than null or "".
bool json_has_chart_xml_raw(const serde::Json& value);
// Whether a package's entries hold a slide master or slide layout part (not a relationships part).
bool has_master_or_layout_parts(const std::map<std::string, std::string>& entries);
// The layout file stems of a template (slideLayout1, slideLayout2, ...), in natural order.
std::vector<std::string> template_layout_stems(const TemplatePackage& package);
// (number after the leading non-digits, name); 4294967295 when the rest is not all digits.
std::pair<std::uint32_t, std::string> natural_name_key(std::string_view name);

}  // namespace ondrel::slides

#pragma once
// Part names of a presentation package: where a relationship target leads, the numbers of slide
// and layout parts, the slide list of presentation.xml, custom shows, the theme of the first
// master and a slide's comments part. Part names use "/" and no leading "/", compared exactly.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/xml/reader.hpp"
#include "core/zip/archive.hpp"
#include "slides/model/presentation.hpp"

namespace ondrel::slides {

// The part a relationship target of `source_part` points to: "\" read as "/", "." and empty
// segments dropped, ".." climbing (never above the package root). A target starting with "/" is
// package-absolute and only loses that "/".
std::string resolve_part_target(std::string_view source_part, std::string_view target);
// N of ppt/slides/slideN.xml and of ppt/slideLayouts/slideLayoutN.xml.
std::optional<std::uint32_t> slide_number_of_part(std::string_view part_name);
std::optional<std::uint32_t> layout_number_of_part(std::string_view part_name);
// The relationship ids of p:sldIdLst in document order; what was read before an XML error.
std::vector<std::string> read_slide_id_list(std::string_view presentation_xml);
CustomShow new_custom_show(const xml::Event& cust_show_tag);
std::optional<std::string> read_first_master_theme(const zip::Archive& archive);
// The text of the comments part a slide relationship points to; a missing part is logged.
std::optional<std::string> read_comments_part_text(std::string_view source_part, const zip::Archive& archive,
                                                   std::string_view target);

}  // namespace ondrel::slides

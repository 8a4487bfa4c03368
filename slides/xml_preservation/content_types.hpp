#pragma once
// "[Content_Types].xml" of a package that receives parts from another one.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ondrel::slides {

// (part name without the leading "/", content type)
using ContentTypePair = std::pair<std::string, std::string>;

// The quoted value of the first attribute `name` of one start tag that follows white space (white
// space allowed around "="), as written; none without it.
std::optional<std::string_view> tag_attribute(std::string_view tag, std::string_view name);

// Override elements of the text, in order.
std::vector<ContentTypePair> declared_overrides(std::string_view content_types);

// The text with an Override added before "</Types>" for every pair whose part it does not declare
// yet; none when it adds nothing. A part declared with another type keeps the first (logged).
std::optional<std::string> merge_override_content_types(std::string_view content_types,
                                                        const std::vector<ContentTypePair>& pairs);

// The written package's content types completed for parts copied from the opened package: their
// Override when the opened package declared one, else the opened Default of their extension when
// the written text lacks it; none when nothing changes.
std::optional<std::string> declare_copied_parts(std::string_view written_types, std::string_view opened_types,
                                                const std::vector<std::string>& copied);

}  // namespace ondrel::slides

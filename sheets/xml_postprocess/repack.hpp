#pragma once
// A package copied entry by entry into a new one, some entries under new names and, optionally,
// `[Content_Types].xml` with new content. Entries are copied compressed as they are (no inflate
// and deflate again), in the source's order.
#include "core/zip/archive.hpp"

#include <optional>
#include <string>
#include <unordered_map>

namespace ondrel::sheets::xml_postprocess {

// None when the writer refuses an entry (a rename that collides with another name, limits).
std::optional<std::string> repack_with_renames(const zip::Archive& package,
                                               const std::unordered_map<std::string, std::string>& renames,
                                               const std::optional<std::string>& content_types);

}  // namespace ondrel::sheets::xml_postprocess

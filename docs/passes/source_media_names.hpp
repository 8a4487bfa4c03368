#pragma once
// Stage "32 restore_original_image_media": the base writer stores every picture as
// word/media/<prefix><id>.png (the prefix empty in the body, "header" or "footer" in those
// parts) whatever its format, and records the name the picture had in the package it came from.
// This stage gives such entries their source name back (or, when that name is taken by other
// bytes, <prefix><id> with the source extension), drops a duplicate of an entry with the same
// bytes, rewrites the relationship targets, and declares the new extensions. A picture's bytes
// are never inflated unless two entries claim one name.
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "docs/writer/writer_state.hpp"

namespace ondrel::docs::passes {

// The input package when no record applies.
Result<std::string, std::string> restore_source_media_names(std::string_view package,
                                                            const std::vector<writer::ImageMediaEntry>& records);

}  // namespace ondrel::docs::passes

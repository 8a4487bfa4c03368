#pragma once
// The way into the presentation model from a file: the bytes of a .pptx or .potx package become a
// Presentation (slides with their inherited decorations, notes, layouts, master record and the
// presentation-wide settings) plus the bytes of every picture it refers to, keyed by content id.
// The read aborts only when it cannot give a truthful picture of the slides; everything else
// leaves its field empty and logs a warning under "ondrel_slides::reader".
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.hpp"
#include "slides/error.hpp"
#include "slides/image_cache.hpp"
#include "slides/model/presentation.hpp"

namespace ondrel::slides {

// Decompressed bytes one read may produce in total: the larger of this and 16 times the package.
// The per-entry ceiling alone would let thousands of entries fill memory.
inline constexpr std::uint64_t pptx_read_budget_floor = std::uint64_t{2} << 30;

using PptxRead = std::pair<Presentation, ImageMap>;

// Zip when the bytes are no ZIP archive or a listed slide part cannot be read (or the budget runs
// out); Xml when a slide's relationships part or shape tree is malformed; GroupDepthExceeded when
// a slide nests groups too deep.
Result<PptxRead, PptxReadError> read_pptx(std::string_view bytes);
// The same over bytes the caller hands over, without a second copy of a large file.
Result<PptxRead, PptxReadError> read_pptx(std::shared_ptr<const std::string> bytes);

}  // namespace ondrel::slides

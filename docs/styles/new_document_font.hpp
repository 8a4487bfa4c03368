#pragma once
// The default font of a new document: the document defaults, the raw w:docDefaults of the styles
// part and a single "Normal" style all carry the same run properties, so that the editor, the
// style cascade and the saved file agree on the font.
#include <cstdint>
#include <optional>
#include <string_view>

#include "docs/model/document.hpp"

namespace ondrel::docs::styles {

// Sizes are stored in half-points, which the file format caps at 3276.
inline constexpr std::uint32_t kMaxDefaultFontPoints = 1638;

// A blank font name and a size of 0 count as not given; with neither, nothing changes.
void apply_new_document_font(Document& document, std::optional<std::string_view> font_family,
                             std::optional<std::uint32_t> size_points);

// The document a new window starts with: one empty paragraph and nothing else.
Document new_empty_document();

}  // namespace ondrel::docs::styles

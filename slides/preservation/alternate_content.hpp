#pragma once
// Markup-compatibility blocks (mc:AlternateContent) of a shape tree: whether the shape reader
// may keep a block whole as one raw shape, which branch a reader of this program shows, and the
// box and id the block's shape takes. Names are matched by local name, whatever the prefix.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "slides/model/position.hpp"

namespace ondrel::slides {

enum class AlternateContentClass : std::uint8_t {
    Keep = 0,              // keep whole; preview from the Fallback
    KeepConsultChoice = 1, // keep whole; preview from the Choice when its Requires are supported
    Walk = 2,              // walk as ordinary content (objects, frames, ink, relationship references)
};

// A text that is not one well-formed block gives Keep, as the reader never asks about one.
AlternateContentClass classify_alternate_content(std::string_view block);
// The Requires of the block's first Choice.
std::optional<std::string> choice_requires(std::string_view block);
// Whether every blank-separated prefix of a Requires value is one this reader models.
bool choice_requirements_supported(std::string_view requires_value);
// The inner text of the first Choice (use_choice) or of the Fallback; nothing when missing.
std::optional<std::string> alternate_content_branch(std::string_view block, bool use_choice);
// The box of the first xfrm of the block (offset and extent only).
std::optional<Position> alternate_content_position(std::string_view block);
// The id of the block's first cNvPr.
std::optional<std::uint32_t> alternate_content_shape_id(std::string_view block);

}  // namespace ondrel::slides

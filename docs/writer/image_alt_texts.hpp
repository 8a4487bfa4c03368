#pragma once
// Putting the pictures' alternative texts into the drawings that embed them, after the base
// write: the drawing is found by its relationship id and handed to a rewrite of the drawing text.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docs/writer/writer_state.hpp"

namespace ondrel::docs::writer {

// The first place that names the id: r:embed="id", else "header" + id, else "footer" + id.
std::optional<std::size_t> xml_embeds_image(std::string_view xml, std::string_view rel_id);

// The drawing's new text for an alternative text (empty when absent) and a decorative flag.
using DrawingAltTextRewrite =
    std::function<std::string(std::string_view drawing, std::string_view alt, bool decorative)>;

// For each record, the first w:drawing embedding its id is rewritten; records whose id or
// drawing is not found change nothing.
std::string apply_image_alt_texts(std::string_view xml, const std::vector<ImageAltTextEntry>& records,
                                  const DrawingAltTextRewrite& rewrite);

}  // namespace ondrel::docs::writer

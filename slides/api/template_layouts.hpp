#pragma once
// Layouts and templates of a presentation: a template opened as a new presentation, a layout
// change checked against the layouts the presentation offers, the empty placeholders a new slide
// takes from its layout, and the leading shapes of a slide that merely repeat its layout's and
// master's decorations (copies an earlier save stamped into the slide).
#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "slides/error.hpp"
#include "slides/model/presentation.hpp"
#include "slides/model/shape.hpp"

namespace ondrel::slides::api {

// Two shape lists that may stand at the head of a slide: a layout's complete decorations
// (master's, then its own) and their tail (its own).
using DecorationSource = std::pair<std::vector<Shape>, std::vector<Shape>>;

// A template (or any presentation file) as the start of a new presentation: the checks and the
// image cache of an open, without a recent-documents entry.
Result<Presentation, SlidesError> open_pptx_template(const std::filesystem::path& path);

// Checks a slide's new layout against `available_layouts` (exact id); changes nothing.
Result<void, SlidesError> change_slide_layout(const Presentation& presentation, std::size_t slide_idx,
                                              std::string_view layout_id);

// The empty placeholders a new slide receives: every placeholder text shape of the layout but
// date, footer and slide number, at its place, with one empty paragraph.
std::vector<Shape> layout_placeholder_shapes(const std::vector<Shape>& layout_shapes);

// How many leading shapes of the slide repeat whole source lists, plus the longest partial match.
std::size_t count_inherited_prefix(const std::vector<Shape>& slide_shapes, const std::vector<DecorationSource>& sources);

// A decoration may leave the slide when removing it loses no chart data: a chart only when it is
// one of the template charts, a group when all its children may, anything else when its JSON
// form carries no raw chart XML.
bool is_template_decoration(const Shape& shape, const std::set<std::string>& template_charts);
// Ascending indices of the slide's leading decoration copies that may be removed.
std::vector<std::size_t> template_decoration_indices(const std::set<std::string>& template_charts,
                                                     const std::vector<Shape>& slide_shapes,
                                                     const std::vector<DecorationSource>& sources);

}  // namespace ondrel::slides::api

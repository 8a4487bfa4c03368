#pragma once
// SVG path data (shapes, clips, glyph outlines of the display list) to PDF path construction
// operators. Only m, l, c and h are written: quadratic, smooth and arc segments become cubic
// curves. Conversion stops at the first thing it does not understand; what was written before
// stays in `out`, so callers that must not keep partial output convert into a fresh text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::render::pdf {

// Skips separators and reads one number; advances `at` past it.
std::optional<double> read_svg_number(std::string_view data, std::size_t& at);

// Appends the operators of `data` moved by (dx, dy); false when the data cannot be read.
bool svg_path_to_pdf(std::string_view data, double dx, double dy, std::string& out);

}  // namespace ondrel::render::pdf

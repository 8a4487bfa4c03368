#pragma once
// Motion paths of animation effects. The path attribute of p:animMotion is SVG-like path data in
// fractions of the slide's size, relative to the shape; the model keeps the text as found (it is
// written back unchanged) and the path flattened to points for the front end and the renderer.
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "slides/model/animation.hpp"

namespace ondrel::slides {

// Points per sampled curve piece.
inline constexpr int motion_path_curve_samples = 48;
// A flattened path keeps at most this many points; a longer one keeps none (its text is still
// kept). Without the cap a 10 MB path would put tens of millions of points in every answer.
inline constexpr std::size_t motion_path_max_points = 100'000;

// The path of the first p:animMotion of an effect's markup; absent without one or without a path.
std::optional<MotionPath> read_motion_path(std::string_view effect_text);
// The path's points: lines give their end points, curves and arcs 48 samples per piece. Empty for
// a malformed path (an unknown command, a second M, a path not starting with M, a bad number, a
// point that is not finite) and for one with more than motion_path_max_points points.
std::vector<std::pair<double, double>> flatten_motion_path(std::string_view path_text);

}  // namespace ondrel::slides

#pragma once
// A slide drawn at one moment of its animation: what each track does to its shape at that moment
// (opacity, translation, scale, turn), the tracks of one shape combined, the combined state joined
// with the shape's own rotation and flips, and the fading of the items a shape has emitted.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "render/display_list.hpp"
#include "render/input/animation_input.hpp"
#include "render/resources.hpp"

namespace ondrel::render {

struct TrackState {
    double opacity = 1;
    double dx = 0, dy = 0;  // pixels
    double scale = 1;
    double rotation = 0;  // degrees, clockwise on the page
};

// How far a track has run at time_ms, 0 to 1, before easing.
double track_progress(const ShapeTrack& track, double time_ms);

double ease(Easing easing, double progress);

// The point at `fraction` of the polyline's length; (0, 0) without points.
std::pair<double, double> point_along_path(std::span<const std::pair<double, double>> points, double fraction);

// Motion path fractions are multiplied by the reference size (the page size in pixels).
TrackState evaluate_track(const ShapeTrack& track, double time_ms, double ref_width, double ref_height);

// The tracks on one top-level shape combined in list order; nothing when no track is on it.
std::optional<TrackState> combine_tracks(std::span<const ShapeTrack> tracks, std::uint64_t shape_index,
                                         double time_ms, double ref_width, double ref_height);

// The animation (scale and turn about the centre of the box, then the shift) applied after the
// shape's own matrix.
item::PushTransform animated_matrix(const item::PushTransform& shape, const TrackState& state, double x, double y,
                                    double w, double h);

// Fades the alpha of every item from `first` to the end of `items` by `opacity`. Text colours
// are re-interned, so a faded colour is a new table entry and the old one stays. A NaN opacity
// fades nothing.
void fade_items(std::vector<DisplayItem>& items, std::size_t first, double opacity, ColorTable& colors);

}  // namespace ondrel::render

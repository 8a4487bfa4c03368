#pragma once
// A DrawingML geometry (adjust values, guides and paths each in its own coordinate space)
// evaluated against a shape's box into drawable paths. Commands whose coordinates cannot be
// resolved or are not finite are skipped one by one; nothing here fails.
#include <vector>

#include "render/geometry/path_primitives.hpp"
#include "render/input/geometry_input.hpp"

namespace ondrel::render {

struct BoxF {
    double x = 0, y = 0, w = 0, h = 0;
};

struct EvaluatedPath {
    std::vector<PathSegment> segments;
    bool fill = true;
    bool stroke = true;
};

std::vector<EvaluatedPath> eval_custom_geometry(const CustGeom& geom, const BoxF& box);

// The paths to paint, in order: empty paths dropped, and a path painted like the record before it
// appended to that record's text.
std::vector<ShapePath> eval_guides(const CustGeom& geom, const BoxF& box);

// As eval_guides, with ext_w and ext_h standing in for the geometry's extent fields, so that a
// shared read-only definition can be evaluated for any box without copying it.
std::vector<ShapePath> eval_guides_with_extent(const CustGeom& geom, double ext_w, double ext_h, const BoxF& box);

}  // namespace ondrel::render

#pragma once
// DrawingML guide formulas: one operator and up to three operands, evaluated in 64-bit floats
// against the guides evaluated before them. A formula that cannot be evaluated yields nothing and
// its guide does not exist for later formulas; NaN and infinite results are kept like any value.
#include <optional>
#include <string_view>

#include "render/geometry/guide_context.hpp"
#include "render/input/geometry_input.hpp"

namespace ondrel::render {

std::optional<double> eval_guide_formula(std::string_view formula, const GuideContext& context);

// Evaluates av_lst then gd_lst, in order, into a context with the reference size w x h.
GuideContext eval_guide_lists(const CustGeom& geom, double w, double h);

}  // namespace ondrel::render

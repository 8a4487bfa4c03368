#pragma once
// A shape as a generic JSON value tree, for steps that inspect shapes by key without knowing their
// kind: exactly the keys of the shape's JSON form (what it leaves out is absent, not null), every
// object's keys in byte order. Built on demand and not cached.
#include <string>

#include "core/result.hpp"
#include "serde/json.hpp"
#include "slides/model/shape.hpp"

namespace ondrel::slides {

// The error text of the JSON library when the conversion fails.
Result<serde::Json, std::string> shape_json_view(const Shape& shape);

}  // namespace ondrel::slides

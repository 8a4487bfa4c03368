#pragma once
// The JSON objects of the shapes' JSON view for text body properties and fill rectangles. They
// come from the model's own codecs, so the view and the model's JSON never disagree: unset fields
// add no key, "inherited" nests, a value that is not finite is null.
#include "serde/json.hpp"
#include "slides/model/fill.hpp"
#include "slides/model/text.hpp"

namespace ondrel::slides {

serde::Json text_body_properties_to_json(const TextBodyProperties& properties);
serde::Json fill_rect_to_json(const FillRectFrac& rect);

}  // namespace ondrel::slides

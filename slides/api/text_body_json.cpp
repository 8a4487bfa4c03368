#include "slides/api/text_body_json.hpp"

#include <cmath>

#include "serde/serde.hpp"
#include "slides/model/model_serde.hpp"

namespace ondrel::slides {
namespace {

// The model's codecs write text; the text they write is always valid JSON.
template <class T>
serde::Json json_of(const T& value) {
    auto parsed = serde::parse_json(serde::to_json(value));
    return parsed ? std::move(*parsed) : serde::Json();
}

}  // namespace

serde::Json text_body_properties_to_json(const TextBodyProperties& properties) { return json_of(properties); }

serde::Json fill_rect_to_json(const FillRectFrac& rect) {
    // The model's own JSON writes a non-finite fraction as 0; the view shows it as unknown.
    const auto number = [](double v) { return std::isfinite(v) ? serde::Json(v) : serde::Json(); };
    return serde::Json::object({{"l", number(rect.l)}, {"t", number(rect.t)}, {"r", number(rect.r)}, {"b", number(rect.b)}});
}

}  // namespace ondrel::slides

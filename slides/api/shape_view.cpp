#include "slides/api/shape_view.hpp"

#include "serde/serde.hpp"
#include "slides/model/model_serde.hpp"

namespace ondrel::slides {

Result<serde::Json, std::string> shape_json_view(const Shape& shape) {
    // The shape's own codec writes the keys and omissions; reading the text back sorts the keys.
    auto view = serde::parse_json(serde::to_json(shape));
    if (!view) return std::unexpected(view.error().message());
    return std::move(*view);
}

}  // namespace ondrel::slides

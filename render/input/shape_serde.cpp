// A style is read straight from the request inside a table cell and from the buffered members of
// a shape; the same descriptors serve both, the fill's kind index being accepted only in the latter.
#include "render/input/shape_serde.hpp"

#include "render/input/fill_serde.hpp"
#include "serde/dsl.hpp"

namespace ondrel::render {

using namespace serde::dsl;

const serde::Codec& serde_codec(const LineSpec*) {
    static const auto codec = record<LineSpec>("LineSpec")
                                  .field("fill", &LineSpec::fill, &fill_codec)
                                  .field("width_emu", &LineSpec::width_emu);
    return codec;
}

// A left-out line is no line in both forms.
const serde::Codec& serde_codec(const ShapeStyle*) {
    static const auto codec = record<ShapeStyle>("ShapeStyle")
                                  .field("fill", &ShapeStyle::fill, &fill_codec)
                                  .field("line", &ShapeStyle::line, defaulted);
    return codec;
}

}  // namespace ondrel::render

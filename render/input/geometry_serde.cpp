// A coordinate is told apart by its JSON kind alone: any number is a number, any string a text
// (a string of digits stays a text, resolved later by the geometry code).
#include "render/input/geometry_serde.hpp"

#include "serde/dsl.hpp"

namespace ondrel::render {

using namespace serde::dsl;

const serde::Codec& geom_value_codec() {
    static const auto codec = enum_of<GeomValue>("GeomValue", untagged()).variant("number").variant("text");
    return codec;
}

const serde::Codec& serde_codec(const GeomPoint*) {
    static const auto codec = record<GeomPoint>("GeomPoint")
                                  .field("x", &GeomPoint::x, &geom_value_codec)
                                  .field("y", &GeomPoint::y, &geom_value_codec);
    return codec;
}

}  // namespace ondrel::render

// A coordinate is told apart by its JSON kind alone: any number is a number, any string a text
// (a string of digits stays a text, resolved later by the geometry code).
#include "render/input/geometry_serde.hpp"

#include <vector>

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

const serde::Codec& path_command::serde_codec(const MoveTo*) {
    static const auto codec = record<MoveTo>("PathCommand", "MoveTo").field("pt", &MoveTo::pt);
    return codec;
}

const serde::Codec& path_command::serde_codec(const LnTo*) {
    static const auto codec = record<LnTo>("PathCommand", "LnTo").field("pt", &LnTo::pt);
    return codec;
}

const serde::Codec& path_command::serde_codec(const CubicBezTo*) {
    static const auto codec = record<CubicBezTo>("PathCommand", "CubicBezTo")
                                  .field("c1", &CubicBezTo::c1)
                                  .field("c2", &CubicBezTo::c2)
                                  .field("pt", &CubicBezTo::pt);
    return codec;
}

const serde::Codec& path_command::serde_codec(const QuadBezTo*) {
    static const auto codec =
        record<QuadBezTo>("PathCommand", "QuadBezTo").field("c", &QuadBezTo::c).field("pt", &QuadBezTo::pt);
    return codec;
}

const serde::Codec& path_command::serde_codec(const ArcTo*) {
    static const auto codec = record<ArcTo>("PathCommand", "ArcTo")
                                  .field("wr", &ArcTo::wr, &geom_value_codec)
                                  .field("hr", &ArcTo::hr, &geom_value_codec)
                                  .field("st_ang", &ArcTo::st_ang, &geom_value_codec)
                                  .field("sw_ang", &ArcTo::sw_ang, &geom_value_codec);
    return codec;
}

// The commands of a path are read straight from the request, so a kind is a name only.
const serde::Codec& path_command_codec() {
    static const auto codec = enum_of<PathCommand>("PathCommand", internally_tagged("kind"))
                                  .variant("move_to")
                                  .variant("ln_to")
                                  .variant("cubic_bez_to")
                                  .variant("quad_bez_to")
                                  .variant("arc_to")
                                  .variant("close");
    return codec;
}

namespace {

class PathCommandListCodec final : public serde::ListCodec {
    using V = std::vector<PathCommand>;

public:
    PathCommandListCodec() : ListCodec(&path_command_codec, sizeof(PathCommand)) {}
    std::size_t size(const void* l) const override { return static_cast<const V*>(l)->size(); }
    const void* at(const void* l, std::size_t i) const override { return &(*static_cast<const V*>(l))[i]; }
    void* append(void* l) const override { return &static_cast<V*>(l)->emplace_back(); }
    void reserve(void* l, std::size_t n) const override { static_cast<V*>(l)->reserve(n); }
};

const serde::Codec& path_command_list_codec() {
    static const PathCommandListCodec codec;
    return codec;
}

}  // namespace

// Every field has its default, so a path array may stop after any element.
const serde::Codec& serde_codec(const GeomPath*) {
    static const auto codec = record<GeomPath>("GeomPath")
                                  .field("w", &GeomPath::w, defaulted)
                                  .field("h", &GeomPath::h, defaulted)
                                  .field("fill", &GeomPath::fill, defaulted)
                                  .field("stroke", &GeomPath::stroke, defaulted)
                                  .field("commands", &GeomPath::commands, &path_command_list_codec, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const Guide*) {
    static const auto codec = record<Guide>("Guide").field("name", &Guide::name).field("fmla", &Guide::fmla);
    return codec;
}

const serde::Codec& serde_codec(const CustGeom*) {
    static const auto codec = record<CustGeom>("CustGeom")
                                  .field("ext_w_emu", &CustGeom::ext_w_emu, defaulted)
                                  .field("ext_h_emu", &CustGeom::ext_h_emu, defaulted)
                                  .field("av_lst", &CustGeom::av_lst, defaulted)
                                  .field("gd_lst", &CustGeom::gd_lst, defaulted)
                                  .field("path_lst", &CustGeom::path_lst, defaulted);
    return codec;
}

}  // namespace ondrel::render

#pragma once
// The JSON form of custom geometry in the render request: guides, paths, their drawing commands
// and the points those carry (each coordinate a number or a text).
#include "render/input/geometry_input.hpp"
#include "serde/fwd.hpp"

namespace ondrel::render {

// GeomValue is a bare std::variant, so argument-dependent lookup cannot find its codec; fields
// of that type name it with with(&geom_value_codec).
const serde::Codec& geom_value_codec();
const serde::Codec& serde_codec(const GeomPoint*);
const serde::Codec& path_command_codec();
const serde::Codec& serde_codec(const GeomPath*);
const serde::Codec& serde_codec(const Guide*);
const serde::Codec& serde_codec(const CustGeom*);

namespace path_command {
const serde::Codec& serde_codec(const MoveTo*);
const serde::Codec& serde_codec(const LnTo*);
const serde::Codec& serde_codec(const CubicBezTo*);
const serde::Codec& serde_codec(const QuadBezTo*);
const serde::Codec& serde_codec(const ArcTo*);
}  // namespace path_command

}  // namespace ondrel::render

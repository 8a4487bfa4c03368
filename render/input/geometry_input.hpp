#pragma once
// The shape part of a render request that geometry and paint read: colours with their
// modifiers, the theme they resolve against, fills, custom geometry and the preset shape kind.
// Member names are the request's member names; the JSON readers build these values and refuse
// what does not fit, so everything here is already of the right type.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ondrel::render {

struct SrgbTriple {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    bool operator==(const SrgbTriple&) const = default;
};

// The sixteen colour slots of a theme reference, in their serialised order.
enum class SchemeSlot : std::uint8_t {
    Dk1, Lt1, Dk2, Lt2, Accent1, Accent2, Accent3, Accent4, Accent5, Accent6, Hlink, FolHlink,
    Tx1, Bg1, Tx2, Bg2,
};

namespace color_base {
struct Srgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Srgb&) const = default;
};
struct Scheme {
    SchemeSlot slot = SchemeSlot::Dk1;
    bool operator==(const Scheme&) const = default;
};
struct Preset {
    std::string name;
    bool operator==(const Preset&) const = default;
};
struct System {
    std::string name;
    std::optional<SrgbTriple> last;  // what the producing application last saw
    bool operator==(const System&) const = default;
};
}  // namespace color_base

using ColorBase = std::variant<color_base::Srgb, color_base::Scheme, color_base::Preset, color_base::System>;

// The fourteen colour modifiers in their declaration order; Gray, Comp and Inv ignore the value.
enum class ColorModKind : std::uint8_t {
    Alpha, AlphaMod, AlphaOff, LumMod, LumOff, Tint, Shade, SatMod, SatOff, HueMod, HueOff, Gray,
    Comp, Inv,
};

struct ColorMod {
    ColorModKind kind = ColorModKind::Alpha;
    double value = 0;  // a plain fraction (1.0 = 100 %); a factor for HueMod, degrees for HueOff
    bool operator==(const ColorMod&) const = default;
};

struct ColorSpec {
    ColorBase base{};
    std::vector<ColorMod> mods{};
    bool operator==(const ColorSpec&) const = default;
};

// Which slot stands in for each of the twelve mappable slots.
struct ClrMap {
    SchemeSlot tx1 = SchemeSlot::Dk1;
    SchemeSlot bg1 = SchemeSlot::Lt1;
    SchemeSlot tx2 = SchemeSlot::Dk2;
    SchemeSlot bg2 = SchemeSlot::Lt2;
    SchemeSlot accent1 = SchemeSlot::Accent1;
    SchemeSlot accent2 = SchemeSlot::Accent2;
    SchemeSlot accent3 = SchemeSlot::Accent3;
    SchemeSlot accent4 = SchemeSlot::Accent4;
    SchemeSlot accent5 = SchemeSlot::Accent5;
    SchemeSlot accent6 = SchemeSlot::Accent6;
    SchemeSlot hlink = SchemeSlot::Hlink;
    SchemeSlot fol_hlink = SchemeSlot::FolHlink;
    bool operator==(const ClrMap&) const = default;
};

struct Theme {
    SrgbTriple dk1{}, lt1{}, dk2{}, lt2{};
    SrgbTriple accent1{}, accent2{}, accent3{}, accent4{}, accent5{}, accent6{};
    SrgbTriple hlink{}, fol_hlink{};
    ClrMap clr_map{};
    bool operator==(const Theme&) const = default;
};

// Insets from the left, top, right and bottom edges as fractions of the box.
struct RectFrac {
    double l = 0, t = 0, r = 0, b = 0;
    bool operator==(const RectFrac&) const = default;
};

struct GradStop {
    ColorSpec color{};
    double pos = 0;  // 0 to 1
    bool operator==(const GradStop&) const = default;
};

enum class PathShade : std::uint8_t { Circle, Shape, Rect };
// The point of the filled area that a tile pattern is anchored to.
enum class RectAlign : std::uint8_t { Tl, T, Tr, L, Ctr, R, Bl, B, Br };

namespace blip_mode {
struct Stretch {
    RectFrac fill_rect{};
    bool operator==(const Stretch&) const = default;
};
struct Tile {
    std::int64_t tx_emu = 0, ty_emu = 0;
    double sx = 1, sy = 1;
    RectAlign align = RectAlign::Tl;
    bool operator==(const Tile&) const = default;
};
}  // namespace blip_mode

using BlipMode = std::variant<blip_mode::Stretch, blip_mode::Tile>;

struct BlipFill {
    std::string image_id{};  // the picture reference; empty when the picture is missing
    std::string mime_type{};
    std::int64_t src_cx_emu = 0, src_cy_emu = 0;
    std::optional<RectFrac> src_rect{};
    std::optional<double> alpha_mod_fix{};
    std::optional<double> alpha{};
    BlipMode mode{};
    bool operator==(const BlipFill&) const = default;
};

namespace fill {
struct None {
    bool operator==(const None&) const = default;
};
struct Solid {
    ColorSpec color{};
    bool operator==(const Solid&) const = default;
};
struct Gradient {
    double angle_deg = 0;
    bool radial = false;
    std::optional<PathShade> path_shape{};
    std::optional<RectFrac> fill_to_rect{};
    std::vector<GradStop> stops{};
    bool operator==(const Gradient&) const = default;
};
struct Ref {
    std::uint32_t id = 0;
    bool operator==(const Ref&) const = default;
};
struct Pattern {
    ColorSpec fg{}, bg{};
    std::string preset{};
    bool operator==(const Pattern&) const = default;
};
struct Blip {
    BlipFill blip{};
    bool operator==(const Blip&) const = default;
};
}  // namespace fill

using Fill = std::variant<fill::None, fill::Solid, fill::Gradient, fill::Ref, fill::Pattern, fill::Blip>;

// A path coordinate: a number, or a text naming a guide, a built-in value or holding a number.
using GeomValue = std::variant<double, std::string>;

struct GeomPoint {
    GeomValue x{};
    GeomValue y{};
    bool operator==(const GeomPoint&) const = default;
};

namespace path_command {
struct MoveTo {
    GeomPoint pt{};
    bool operator==(const MoveTo&) const = default;
};
struct LnTo {
    GeomPoint pt{};
    bool operator==(const LnTo&) const = default;
};
struct CubicBezTo {
    GeomPoint c1{}, c2{}, pt{};
    bool operator==(const CubicBezTo&) const = default;
};
struct QuadBezTo {
    GeomPoint c{}, pt{};
    bool operator==(const QuadBezTo&) const = default;
};
// Radii in path units, angles in 60000ths of a degree.
struct ArcTo {
    GeomValue wr{}, hr{}, st_ang{}, sw_ang{};
    bool operator==(const ArcTo&) const = default;
};
struct Close {
    bool operator==(const Close&) const = default;
};
}  // namespace path_command

using PathCommand = std::variant<path_command::MoveTo, path_command::LnTo, path_command::CubicBezTo,
                                 path_command::QuadBezTo, path_command::ArcTo, path_command::Close>;

struct GeomPath {
    std::vector<PathCommand> commands{};
    std::optional<std::string> fill{};  // "none": the path is not filled
    bool stroke = true;
    double w = 0;  // size of the path's own coordinate space; 0 or less: not given
    double h = 0;
    bool operator==(const GeomPath&) const = default;
};

struct Guide {
    std::string name{};
    std::string fmla{};
    bool operator==(const Guide&) const = default;
};

struct CustGeom {
    double ext_w_emu = 0;  // the shape's extent for the guides; 0 or less: not given
    double ext_h_emu = 0;
    std::vector<Guide> av_lst{};
    std::vector<Guide> gd_lst{};
    std::vector<GeomPath> path_lst{};
    bool operator==(const CustGeom&) const = default;
};

// The 78 preset shape kinds; the declaration order is the preset index that the preset geometry
// and the preset guide table switch on, so it must never change.
enum class ShapePreset : std::uint8_t {
    Rect, RoundRect, Ellipse, Triangle, Diamond, Line, RightArrow, LeftArrow, UpArrow, DownArrow,
    Pentagon, Chevron, Hexagon, Parallelogram, Trapezoid, RightTriangle, Plus, MathPlus, Star4,
    Star5, Star6, Star8, Star7, Star10, Star12, Star24, Star32, Octagon, Frame, Donut, FlowMerge,
    FlowPreparation, FlowManualOperation, FlowManualInput, FlowTerminator, FlowDisplay,
    FlowPunchedTape, FlowDocument, FlowMultidocument, FlowPredefinedProcess, FlowInternalStorage,
    FlowSummingJunction, FlowMagneticDisk, FlowInputOutput, Can, LightningBolt, Heart, Sun, Moon,
    SmileyFace, Bevel, Corner, Ribbon, BentUpArrow, UturnArrow, CurvedRightArrow, PentagonRegular,
    Heptagon, Decagon, Dodecagon, IrregularSeal1, Teardrop, Chord, BentArrow, Plaque, NoSmoking,
    Cloud, WedgeRectCallout, CloudCallout, BorderCallout1, Cube, Pie, Arc, Star16, LeftRightArrow,
    UpDownArrow, WedgeRoundRectCallout, WedgeEllipseCallout,
};

inline constexpr std::size_t shape_preset_count = 78;

// The request's names of the presets, by index.
extern const std::array<std::string_view, shape_preset_count> shape_preset_names;

}  // namespace ondrel::render

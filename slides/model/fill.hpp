#pragma once
// Fills of the presentation model: how a shape's area is painted. Picture bytes are never held
// here, only the id under which the image cache keeps them. Fractions, angles and scales are
// already converted from DrawingML's integer units by the reader (stops and rectangles divided
// by 100000, angles by 60000 and brought into [0, 360)).
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ondrel::slides {

// Offsets of a rectangle's edges as fractions of the shape's size.
struct FillRectFrac {
    double l = 0.0;
    double t = 0.0;
    double r = 0.0;
    double b = 0.0;

    bool operator==(const FillRectFrac&) const = default;
};

struct GradientStop {
    double position = 0.0;  // fraction of the gradient length, 0 to 1
    std::string color;      // RGB hex digits

    bool operator==(const GradientStop&) const = default;
};

enum class GradientPathShape : std::uint8_t { Circle, Shape, Rect };

// The nine DrawingML rectangle alignments.
enum class RectAlignment : std::uint8_t { Tl, T, Tr, L, Ctr, R, Bl, B, Br };

// How a picture covers the fill area.
struct BlipMode {
    struct Stretch {
        FillRectFrac fill_rect;

        bool operator==(const Stretch&) const = default;
    };
    struct Tile {
        std::int64_t tx_emu = 0;
        std::int64_t ty_emu = 0;
        double sx = 1.0;  // 1.0 keeps the picture's own size
        double sy = 1.0;
        RectAlignment align = RectAlignment::Tl;

        bool operator==(const Tile&) const = default;
    };

    std::variant<Stretch, Tile> value;

    bool operator==(const BlipMode&) const = default;
};

struct Fill {
    struct None {
        bool operator==(const None&) const = default;
    };
    struct Solid {
        std::string color;

        bool operator==(const Solid&) const = default;
    };
    struct Gradient {
        std::vector<GradientStop> stops;
        std::optional<double> angle_deg;
        bool radial = false;
        std::optional<GradientPathShape> path_shape;
        std::optional<FillRectFrac> fill_to_rect;

        bool operator==(const Gradient&) const = default;
    };
    struct Blip {
        std::optional<std::string> image_id;
        std::optional<std::string> mime;
        std::optional<std::int64_t> src_cx_emu;
        std::optional<std::int64_t> src_cy_emu;
        std::optional<FillRectFrac> src_rect;
        std::optional<double> alpha_mod_fix;  // 1.0 leaves the opacity unchanged
        std::optional<BlipMode> mode;

        bool operator==(const Blip&) const = default;
    };
    struct Pattern {
        std::string preset;  // DrawingML preset pattern name as written
        std::string fg_color;
        std::string bg_color;

        bool operator==(const Pattern&) const = default;
    };

    std::variant<None, Solid, Gradient, Blip, Pattern> value;

    bool operator==(const Fill&) const = default;
};

}  // namespace ondrel::slides

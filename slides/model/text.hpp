#pragma once
// Text of the presentation model: paragraphs of runs (text shapes, table cells and notes), and
// the body properties and insets of a text shape. Values that DrawingML stores as attribute
// tokens (alignment, strike, caps, numbering scheme) stay as written, so the writer puts them
// back unchanged; what the model does not represent travels in the raw *_xml fragments.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "slides/model/hyperlink.hpp"
#include "slides/model/indirect.hpp"

namespace ondrel::slides {

struct BulletStyle {
    struct None {
        bool operator==(const None&) const = default;
    };
    struct Char {
        std::string character;  // the bullet text (JSON key "char"; a C++ keyword)

        bool operator==(const Char&) const = default;
    };
    struct AutoNum {
        std::string type;  // numbering scheme name as written

        bool operator==(const AutoNum&) const = default;
    };

    std::variant<None, Char, AutoNum> value;

    bool operator==(const BulletStyle&) const = default;
};

struct SpacingValue {
    // No member initialisers here: with one, g++ takes the nested record for not default-
    // constructible inside this class, and so the spacing itself; value-initialised, val is 0.
    struct Percent {
        std::int32_t val;  // thousandths of a percent; 100000 is single spacing

        bool operator==(const Percent&) const = default;
    };
    struct Points {
        std::int32_t val;  // hundredths of a point

        bool operator==(const Points&) const = default;
    };

    std::variant<Percent, Points> value;

    bool operator==(const SpacingValue&) const = default;
};

struct TextField {
    std::string id;
    std::optional<std::string> type;

    bool operator==(const TextField&) const = default;
};

struct Run {
    std::string text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<std::uint32_t> size_hundredths;
    std::optional<std::string> color;      // RGB hex digits
    std::optional<std::string> highlight;  // RGB hex digits
    std::optional<std::string> font_face;
    std::optional<Hyperlink> hyperlink;
    std::optional<Hyperlink> hyperlink_mouse_over;
    std::optional<std::string> strike;
    std::optional<std::int32_t> spc;       // hundredths of a point
    std::optional<std::int32_t> baseline;  // thousandths of a percent, positive raises
    std::optional<std::string> caps;
    std::optional<std::uint32_t> kern;  // smallest kerned size, hundredths of a point
    std::optional<std::string> lang;
    std::optional<std::string> rpr_extra_children_xml;
    bool line_break = false;
    std::optional<TextField> field;

    bool operator==(const Run&) const = default;
};

struct Paragraph {
    std::vector<Run> runs;
    std::uint8_t indent_level = 0;
    std::optional<BulletStyle> bullet_style;
    std::optional<std::string> align;
    std::optional<SpacingValue> line_spacing;
    std::optional<SpacingValue> space_before;
    std::optional<SpacingValue> space_after;
    std::optional<std::int64_t> margin_left_emu;
    std::optional<std::int64_t> indent_emu;  // negative for a hanging indent
    std::optional<std::string> ppr_extra_children_xml;
    std::optional<std::string> ppr_bu_extras_xml;
    std::optional<std::string> end_para_rpr_xml;

    bool operator==(const Paragraph&) const = default;
};

enum class TextAnchor : std::uint8_t { Top, Middle, Bottom, Justify, Distribute };

enum class TextWrap : std::uint8_t { Square, None };

struct AutofitKind {
    struct NoAutofit {
        bool operator==(const NoAutofit&) const = default;
    };
    struct NormalAutofit {
        std::optional<std::uint32_t> font_scale_x1000;
        std::optional<std::uint32_t> line_spacing_reduction_x1000;

        bool operator==(const NormalAutofit&) const = default;
    };
    struct ShapeAutofit {
        bool operator==(const ShapeAutofit&) const = default;
    };

    std::variant<NoAutofit, NormalAutofit, ShapeAutofit> value;

    bool operator==(const AutofitKind&) const = default;
};

struct TextBodyProperties {
    std::optional<TextAnchor> anchor;
    std::optional<std::string> vert;
    std::optional<TextWrap> wrap;
    std::optional<std::int32_t> rotation_60k;
    std::optional<std::uint32_t> column_count;
    std::optional<std::int64_t> column_spacing_emu;
    std::optional<AutofitKind> autofit;
    // What the shape takes from its layout or master placeholder; may nest further.
    std::optional<Indirect<TextBodyProperties>> inherited;

    bool operator==(const TextBodyProperties&) const = default;
};

struct TextInsets {
    std::int64_t l_emu = 0;
    std::int64_t t_emu = 0;
    std::int64_t r_emu = 0;
    std::int64_t b_emu = 0;

    bool operator==(const TextInsets&) const = default;
};

}  // namespace ondrel::slides

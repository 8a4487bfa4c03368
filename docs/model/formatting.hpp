#pragma once
// Formatting records shared by paragraphs, runs, tables and styles of the word-processor model:
// border lines, shading, indentation, tab stops, alignment and line rules.
//
// Every record is a plain value: copyable, compared field by field, and default-constructed to
// what a missing key of its JSON form reads as. Field order is declaration order, which is also
// the key order of the JSON form; do not reorder.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::docs {

enum class ParagraphAlignment : std::uint8_t { Left, Center, Right, Justify };

// The standard's w:lineRule values.
enum class LineRule : std::uint8_t { Auto, Exact, AtLeast };

enum class TabAlignment : std::uint8_t { Start, Center, End, Decimal, Bar, Clear };

enum class TabLeader : std::uint8_t { None, Dot, Hyphen, Underscore, Heavy, MiddleDot };

// The standard's 27 named border line styles, then Other: any other text, kept as it came
// (files in the wild carry values the standard does not list; they must survive a save).
enum class BorderStyleKind : std::uint8_t {
    Nil, None, Single, Thick, Double, Dotted, Dashed, DotDash, DotDotDash, Triple,
    ThinThickSmallGap, ThickThinSmallGap, ThinThickThinSmallGap, ThinThickMediumGap,
    ThickThinMediumGap, ThinThickThinMediumGap, ThinThickLargeGap, ThickThinLargeGap,
    ThinThickThinLargeGap, Wave, DoubleWave, DashSmallGap, DashDotStroked, ThreeDEmboss,
    ThreeDEngrave, Outset, Inset,
    Other,
};

// The w:val of a shading: clear, nil, or any other pattern kept as its text.
enum class ShadingPatternKind : std::uint8_t { Clear, Nil, Other };

// An enumeration whose last kind, Other, holds any text that names none of the others. The
// default is the first kind.
template <class K>
class OpenEnum {
public:
    using Kind = K;

    OpenEnum() = default;
    OpenEnum(Kind kind) : kind_(kind) {}  // NOLINT: a named kind converts implicitly

    // The named kind whose text is exactly `text`, else Other holding the text. Never fails.
    static OpenEnum from_text(std::string_view text);

    Kind kind() const { return kind_; }
    // The kind's name, or the other text.
    std::string_view text() const;

    bool operator==(const OpenEnum&) const = default;

private:
    Kind kind_{};
    std::string other_;
};

extern template class OpenEnum<BorderStyleKind>;
extern template class OpenEnum<ShadingPatternKind>;

using BorderStyle = OpenEnum<BorderStyleKind>;
using ShadingPattern = OpenEnum<ShadingPatternKind>;

struct BorderProperties {
    BorderStyle style;
    std::uint32_t width_eighths_pt = 0;
    std::string color;
    std::uint8_t space_pt = 0;
    bool shadow = false;
    bool frame = false;
    std::string theme_color;
    std::string theme_tint;
    std::string theme_shade;

    bool operator==(const BorderProperties&) const = default;
};

struct Shading {
    std::string fill;
    ShadingPattern pattern;
    std::string color;

    bool operator==(const Shading&) const = default;
};

// Twips, each side optional.
struct Indent {
    std::optional<std::int32_t> left;
    std::optional<std::int32_t> right;
    std::optional<std::int32_t> first_line;
    std::optional<std::int32_t> hanging;

    bool operator==(const Indent&) const = default;
};

struct TabStop {
    std::uint32_t position_twips = 0;
    TabAlignment alignment = TabAlignment::Start;
    TabLeader leader = TabLeader::None;
    // The file named the alignment by its legacy alias (left for start, right for end); the tab is
    // written back under that name.
    bool legacy_alias = false;

    bool operator==(const TabStop&) const = default;
};

struct ParagraphBorders {
    std::optional<BorderProperties> top;
    std::optional<BorderProperties> bottom;
    std::optional<BorderProperties> left;
    std::optional<BorderProperties> right;
    std::optional<BorderProperties> between;

    bool operator==(const ParagraphBorders&) const = default;
};

}  // namespace ondrel::docs

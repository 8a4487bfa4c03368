#pragma once
// Cell formats of the workbook model: the 27-member CellFormat, its borders, and the shared,
// immutable format record that cells point at. Member order is declaration order, which is the
// key order of the JSON form and the entry order of the snapshot form; member initialisers are
// the values a missing key gives.
#include "serde/fwd.hpp"
#include "sheets/model/enum_names.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets {

enum class UnderlineStyle : std::uint8_t { single, double_, single_accounting, double_accounting };
template <>
struct EnumNames<UnderlineStyle> {
    static constexpr std::array<std::string_view, 4> names{"single", "double", "singleAccounting",
                                                           "doubleAccounting"};
};

struct BorderEdge {
    std::string style;                 // line style name, carried unchanged ("thin", "none", ...)
    std::optional<std::string> color;  // RRGGBB or AARRGGBB text, as read
    bool operator==(const BorderEdge&) const = default;
};

struct CellBorders {
    std::optional<BorderEdge> top;
    std::optional<BorderEdge> right;
    std::optional<BorderEdge> bottom;
    std::optional<BorderEdge> left;
    std::optional<BorderEdge> diagonal;
    bool diagonal_up = false;
    bool diagonal_down = false;
    bool operator==(const CellBorders&) const = default;
};

struct CellFormat {
    bool bold = false;
    bool italic = false;
    std::optional<UnderlineStyle> underline;
    std::optional<std::string> color;
    std::optional<std::string> bg_color;
    std::optional<std::string> align;
    std::optional<std::string> num_format;
    std::optional<std::string> pattern_type;
    std::optional<std::string> font_family;
    std::optional<double> font_size;
    std::optional<std::string> border;
    std::optional<CellBorders> borders;
    std::optional<std::string> valign;
    bool wrap_text = false;
    std::optional<std::int16_t> text_rotation;
    std::optional<std::uint8_t> indent;
    bool shrink_to_fit = false;
    bool strike = false;
    std::optional<std::string> font_scheme;
    bool quote_prefix = false;
    std::optional<bool> locked;
    std::optional<bool> formula_hidden;
    std::optional<std::string> vert_align;
    std::optional<std::uint8_t> font_family_id;
    std::optional<std::uint8_t> font_charset;
    std::optional<std::string> gradient_fill_xml;
    std::optional<std::uint32_t> style_xf_id;
    bool operator==(const CellFormat&) const = default;
};

// True when no field carries a setting: every flag false and every optional absent. A present
// text counts even when empty and a present flag even when false; of `borders` only the five
// edges count (diagonal flags alone set nothing).
bool cell_format_is_default(const CellFormat& format);

// An underline value of a font or a run, ASCII case ignored: "none" is no underline; "double",
// "singleAccounting" and "doubleAccounting" name theirs; anything else (also "single" and the
// empty text) is single.
std::optional<UnderlineStyle> parse_underline(std::string_view text);

// The format slot of a cell. Many cells share one record (copying a cell copies the pointer).
// While `format_id` is present the record is a reference by index into the format table that
// travels beside the cells (`Workbook::cell_formats` or a window's `cell_formats`) and its own
// `format` stays at its defaults; the save path resolves such references before writing.
// Format tables tell records apart by address, so the record is immutable once shared.
struct SharedCellFormat {
    CellFormat format;
    std::optional<std::uint32_t> format_id;
    bool operator==(const SharedCellFormat&) const = default;
};
using CellFormatRef = SharedCellFormat;  // the name the JSON layer uses for the same record
using FormatHandle = std::shared_ptr<const SharedCellFormat>;  // null: the cell has no format

inline FormatHandle make_format(CellFormat format) {
    return std::make_shared<const SharedCellFormat>(SharedCellFormat{std::move(format), std::nullopt});
}
inline FormatHandle make_format_index(std::uint32_t format_id) {
    return std::make_shared<const SharedCellFormat>(SharedCellFormat{CellFormat{}, format_id});
}

// A format given to a run of whole columns, held in full (not shared).
struct ColumnFormatRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    CellFormat format;
    bool operator==(const ColumnFormatRange&) const = default;
};

// How these records travel as JSON and MessagePack (format_serde.cpp).
const serde::Codec& serde_codec(const UnderlineStyle*);
const serde::Codec& serde_codec(const BorderEdge*);
const serde::Codec& serde_codec(const CellBorders*);
const serde::Codec& serde_codec(const CellFormat*);
const serde::Codec& serde_codec(const ColumnFormatRange*);
// A cell's format slot: an index record as its bare `format_id`, any other as its `CellFormat`.
const serde::Codec& format_handle_codec();

}  // namespace ondrel::sheets

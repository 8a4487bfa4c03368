#pragma once
// The one door to the XLSX writer library: workbooks, worksheets and cell formats by role, in our
// own types. No other file includes the library's headers, so the library can be replaced here
// alone. What the library cannot do itself is done here too:
// - the package comes back as bytes, written through an anonymous in-memory file;
// - width, hidden flag and format of a column are gathered and handed over as one call per run of
//   equal columns (separate calls overwrite each other, and overlapping <col> elements make other
//   programs repair the file); the same for the height, hidden flag and format of a row;
// - overlapping merges and merges whose start lies after their end are refused;
// - formulas get the "_xlfn." prefixes that newer functions need in the file;
// - very hidden sheets and quote-prefixed formats, which the library cannot write, are reported
//   with the save so that the package can be patched afterwards.
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::writer {

// Sheet limits of the file format, zero-based.
inline constexpr std::uint32_t kMaxRow = 1048575;
inline constexpr std::uint32_t kMaxCol = 16383;

// A calendar date and time of day as written in a file, without a time zone.
struct CivilDateTime {
    int year = 1900, month = 1, day = 1, hour = 0, minute = 0;
    double second = 0;
};

// The name of the library's date-time type, for the warning about a text that is no date.
inline constexpr std::string_view kDateTimeTypeName = "lxw_datetime";

// The serial day number of a date-time in the workbook's date system.
double date_serial(const CivilDateTime& value, bool date1904);

// An error of the library, with its own text.
struct LibraryError {
    int code = 0;
    std::string text;
    bool operator==(const LibraryError&) const = default;
};

enum class HAlign : std::uint8_t { none, left, center, right, fill, justify, center_across, distributed };
enum class VAlign : std::uint8_t { none, top, bottom, center, justify, distributed };
enum class Script : std::uint8_t { none, superscript, subscript };
enum class BorderStyle : std::uint8_t {
    none, thin, medium, dashed, dotted, thick, double_, hair, medium_dashed, dash_dot,
    medium_dash_dot, dash_dot_dot, medium_dash_dot_dot, slant_dash_dot
};
enum class DiagonalType : std::uint8_t { none, up, down, up_down };
// Same order as the model's underline styles, after "none".
enum class Underline : std::uint8_t { none, single, double_, single_accounting, double_accounting };
// The fill patterns of the file format, in the library's numbering.
enum class FillPattern : std::uint8_t {
    none, solid, medium_gray, dark_gray, light_gray, dark_horizontal, dark_vertical, dark_down, dark_up,
    dark_grid, dark_trellis, light_horizontal, light_vertical, light_down, light_up, light_grid,
    light_trellis, gray_125, gray_0625
};

struct Side {
    BorderStyle style = BorderStyle::none;
    std::optional<std::uint32_t> color;  // 0xRRGGBB
    auto operator<=>(const Side&) const = default;
};

// A cell format as the library takes it; the default value is the library's default format.
struct LibFormat {
    bool bold = false;
    bool italic = false;
    Underline underline = Underline::none;
    bool strike = false;
    std::optional<std::string> font_scheme;
    Script script = Script::none;
    std::optional<std::uint8_t> font_family;
    std::optional<std::uint8_t> font_charset;
    std::optional<std::uint32_t> font_color;
    std::optional<std::uint32_t> bg_color;
    // A pattern other than solid draws `fg_color` over `bg_color`; none keeps the library's solid
    // fill of `bg_color`.
    FillPattern pattern = FillPattern::none;
    std::optional<std::uint32_t> fg_color;
    HAlign align = HAlign::none;
    bool align_general = false;  // "general" asked for explicitly (the library's default)
    VAlign valign = VAlign::none;
    std::optional<std::string> num_format;
    std::optional<std::string> font_name;
    std::optional<double> font_size;
    Side top, right, bottom, left, diagonal;
    DiagonalType diagonal_type = DiagonalType::none;
    bool text_wrap = false;
    std::optional<std::int16_t> rotation;
    std::uint8_t indent = 0;
    bool shrink = false;
    bool quote_prefix = false;
    bool unlocked = false;
    bool hidden = false;
    auto operator<=>(const LibFormat&) const = default;
};

// A format registered with one library workbook; valid while that workbook lives.
struct FormatId {
    std::uint32_t index = 0;
    bool operator==(const FormatId&) const = default;
};

class LibWorkbook;

// A threshold of a colour scale, data bar or icon set: its type and its val text.
struct CfThreshold {
    enum class Type : std::uint8_t { min, num, percent, percentile, formula, max };
    Type type = Type::min;
    std::string value;
    bool operator==(const CfThreshold&) const = default;
};

enum class CfCriterion : std::uint8_t {
    equal, not_equal, greater_than, less_than, greater_equal, less_equal, between, not_between
};
enum class CfAverage : std::uint8_t {
    above, below, above_or_equal, below_or_equal, std_dev_1_above, std_dev_1_below, std_dev_2_above,
    std_dev_2_below, std_dev_3_above, std_dev_3_below
};

// One conditional-format rule as the library takes it. Operands and formulas are file-form texts
// written unchanged.
struct LibConditionalFormat {
    enum class Type : std::uint8_t {
        cell, formula, duplicate, unique, top, bottom, average, color_scale_2, color_scale_3, data_bar, icon_set
    };
    Type type = Type::cell;
    CfCriterion criterion = CfCriterion::equal;
    std::string value;   // operand of a cell rule, or the formula of a formula rule
    std::string value2;  // second operand of between and not between
    std::uint16_t rank = 0;
    bool percent = false;
    CfAverage average = CfAverage::above;
    std::optional<FormatId> format;
    std::optional<std::string> multi_range;  // written as the sqref instead of the area
    bool stop_if_true = false;
    // Colour scales and data bars; what is absent keeps the library's default.
    std::optional<std::uint32_t> min_color, mid_color, max_color, bar_color;
    std::optional<CfThreshold> min, mid, max;
    bool bar_only = false;
    // Icon sets: the file's name of the set, and its thresholds (empty keeps the defaults).
    std::string icon_set;
    std::vector<CfThreshold> icons;
};

// The priority the library gave an added rule (1 for the sheet's first) and the index of its
// differential format, when it has one.
struct AddedCfRule {
    std::uint32_t priority = 0;
    std::optional<std::uint32_t> dxf_index;
};

// The library's formula constructor: one leading "{", then one leading "=", then one trailing "}"
// removed, and the prefixes of newer functions added unless the text already holds "_xlfn.".
std::string library_formula(std::string_view text);

// Whether the library can write an icon set of that file name.
bool library_icon_set(std::string_view name);

enum class FilterCriterion : std::uint8_t { equal, not_equal, greater_than, less_than, greater_equal, less_equal };
// A custom filter condition: a number, or a text that may hold the wildcards * and ?.
struct FilterRule {
    FilterCriterion criterion = FilterCriterion::equal;
    std::optional<double> number;
    std::string text;
};

// One worksheet of a library workbook. Cheap to copy; valid while the workbook lives.
class LibWorksheet {
public:
    using Expected = std::expected<void, LibraryError>;

    // Index of the worksheet in its workbook, and the name it got.
    std::size_t index() const { return index_; }
    const std::string& name() const;

    Expected set_column_pixels(std::uint16_t col, double pixels);
    Expected hide_column(std::uint16_t col);
    Expected set_column_range_format(std::uint16_t first, std::uint16_t last, FormatId format);
    Expected set_row_height(std::uint32_t row, double points);
    Expected hide_row(std::uint32_t row);
    Expected set_row_format(std::uint32_t row, FormatId format);
    void set_default_row_height(double points);

    // Merges with an empty text in the default format.
    Expected merge_range(std::uint32_t first_row, std::uint16_t first_col, std::uint32_t last_row,
                         std::uint16_t last_col);
    Expected freeze_panes(std::uint32_t row, std::uint32_t col);
    void hide_gridlines();
    void hide(bool very_hidden);
    void set_tab_color(std::uint32_t rgb);
    void set_zoom(std::uint16_t percent);
    void activate();

    Expected write_string(std::uint32_t row, std::uint16_t col, const std::string& text, std::optional<FormatId> f);
    Expected write_number(std::uint32_t row, std::uint16_t col, double value, std::optional<FormatId> f);
    Expected write_boolean(std::uint32_t row, std::uint16_t col, bool value, std::optional<FormatId> f);
    Expected write_blank(std::uint32_t row, std::uint16_t col, std::optional<FormatId> f);
    // `formula` is the file form, with or without a leading "=".
    Expected write_formula(std::uint32_t row, std::uint16_t col, std::string_view formula,
                           const std::string& cached_result, std::optional<FormatId> f);
    Expected write_array_formula(std::uint32_t first_row, std::uint16_t first_col, std::uint32_t last_row,
                                 std::uint16_t last_col, std::string_view formula, std::optional<FormatId> f);
    // `display` empty keeps the library's default link text (the target).
    Expected write_url(std::uint32_t row, std::uint16_t col, std::string_view target, std::string_view display,
                       std::optional<FormatId> f);
    // Adds a rule over the area; refused when the area is outside the sheet or the rule's content
    // does not pass the library's check.
    std::expected<AddedCfRule, LibraryError> add_conditional_format(std::uint32_t first_row, std::uint16_t first_col,
                                                                     std::uint32_t last_row, std::uint16_t last_col,
                                                                     const LibConditionalFormat& rule);
    Expected set_autofilter(std::uint32_t first_row, std::uint16_t first_col, std::uint32_t last_row,
                            std::uint16_t last_col);
    // One or two conditions joined by OR; the column is the sheet's, inside the autofilter range.
    Expected filter_column(std::uint16_t col, std::span<const FilterRule> rules);
    // Matching any of the values; an empty text matches blank cells.
    Expected filter_list(std::uint16_t col, std::span<const std::string> values);

    struct RichSegment {
        FormatId format;
        std::string_view text;
    };
    Expected write_rich_string(std::uint32_t row, std::uint16_t col, std::span<const RichSegment> segments,
                               std::optional<FormatId> f);

private:
    friend class LibWorkbook;
    LibWorksheet(LibWorkbook* book, std::size_t index) : book_(book), index_(index) {}
    LibWorkbook* book_;
    std::size_t index_;
};

// A quote-prefixed format that the library merged with an equal format without the prefix (it
// does not know the flag): its cells get a copy of the shared xf that carries the flag.
struct QuotePrefixClone {
    std::uint32_t xf = 0;
    std::vector<std::pair<std::size_t, std::string>> cells;  // sheet position, A1 reference
    bool operator==(const QuotePrefixClone&) const = default;
};

// What the library writes wrong or not at all in one rule, put in afterwards: the thresholds of an
// icon set (it writes only the default ones) and the rank of a top/bottom rule (it writes 10).
struct CfRulePatch {
    std::size_t sheet = 0;       // zero-based sheet position
    std::uint32_t priority = 0;  // the rule's priority attribute
    std::optional<std::uint32_t> rank;
    std::string icon_set_xml;    // the <iconSet> element to write; empty keeps the library's
    bool operator==(const CfRulePatch&) const = default;
};

// What a conditional format's differential format needs beyond what the library writes into it:
// an alignment, and bold or italic switched off explicitly.
struct CfDxfPatch {
    std::optional<std::string> align_horizontal;
    std::optional<std::string> align_vertical;
    bool negate_bold = false;
    bool negate_italic = false;
    bool has_work() const { return align_horizontal || align_vertical || negate_bold || negate_italic; }
    bool operator==(const CfDxfPatch&) const = default;
};

// What the library could not write and the package needs patched afterwards.
struct LibraryPatches {
    std::vector<std::size_t> very_hidden_sheets;         // zero-based sheet positions
    std::vector<std::uint32_t> quote_prefix_xfs;         // cellXfs indices used only with the flag, ascending
    std::vector<QuotePrefixClone> quote_prefix_clones;   // cellXfs indices shared with unflagged cells
    std::vector<CfRulePatch> cf_rules;
    // By the index of the <dxf> the library gave the rule's format. Two formats the library
    // merged into one <dxf> but that need different patches are listed in `dxf_conflicts`.
    std::map<std::uint32_t, CfDxfPatch> cf_dxfs;
    std::vector<std::uint32_t> dxf_conflicts;
    // The patches of apply_library_patches; the differential formats have a step of their own.
    bool empty() const {
        return very_hidden_sheets.empty() && quote_prefix_xfs.empty() && quote_prefix_clones.empty() &&
               cf_rules.empty();
    }
    bool operator==(const LibraryPatches&) const = default;
};

struct SavedPackage {
    std::string bytes;
    LibraryPatches patches;
};

class LibWorkbook {
public:
    static std::expected<LibWorkbook, LibraryError> create();
    LibWorkbook(LibWorkbook&&) noexcept;
    LibWorkbook& operator=(LibWorkbook&&) noexcept;
    ~LibWorkbook();

    // Adds a worksheet named `name` when the library accepts the name, else under the library's
    // default name; the refusal comes back in `refused`.
    struct Added;
    Added add_worksheet(std::optional<std::string_view> name);
    std::size_t worksheet_count() const;
    std::optional<LibWorksheet> worksheet(std::size_t index);

    // Registers a format once; equal formats give the same id.
    FormatId format(const LibFormat& format);
    const LibFormat& format_of(FormatId id) const;

    // Asks for a differential format to be patched after the save (see CfDxfPatch).
    void patch_dxf(std::uint32_t dxf_index, const CfDxfPatch& patch);

    // Writes the package; the workbook is spent afterwards, whatever the outcome.
    std::expected<SavedPackage, LibraryError> save();

    struct State;

private:
    explicit LibWorkbook(std::unique_ptr<State> state);
    friend class LibWorksheet;
    std::unique_ptr<State> state_;
};

struct LibWorkbook::Added {
    LibWorksheet sheet;
    std::optional<LibraryError> refused_name;
};

}  // namespace ondrel::sheets::writer

#pragma once
// The formatting of an opened workbook, read once per open before the cells: the cell formats,
// named cell styles and differential formats of xl/styles.xml (with the colours of the theme
// part), and one entry per worksheet in workbook order. The sheet readers then read the result,
// in parallel and never writing it; cells of one style share one format record through
// `cell_format_handles`.
//
// Per-sheet entries are one record per worksheet path (entry i belongs to sheet i); a sheet that
// is skipped (not the sheet asked for, or its part missing) gets the empty record.
#include "core/result.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "sheets/model/format.hpp"
#include "sheets/model/workbook.hpp"
#include "sheets/styles/styles_part.hpp"
#include "sheets/styles/worksheet_extras.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::styles {

// What a worksheet itself says about its formatting; the sheet reader copies each field into
// the sheet's field of the same meaning (`dimensions` spreads over the column and row fields, the
// style indices becoming formats through `cell_formats`).
struct SheetFormatting {
    CellStyleIds cell_style_ids;  // (row, column) -> style index, for the cells that name one
    std::vector<ConditionalFormatRule> conditional_formats;
    std::optional<AutoFilter> auto_filter;
    std::optional<SortState> sort_state;
    std::vector<DataValidation> data_validations;
    std::optional<SheetProtection> protection;
    std::optional<PageSetup> page_setup;
    std::optional<FrozenPane> frozen_pane;
    std::optional<std::string> active_cell;
    std::optional<bool> show_gridlines;
    std::optional<std::string> tab_color;
    std::optional<std::uint16_t> zoom;
    SheetDimensions dimensions;
    // Blocks kept as written for the save.
    std::optional<std::string> print_setup_raw;
    std::optional<std::string> data_validations_raw;
    std::optional<std::string> worksheet_ext_lst_raw;  // rebuilt from its ext elements
    bool operator==(const SheetFormatting&) const = default;
};

// What of the styles part the per-sheet step needs; read-only, so that sheets can be read on
// several threads at once.
struct SheetStylesContext {
    const std::vector<RawDxf>& dxf_records;
    const std::vector<std::string>& dxf_blocks;    // raw dxf elements, by dxfId
    const std::vector<std::string>& theme_colors;
};

struct StylesResult {
    std::vector<CellFormat> cell_formats;          // one per cellXfs entry: a cell's style index
    std::vector<FormatHandle> cell_format_handles;  // parallel; null where the format sets nothing
    std::vector<RawDxf> dxf_records;               // by dxfId, theme fills resolved
    std::vector<CellStyleDef> cell_styles;         // one per cellStyle
    std::vector<SheetFormatting> sheets;           // one per worksheet path, in workbook order

    // Sheet i's record, or the empty one when i is beyond the list.
    const SheetFormatting& sheet(std::size_t index) const;
};

struct StylesError {
    enum class Kind : std::uint8_t { Package, Xml };

    Kind kind = Kind::Package;
    zip::PackageReadError package{};  // Package: the part read that failed
    std::string part;                 // Xml: the part that is not well-formed
    std::string detail;               // Xml: the XML reader's message

    static StylesError from_package(zip::PackageReadError error);
    static StylesError xml(std::string part, std::string detail);

    // "falha ao abrir pacote OOXML para parsear estilos: {error}" or
    // "falha ao parsear XML em {part}: {detail}".
    std::string message() const;
    bool operator==(const StylesError&) const = default;
};

// Reads the package's formatting. With `only_sheet`, only that sheet's worksheet is read; the
// others get empty records. A missing theme part or styles part is no failure (no colours from
// the theme, no formats); an unreadable styles, worksheet or workbook part, or a styles part that
// is not well-formed XML, ends the call. A worksheet that is not well-formed XML costs only its
// own record (logged and reported to the user).
Result<StylesResult, StylesError> read_styles(const zip::Archive& package, std::optional<std::size_t> only_sheet);

// One worksheet's record from the part's bytes. Never fails: a part that is not well-formed XML
// gives the empty record, a warning in the log and an item in the fidelity report.
SheetFormatting read_sheet_formatting(std::string_view sheet_xml, const SheetStylesContext& context,
                                      std::string_view part_path);

// The worksheet's last extLst, rebuilt from its ext elements with nothing between them; none when
// it has no extLst, no ext element in it, or the text is not UTF-8.
std::optional<std::string> capture_worksheet_ext_lst_xml(std::string_view stripped_sheet_xml);

}  // namespace ondrel::sheets::styles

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

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::styles {

// What a worksheet itself says about its formatting.
struct SheetFormatting {
    // The worksheet's extension list, rebuilt from its ext elements, for the save.
    std::optional<std::string> worksheet_ext_lst_raw;
    bool operator==(const SheetFormatting&) const = default;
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
// the theme, no formats); an unreadable styles or worksheet part, or a styles part that is not
// well-formed XML, ends the call.
Result<StylesResult, StylesError> read_styles(const zip::Archive& package, std::optional<std::size_t> only_sheet);

// The worksheet's last extLst, rebuilt from its ext elements with nothing between them; none when
// it has no extLst, no ext element in it, or the text is not UTF-8.
std::optional<std::string> capture_worksheet_ext_lst_xml(std::string_view stripped_sheet_xml);

}  // namespace ondrel::sheets::styles

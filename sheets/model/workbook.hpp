#pragma once
// The workbook record. Its 19 members before `preserved_parts` are, in this order, the keys of
// the workbook's JSON form; `preserved_parts` and `workbook_xml_raw` stay in the back end.
#include "ooxml/core_properties_edit.hpp"
#include "sheets/model/data_source.hpp"
#include "sheets/model/preserved.hpp"
#include "sheets/model/sheet.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::sheets {

// Device, inode, size and modification time of a file on disk.
struct SourceIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const SourceIdentity&) const = default;
};

struct NamedRange {
    std::string name;
    std::string range;  // the reference or formula the name stands for, often with a leading "="
    std::optional<std::uint32_t> local_sheet_id;  // sheet position; absent: workbook-wide
    bool hidden = false;
    std::string extra_attrs_xml;  // further attributes of the definedName element, verbatim
    bool operator==(const NamedRange&) const = default;
};

// The defined names are one immutable list shared between copies of a workbook. Changing them
// means pointing the workbook at a new list; the recalculation tells "names unchanged since the
// open" by comparing the holders' identity.
using NamedRangeList = std::shared_ptr<const std::vector<NamedRange>>;
inline NamedRangeList make_named_ranges(std::vector<NamedRange> names = {}) {
    return std::make_shared<const std::vector<NamedRange>>(std::move(names));
}

enum class CalcMode : std::uint8_t { auto_, auto_no_table, manual };
template <>
struct EnumNames<CalcMode> {
    static constexpr std::array<std::string_view, 3> names{"auto", "auto_no_table", "manual"};
};

struct CalcProperties {
    bool iterate = false;
    std::uint32_t iterate_count = 100;
    double iterate_delta = 0.001;
    std::optional<CalcMode> calc_mode;
    std::optional<bool> full_calc_on_load;
    std::optional<bool> calc_on_save;
    bool operator==(const CalcProperties&) const = default;
};

struct DefaultFont {
    std::optional<std::string> font_family;
    std::optional<double> font_size;
    bool operator==(const DefaultFont&) const = default;
};

// A named cell style of the styles part.
struct CellStyleDef {
    std::string name;
    std::uint32_t xf_id = 0;
    std::optional<std::uint32_t> builtin_id;
    bool custom_builtin = false;
    bool hidden = false;
    CellFormat format;
    bool modified = false;
    bool deleted = false;
    bool operator==(const CellStyleDef&) const = default;
};

struct Workbook {
    std::vector<Sheet> sheets;
    bool date1904 = false;
    bool accept_row_truncation = false;  // the user accepted losing rows beyond 1,048,576
    NamedRangeList named_ranges = make_named_ranges();
    std::vector<Scenario> scenarios;
    std::optional<WorkbookProtection> protection;
    CalcProperties calc;
    // Format table that travels with a workbook from the front end; cells then carry indices
    // into it (`SharedCellFormat::format_id`) until the save path resolves them.
    std::vector<CellFormat> cell_formats;
    std::optional<DefaultFont> default_font;
    std::optional<ooxml::CorePropertiesEdit> core_properties;
    std::vector<ExternalLink> external_links;
    std::vector<DataTable> data_tables;
    std::vector<std::string> unread_sheets;
    std::vector<ConsultaSalva> consultas;
    std::vector<PreviaDeDados> previas_de_dados;
    std::optional<OrigemSqlite> origem_sqlite;
    std::optional<std::uint64_t> active_sheet;
    std::vector<CellStyleDef> cell_styles;
    std::vector<Person> persons;

    PreservedParts preserved_parts;
    // The source's "<definedNames>...</definedNames>" block of built-in names, verbatim. The
    // reader fills it (as the built-in defined-names XML) and the save path puts it back; one
    // member under both names.
    std::optional<std::string> workbook_xml_raw;
    // The file the workbook was read from, as it was then: a later read of the same path can tell
    // whether another program replaced it. Describes the file, not the content, so equality
    // leaves it out.
    std::optional<SourceIdentity> source_identity;

    bool operator==(const Workbook& other) const;
};

// How the workbook-level records travel as JSON and MessagePack (workbook_serde.cpp).
const serde::Codec& serde_codec(const NamedRange*);
const serde::Codec& serde_codec(const CalcMode*);
const serde::Codec& serde_codec(const CalcProperties*);
const serde::Codec& serde_codec(const DefaultFont*);
const serde::Codec& serde_codec(const CellStyleDef*);
const serde::Codec& serde_codec(const Workbook*);

// The sheet position of a name: the first sheet whose name equals it byte for byte, else the
// first whose name lower-cased (full Unicode mapping) equals it lower-cased.
std::optional<std::size_t> find_sheet_index(const std::vector<Sheet>& sheets, std::string_view name);

}  // namespace ondrel::sheets

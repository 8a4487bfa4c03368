#pragma once
// Column and row outline levels and collapsed flags written into the sheet part: <col> ranges are
// split wherever the outline changes inside them (columns no <col> covers get their own), and
// <row> start tags get the attributes they lack.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

struct OutlineInfo {
    std::optional<std::uint8_t> level;
    bool collapsed = false;
    bool plain() const { return !level && !collapsed; }
    bool operator==(const OutlineInfo&) const = default;
};

// The value of ` name="..."` as an unsigned 32-bit decimal (one leading "+" allowed).
std::optional<std::uint32_t> attr_u32(std::string_view tag, std::string_view name);
OutlineInfo column_outline_info(const IndexMap<std::uint8_t>& levels, const IndexMap<bool>& collapsed,
                                std::uint32_t column);
// A copy of the <col> element for columns first to last (from 1) with these outline attributes.
std::string rebuild_outline_col(std::string_view element, std::uint32_t first, std::uint32_t last,
                                const OutlineInfo& info);
std::string new_outline_col(std::uint32_t column, const OutlineInfo& info);

std::string outline_columns(std::string_view sheet_xml, const Sheet& sheet);
std::string outline_rows(std::string_view sheet_xml, const Sheet& sheet);

std::expected<void, PostProcessError> inject_outline_into_sheet_xml(writer::PackageEntries& entries,
                                                                    const Workbook& workbook);

}  // namespace ondrel::sheets::xml_postprocess

#pragma once
// Kept parts that hang off a worksheet (its unread comments, its VML drawing, its printer
// settings, its drawing with the charts in it, its unread tables) linked again to the sheet the
// library rewrote: a relationship in the sheet's relationships part and, where the schema wants
// one, the element in the sheet XML. Where the sheet's relationships already hold a relationship
// of that kind, the sheet XML takes that relationship's id, never one that no relationship
// carries. Sheets are visited in index order.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <expected>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

std::expected<void, PostProcessError> relink_preserved_comments(writer::PackageEntries& entries, const Workbook& workbook);
std::expected<void, PostProcessError> relink_preserved_vml(writer::PackageEntries& entries, const Workbook& workbook);
std::expected<void, PostProcessError> relink_preserved_printer_settings(writer::PackageEntries& entries,
                                                                        const Workbook& workbook);
std::expected<void, PostProcessError> relink_preserved_drawings(writer::PackageEntries& entries, const Workbook& workbook);
std::expected<void, PostProcessError> relink_preserved_tables(writer::PackageEntries& entries, const Workbook& workbook);

}  // namespace ondrel::sheets::xml_postprocess

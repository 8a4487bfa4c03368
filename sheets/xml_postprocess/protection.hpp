#pragma once
// The protection of each sheet and of the workbook written into the package from the model, in
// place of what the library wrote. The password verifiers (legacy hash, algorithm, salt, hash,
// spin count) are copied as the model holds them; nothing is hashed here.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

std::string sheet_protection_xml(const SheetProtection& protection);
std::string workbook_protection_xml(const WorkbookProtection& protection);
// Whether the workbook protection sets anything.
bool workbook_protection_set(const std::optional<WorkbookProtection>& protection);

// The sheet text with its sheetProtection replaced; unchanged, old element included, when there is
// no place for it.
std::string replace_sheet_protection(std::string_view sheet_xml, std::string_view element);

std::expected<void, PostProcessError> inject_protection_into_sheet_xml(writer::PackageEntries& entries,
                                                                       const Workbook& workbook);
std::expected<void, PostProcessError> inject_workbook_protection(writer::PackageEntries& entries,
                                                                 const Workbook& workbook);

}  // namespace ondrel::sheets::xml_postprocess

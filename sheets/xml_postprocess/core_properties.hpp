#pragma once
// docProps/core.xml of the saved package: the opened file's core properties, kept at open, in
// place of the library's, then the properties edited in the application set on top.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <expected>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

std::expected<void, PostProcessError> update_core_xml(writer::PackageEntries& entries, const Workbook& workbook);

}  // namespace ondrel::sheets::xml_postprocess

#pragma once
// The workbook part's list of linked workbooks rebuilt after the save: formulas name a linked
// file by its position in that list ("[1]Plan1!A1"), so the kept external link parts come back in
// the opened order, each under the id its relationship has in the new package.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <expected>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

std::expected<void, PostProcessError> inject_external_references(writer::PackageEntries& entries, const Workbook& workbook);

}  // namespace ondrel::sheets::xml_postprocess

#pragma once
// The workbook's calculation settings in the calcPr element of xl/workbook.xml, which the library
// writes without them. Only the attributes the model owns are rewritten; the others stay.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <expected>
#include <string>

namespace ondrel::sheets::writer {

class PackageEntries;

// Whether the settings differ from what a file without them means (automatic, no iteration).
bool needs_calc_pr(const CalcProperties& calc);

// The workbook part's text with the settings applied.
std::string apply_calc_pr(std::string_view workbook_xml, const CalcProperties& calc);

std::expected<void, PostProcessError> inject_calc_pr(PackageEntries& entries, const Workbook& workbook);

}  // namespace ondrel::sheets::writer

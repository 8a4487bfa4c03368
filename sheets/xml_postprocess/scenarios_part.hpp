#pragma once
// The workbook's what-if scenarios kept in the program's own custom XML part,
// customXml/itemOndrelScenarios.xml, with its properties part and the workbook relationship
// rIdOndrelCenarios.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"
#include "sheets/parte_do_ondrel.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

// The part's namespace: the reader of the part matches the same text.
inline constexpr std::string_view kScenariosNamespace = kScenariosPart.namespace_uri;
inline constexpr std::string_view kScenariosItem = kScenariosPart.part_path;

std::string write_scenarios_xml(const std::vector<Scenario>& scenarios);

std::expected<void, PostProcessError> inject_scenarios_part(writer::PackageEntries& entries, const Workbook& workbook);

}  // namespace ondrel::sheets::xml_postprocess

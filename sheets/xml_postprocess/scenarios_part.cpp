#include "sheets/xml_postprocess/scenarios_part.hpp"

#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_entities.hpp"
#include "sheets/xml_postprocess/custom_xml_part.hpp"

#include <fmt/format.h>

namespace ondrel::sheets::xml_postprocess {

std::string write_scenarios_xml(const std::vector<Scenario>& scenarios) {
    std::string out = fmt::format(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><ondrelScenarios xmlns="{}">)",
                                  kScenariosNamespace);
    for (const Scenario& s : scenarios) {
        out += fmt::format(R"(<scenario name="{}">)", escape_xml_string(s.name));
        for (const ScenarioCell& c : s.changing_cells)
            out += fmt::format(R"(<cell ref="{}" val="{}"/>)", escape_xml_string(c.cell_ref), escape_xml_string(c.value));
        out += "</scenario>";
    }
    return out + "</ondrelScenarios>";
}

std::expected<void, PostProcessError> inject_scenarios_part(writer::PackageEntries& entries, const Workbook& workbook) {
    if (workbook.scenarios.empty()) return {};
    std::string body = write_scenarios_xml(workbook.scenarios);
    if (auto done = add_custom_xml_part(entries, kScenariosPart); !done) return done;
    return put_custom_xml_item(entries, kScenariosItem, std::move(body));
}

}  // namespace ondrel::sheets::xml_postprocess

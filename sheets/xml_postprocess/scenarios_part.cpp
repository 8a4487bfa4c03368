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
    add_custom_xml_part(entries, CustomXmlPart{kScenariosItem, "ondrelScenarios", kScenariosNamespace,
                                               "{5C1E7A3B-2D4F-4E8A-9B6C-0F1D2E3A6818}", "rIdOndrelCenarios"});
    if (entries.contains(kScenariosItem)) {
        entries.put(kScenariosItem, std::move(body));
        return {};
    }
    entries.put(kScenariosItem, std::move(body));
    if (!entries.contains("[Content_Types].xml")) return {};
    auto types = entries.text("[Content_Types].xml");
    if (!types) return std::unexpected(types.error());
    std::string& text = **types;
    if (text.find(kScenariosItem) != std::string::npos) return {};
    if (const auto end = text.find("</Types>"); end != std::string::npos)
        text.insert(end, fmt::format(R"(<Override PartName="/{}" ContentType="application/xml"/>)", kScenariosItem));
    return {};
}

}  // namespace ondrel::sheets::xml_postprocess

#pragma once
// The spreadsheet's own custom XML parts (saved queries, what-if scenarios): one fixed description
// per kind, the scaffolding written around an item at save (item properties, item relationships,
// the workbook's relationship, the content type), and, at open, finding an item under its usual
// name or any other and dropping a copy found under another name from what the save re-inserts,
// so that the saved package holds each part once.
#include "core/zip/archive.hpp"
#include "sheets/errors.hpp"
#include "sheets/model/preserved.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets {

namespace writer {
class PackageEntries;
}

struct CustomPartSpec {
    std::string_view part_path;
    std::string_view root_name;
    std::string_view namespace_uri;  // the root's namespace and the item properties' schema reference
    std::string_view item_id;
    std::string_view relationship_id;
};

inline constexpr CustomPartSpec kQueriesPart{
    "customXml/itemOndrelConsultas.xml", "ondrelConsultas", "https://ondrel.app/schemas/2026/consultas",
    "{0B2C6F1E-6A39-4C8E-9D3B-7E5A1C2F6669}", "rIdOndrelConsultas"};
inline constexpr CustomPartSpec kScenariosPart{
    "customXml/itemOndrelScenarios.xml", "ondrelScenarios", "https://ondrel.app/schemas/2026/scenarios",
    "{5C1E7A3B-2D4F-4E8A-9B6C-0F1D2E3A6818}", "rIdOndrelCenarios"};

// Writes (or replaces) the item properties and item relationships parts, links the item from the
// workbook part and declares the properties' content type; the item itself is the caller's.
// Without "[Content_Types].xml" the content type is simply not added.
std::expected<void, PostProcessError> add_custom_xml_part(writer::PackageEntries& entries, const CustomPartSpec& descriptor);

// Whether the first bytes of an entry open, after declarations, comments and processing
// instructions, with the described root element in a tag holding the namespace URI. Only the first
// 512 bytes are looked at.
bool has_root_element(const CustomPartSpec& descriptor, std::string_view head);

// The entry holding the described part: its usual name when present, else the first item under
// "customXml/" whose head has the described root.
std::optional<std::string> find_own_custom_xml_part(const zip::Archive& package, const CustomPartSpec& descriptor);

// When the package holds the part under another name, removes that item, its relationships and
// properties parts, their content types and the workbook's relationship to it from `preserved`.
void reconcile_own_custom_part(PreservedParts& preserved, std::string_view package_bytes, const CustomPartSpec& descriptor);

}  // namespace ondrel::sheets

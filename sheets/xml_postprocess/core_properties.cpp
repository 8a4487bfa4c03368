#include "sheets/xml_postprocess/core_properties.hpp"

#include "core/log/log.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"

namespace ondrel::sheets::xml_postprocess {

namespace {

constexpr std::string_view kCorePart = "docProps/core.xml";

}  // namespace

std::expected<void, PostProcessError> update_core_xml(writer::PackageEntries& entries, const Workbook& workbook) {
    if (!entries.contains(kCorePart)) {
        log::warn(kXmlPostprocessTarget,
                  "BUG-697: docProps/core.xml ausente no pacote do writer — propriedades não aplicadas");
        return {};
    }
    if (const auto& kept = workbook.preserved_parts.core_xml)
        entries.put(kCorePart, std::string(kept->begin(), kept->end()));
    if (!workbook.core_properties) return {};
    auto bytes = entries.bytes(kCorePart);
    if (!bytes) return std::unexpected(bytes.error());
    auto edited = ooxml::set_core_properties_xml(**bytes, *workbook.core_properties);
    if (!edited)
        return std::unexpected(PostProcessError{PostProcessError::WriteEntry{
            std::string(kCorePart), "falha ao gravar as propriedades do documento: " + edited.error().message()}});
    entries.put(kCorePart, std::move(*edited));
    return {};
}

}  // namespace ondrel::sheets::xml_postprocess

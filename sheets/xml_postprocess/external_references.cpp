#include "sheets/xml_postprocess/external_references.hpp"

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/writer/package_rels_text.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace ondrel::sheets::xml_postprocess {

namespace {

constexpr std::string_view kWorkbookRels = "xl/_rels/workbook.xml.rels";
constexpr std::string_view kWorkbookPart = "xl/workbook.xml";
constexpr std::string_view kUnindexedCode = "vinculo_externo_nao_indexado";

void record_unindexed(std::string_view message) {
    record_fidelity_warning(kUnindexedCode, std::string(message), std::string(kWorkbookPart));
}

// The id of the first relationship that leads to `part`.
std::optional<std::string> id_leading_to(std::string_view rels, std::string_view part) {
    std::size_t pos = 0;
    while (true) {
        const auto start = rels.find("<Relationship ", pos);
        if (start == std::string_view::npos) return std::nullopt;
        const auto close = rels.find("/>", start);
        const std::size_t end = close == std::string_view::npos ? rels.size() : close + 2;
        const std::string_view element = rels.substr(start, end - start);
        pos = end;
        const auto target = attr_value(element, "Target");
        if (!target || writer::join_rel_target("xl/", *target) != part) continue;
        if (const auto id = attr_value(element, "Id")) return std::string(*id);
    }
}

}  // namespace

std::expected<void, PostProcessError> inject_external_references(writer::PackageEntries& entries, const Workbook& workbook) {
    const std::vector<std::string>& parts = workbook.preserved_parts.external_link_parts;
    if (parts.empty()) return {};
    const auto rels = utf8_entry(entries, kWorkbookRels);
    if (!rels) {
        log::warn(kXmlPostprocessTarget, fmt::format("BUG-267: {} ausente — <externalReferences> nao reemitido", kWorkbookRels));
        record_unindexed(
            "Os vínculos com outros arquivos não puderam ser reindexados (relationships do workbook ausentes) — as "
            "fórmulas que dependiam deles podem exibir #REF! na suíte de referência.");
        return {};
    }
    std::vector<std::string> ids;
    std::vector<std::string> missing;
    for (const std::string& part : parts) {
        if (auto id = id_leading_to(*rels, part)) {
            ids.push_back(std::move(*id));
        } else {
            missing.push_back(part);
        }
    }
    if (!missing.empty()) {
        log::warn(kXmlPostprocessTarget, "BUG-267: vinculo externo preservado sem relationship no pacote novo — nao indexado",
                  {{"alvos", fmt::format("{}", fmt::join(missing, ", "))}});
        record_unindexed(
            "Um ou mais vínculos com outros arquivos não puderam ser reindexados — as fórmulas que dependiam deles "
            "podem exibir #REF! na suíte de referência.");
    }
    if (ids.empty()) return {};
    std::string block = "<externalReferences>";
    for (const std::string& id : ids) block += fmt::format(R"(<externalReference r:id="{}"/>)", id);
    block += "</externalReferences>";

    auto text = entries.text(kWorkbookPart);
    if (!text) return std::unexpected(text.error());
    if (*text == nullptr) {
        log::warn(kXmlPostprocessTarget, "xl/workbook.xml ausente - <externalReferences> nao injetado");
        return {};
    }
    const std::string cleaned = remove_element(**text, "externalReferences");
    std::optional<std::string> placed;
    if (auto at = find_insertion_point(cleaned, {"definedNames", "calcPr", "oleSize", "customWorkbookViews", "pivotCaches",
                                                 "smartTagPr", "smartTagTypes", "webPublishing", "fileRecoveryPr", "extLst"})) {
        placed = insert_str_at(cleaned, *at, block);
    } else if (const auto sheets = cleaned.find("</sheets>"); sheets != std::string::npos) {
        placed = insert_str_at(cleaned, sheets + 9, block);
    } else if (const auto close = cleaned.rfind("</workbook>"); close != std::string::npos) {
        placed = insert_str_at(cleaned, close, block);
    }
    if (!placed) {
        log::warn(kXmlPostprocessTarget, "inject_external_references: sem ponto de insercao — vinculo externo fica orfao");
        record_unindexed(
            "Os vínculos com outros arquivos não puderam ser reindexados (estrutura inesperada no xl/workbook.xml) — as "
            "fórmulas que dependiam deles podem exibir #REF! na suíte de referência.");
    }
    entries.put(kWorkbookPart, placed ? std::move(*placed) : cleaned);
    return {};
}

}  // namespace ondrel::sheets::xml_postprocess

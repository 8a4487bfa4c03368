#include "sheets/xml_postprocess/protection.hpp"

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "core/xml/escape.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"
#include "sheets/xml_postprocess/xml_edit.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <array>
#include <fmt/format.h>

namespace ondrel::sheets::xml_postprocess {

namespace {

constexpr std::string_view kWorkbookXml = "xl/workbook.xml";

constexpr std::array<std::string_view, 15> kSheetProtectionFollowers{
    "<protectedRanges", "<scenarios", "<autoFilter", "<sortState", "<mergeCells", "<conditionalFormatting",
    "<dataValidations", "<hyperlinks", "<printOptions", "<pageMargins", "<pageSetup", "<headerFooter", "<drawing",
    "<tableParts", "<extLst"};
constexpr std::array<std::string_view, 6> kWorkbookProtectionFollowers{
    "<bookViews", "<sheets", "<functionGroups", "<externalReferences", "<definedNames", "<calcPr"};

// Every model text goes through the XML escaping: a "<" in a hash would break the part.
void text_attr(std::string& out, std::string_view name, const std::optional<std::string>& value) {
    if (value) out += fmt::format(" {}=\"{}\"", name, xml::escape_attribute(*value));
}

void number_attr(std::string& out, std::string_view name, const std::optional<std::uint32_t>& value) {
    if (value) out += fmt::format(" {}=\"{}\"", name, *value);
}

}  // namespace

std::string sheet_protection_xml(const SheetProtection& p) {
    std::string out = fmt::format("<sheetProtection sheet=\"{}\"", p.sheet ? 1 : 0);
    if (!p.allow_select_locked_cells) out += " selectLockedCells=\"1\"";
    if (!p.allow_select_unlocked_cells) out += " selectUnlockedCells=\"1\"";
    text_attr(out, "password", p.password_hash);
    text_attr(out, "algorithmName", p.algorithm_name);
    text_attr(out, "hashValue", p.hash_value);
    text_attr(out, "saltValue", p.salt_value);
    number_attr(out, "spinCount", p.spin_count);
    if (p.flags) {
        const SheetProtectionFlags& f = *p.flags;
        const std::pair<std::string_view, const std::optional<bool>*> flags[] = {
            {"formatCells", &f.format_cells},       {"formatColumns", &f.format_columns},
            {"formatRows", &f.format_rows},         {"insertColumns", &f.insert_columns},
            {"insertRows", &f.insert_rows},         {"insertHyperlinks", &f.insert_hyperlinks},
            {"deleteColumns", &f.delete_columns},   {"deleteRows", &f.delete_rows},
            {"sort", &f.sort},                      {"autoFilter", &f.auto_filter},
            {"pivotTables", &f.pivot_tables},       {"objects", &f.objects},
            {"scenarios", &f.scenarios}};
        for (const auto& [name, value] : flags)
            if (*value) out += fmt::format(" {}=\"{}\"", name, **value ? 1 : 0);
    }
    return out + "/>";
}

std::string workbook_protection_xml(const WorkbookProtection& p) {
    std::string out = "<workbookProtection";
    if (p.lock_structure) out += " lockStructure=\"1\"";
    if (p.lock_windows) out += " lockWindows=\"1\"";
    if (p.lock_revision) out += " lockRevision=\"1\"";
    text_attr(out, "workbookPassword", p.password_hash);
    text_attr(out, "workbookAlgorithmName", p.algorithm_name);
    text_attr(out, "workbookHashValue", p.hash_value);
    text_attr(out, "workbookSaltValue", p.salt_value);
    number_attr(out, "workbookSpinCount", p.spin_count);
    return out + "/>";
}

bool workbook_protection_set(const std::optional<WorkbookProtection>& protection) {
    if (!protection) return false;
    const WorkbookProtection& p = *protection;
    return p.lock_structure || p.lock_windows || p.lock_revision || p.password_hash || p.algorithm_name ||
           p.salt_value || p.hash_value || p.spin_count;
}

std::string replace_sheet_protection(std::string_view sheet_xml, std::string_view element) {
    std::string text(sheet_xml);
    if (const auto at = text.find("<sheetProtection"); at != std::string::npos) {
        if (const auto self = text.find("/>", at); self != std::string::npos) text.erase(at, self + 2 - at);
        else if (const auto end = text.find("</sheetProtection>", at); end != std::string::npos)
            text.erase(at, end + 18 - at);
    }
    std::optional<std::size_t> point = find_insertion_point(text, kSheetProtectionFollowers);
    if (!point) {
        if (const auto end = text.find("</worksheet>"); end != std::string::npos) point = end;
    }
    if (!point) {
        log::warn(kXmlPostprocessTarget, "inject_protection_into_sheet_xml: nenhum ponto de inserção — preservando original");
        return std::string(sheet_xml);
    }
    return insert_str_at(text, *point, element);
}

std::expected<void, PostProcessError> inject_protection_into_sheet_xml(writer::PackageEntries& entries,
                                                                       const Workbook& workbook) {
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        const auto& protection = workbook.sheets[i].protection;
        if (!protection) continue;
        const std::string element = sheet_protection_xml(*protection);
        auto ok = edit_sheet_part(entries, i, "sheet XML não encontrada para injetar protection — pulando",
                                  [&](std::string& text) { text = replace_sheet_protection(text, element); });
        if (!ok) return ok;
    }
    return {};
}

std::expected<void, PostProcessError> inject_workbook_protection(writer::PackageEntries& entries,
                                                                 const Workbook& workbook) {
    if (!workbook_protection_set(workbook.protection)) return {};
    auto entry = workbook_part_text(entries, "xl/workbook.xml ausente - workbookProtection nao injetado");
    if (!entry) return std::unexpected(entry.error());
    if (*entry == nullptr) return {};
    std::string& text = **entry;
    remove_first_whole_element(text, "workbookProtection");
    const std::string element = workbook_protection_xml(*workbook.protection);
    if (const auto point = find_insertion_point(text, kWorkbookProtectionFollowers)) {
        text = insert_str_at(text, *point, element);
        return {};
    }
    if (const auto root = find_tag_start(text, "workbook")) {
        if (const auto gt = text.find('>', *root); gt != std::string::npos) {
            text.insert(gt + 1, element);
            return {};
        }
    }
    log::warn(kXmlPostprocessTarget, "inject_workbook_protection: sem ponto de insercao — preservando original");
    record_fidelity_warning("protecao_pasta_nao_gravada",
                            "A proteção da pasta de trabalho não pôde ser gravada (estrutura inesperada no "
                            "xl/workbook.xml) — o arquivo foi salvo sem essa proteção.",
                            std::string(kWorkbookXml));
    return {};
}

}  // namespace ondrel::sheets::xml_postprocess

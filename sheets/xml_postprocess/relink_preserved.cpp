#include "sheets/xml_postprocess/relink_preserved.hpp"

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "sheets/detail/utf8_check.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/writer/package_rels_text.hpp"
#include "sheets/xml_postprocess/legacy_comments.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"
#include "sheets/xml_postprocess/vml_comments.hpp"
#include "sheets/xml_postprocess/xml_edit.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>

namespace ondrel::sheets::xml_postprocess {

namespace {

template <class Map>
std::map<std::uint64_t, typename Map::mapped_type> in_index_order(const Map& map) {
    return {map.begin(), map.end()};
}

std::optional<std::string> location_of(const Workbook& workbook, std::uint64_t sheet) {
    if (sheet < workbook.sheets.size()) return workbook.sheets[sheet].name;
    return std::nullopt;
}

// The id the sheet XML takes: that of a relationship of this kind already in the part (the new
// one is then not added), else `fresh`, added with `element`.
std::string link_relationship(writer::PackageEntries& entries, std::string_view rels_part, std::string_view kind_needle,
                              std::string_view fresh, const std::string& element) {
    if (!entries.contains(rels_part)) {
        add_relationship_element(entries, rels_part, element);
        return std::string(fresh);
    }
    const std::string text = utf8_entry(entries, rels_part).value_or("");
    if (text.find(kind_needle) != std::string::npos) {
        if (auto id = rel_id_containing(text, kind_needle)) return *id;
        return std::string(fresh);
    }
    add_relationship_element(entries, rels_part, element);
    return std::string(fresh);
}

// A relationship to a part the package lacks makes other programs repair the file.
bool part_present(writer::PackageEntries& entries, std::string_view target) {
    return entries.contains(writer::join_rel_target("xl/worksheets/", target));
}

}  // namespace

std::expected<void, PostProcessError> relink_preserved_comments(writer::PackageEntries& entries, const Workbook& workbook) {
    for (const auto& [d, target] : in_index_order(workbook.preserved_parts.sheet_comments_targets)) {
        if (d < workbook.sheets.size() && !workbook.sheets[d].cell_comments.empty()) {
            log::warn(kXmlPostprocessTarget, "comments preservado nao religado — a sheet passou a ter comentario modelado",
                      {{"sheet_idx", d}, {"target", target}});
            continue;
        }
        const std::string rels = sheet_rels_part_name(d);
        if (!part_present(entries, target)) continue;
        if (auto text = utf8_entry(entries, rels); text && text->find("relationships/comments") != std::string::npos) continue;
        add_comments_relationship(entries, rels, unique_comments_rid(entries, rels), target);
        record_fidelity_warning("comentarios_nao_lidos_preservados",
                                "Os comentários de uma planilha não puderam ser interpretados e foram gravados exatamente "
                                "como estavam no arquivo original — o Ondrel não os exibe nem permite editá-los.",
                                location_of(workbook, d));
    }
    return {};
}

std::expected<void, PostProcessError> relink_preserved_vml(writer::PackageEntries& entries, const Workbook& workbook) {
    for (const auto& [d, target] : in_index_order(workbook.preserved_parts.sheet_vml_targets)) {
        const std::string sheet = sheet_part_name(d);
        if (!entries.contains(sheet)) {
            log::warn(kXmlPostprocessTarget, "sheet XML ausente — pulando religacao VML", {{"sheet_idx", d}});
            continue;
        }
        if (!part_present(entries, target)) continue;
        if (auto xml = utf8_entry(entries, sheet); xml && find_tag_start(*xml, "legacyDrawing")) continue;
        const std::string rels = sheet_rels_part_name(d);
        std::string id = unique_rid_in_rels(entries, rels, "rIdVml");
        add_vml_drawing_relationship(entries, rels, id, target);
        if (auto text = utf8_entry(entries, rels)) id = rel_id_containing(*text, "/vmlDrawing").value_or(id);
        if (auto xml = utf8_entry(entries, sheet)) entries.put(sheet, inject_legacy_drawing_into_sheet_xml(*xml, id));
    }
    return {};
}

std::expected<void, PostProcessError> relink_preserved_printer_settings(writer::PackageEntries& entries,
                                                                        const Workbook& workbook) {
    for (const auto& [d, target] : in_index_order(workbook.preserved_parts.sheet_printer_settings_targets)) {
        const std::string sheet = sheet_part_name(d);
        if (!entries.contains(sheet)) {
            log::warn(kXmlPostprocessTarget, "sheet XML ausente — pulando religacao de printerSettings", {{"sheet_idx", d}});
            continue;
        }
        if (!part_present(entries, target)) continue;
        const auto xml = utf8_entry(entries, sheet);
        if (!xml) continue;
        const auto setup = find_element_range(*xml, "pageSetup");
        if (!setup) continue;
        const std::string_view element = std::string_view(*xml).substr(setup->first, setup->second - setup->first);
        if (element.find("r:id=") != std::string_view::npos) continue;
        // Printer settings hang off pageSetup: one without content can take the id.
        if (element.size() <= 1 || !element.ends_with("/>")) continue;
        const std::string rels = sheet_rels_part_name(d);
        const std::string fresh = unique_rid_in_rels(entries, rels, "rIdPrinterSettings");
        const std::string id = link_relationship(entries, rels, "/printerSettings", fresh,
                                                 relationship_element(fresh, "printerSettings", target));
        std::string edited = ensure_xmlns_r(*xml);
        const auto range = find_element_range(edited, "pageSetup");
        const std::string tag = edited.substr(range->first, range->second - range->first);
        edited.replace(range->first, range->second - range->first,
                       tag.substr(0, tag.size() - 2) + fmt::format(R"( r:id="{}"/>)", id));
        entries.put(sheet, std::move(edited));
    }
    return {};
}

std::expected<void, PostProcessError> relink_preserved_drawings(writer::PackageEntries& entries, const Workbook& workbook) {
    for (const auto& [d, target] : in_index_order(workbook.preserved_parts.sheet_drawing_targets)) {
        const std::string sheet = sheet_part_name(d);
        if (!entries.contains(sheet)) {
            log::warn(kXmlPostprocessTarget, "sheet XML ausente — pulando religacao de drawing preservado", {{"sheet_idx", d}});
        } else if (auto xml = utf8_entry(entries, sheet);
                   xml && xml->find("<drawing r:id=") == std::string::npos && part_present(entries, target)) {
            const std::string rels = sheet_rels_part_name(d);
            const std::string fresh = unique_rid_in_rels(entries, rels, "rIdDrawing");
            const std::string id = link_relationship(entries, rels, "/relationships/drawing\"", fresh,
                                                     relationship_element(fresh, "drawing", target));
            entries.put(sheet, set_drawing_in_sheet_xml(*xml, id));
        }
        const std::string drawing = writer::join_rel_target("xl/worksheets/", target);
        if (drawing.find('/') == std::string::npos) continue;
        const auto kept = workbook.preserved_parts.parts.find(writer::rels_name_of(drawing));
        if (kept == workbook.preserved_parts.parts.end()) continue;
        const std::string_view rels_text(reinterpret_cast<const char*>(kept->second.data()), kept->second.size());
        if (detail::utf8_error(rels_text) || writer::rels_targets_of_type(rels_text, "chart").empty()) continue;
        record_fidelity_warning("graficos_nao_lidos_preservados",
                                "O gráfico de uma planilha não pôde ser interpretado e foi gravado exatamente como estava no "
                                "arquivo original — o Ondrel não o exibe nem permite editá-lo.",
                                location_of(workbook, d));
    }
    return {};
}

std::expected<void, PostProcessError> relink_preserved_tables(writer::PackageEntries& entries, const Workbook& workbook) {
    for (const auto& [d, targets] : in_index_order(workbook.preserved_parts.sheet_table_targets)) {
        if (d < workbook.sheets.size()) {
            const auto& tables = workbook.sheets[d].tables;
            if (std::any_of(tables.begin(), tables.end(), [](const SheetsTable& t) { return !t.raw_xml.empty(); })) {
                log::warn(kXmlPostprocessTarget, "tables preservadas nao religadas — a sheet passou a ter tabela modelada",
                          {{"sheet_idx", d}});
                continue;
            }
        }
        const std::string sheet = sheet_part_name(d);
        if (!entries.contains(sheet)) {
            log::warn(kXmlPostprocessTarget, "sheet XML ausente — tables preservadas nao religadas",
                      {{"expected", sheet}, {"sheet_idx", d}});
            continue;
        }
        const std::string rels = sheet_rels_part_name(d);
        std::vector<std::string> ids;
        for (const std::string& target : targets) {
            std::optional<std::string> id;
            if (auto text = utf8_entry(entries, rels)) {
                const auto at = text->find(fmt::format("Target=\"{}\"", target));
                const auto open = at == std::string::npos ? std::string::npos : text->rfind("<Relationship", at);
                const auto close = open == std::string::npos ? std::string::npos : text->find("/>", open);
                if (close != std::string::npos) {
                    if (auto found = rel_id_of(std::string_view(*text).substr(open, close - open))) id = std::string(*found);
                }
            }
            if (!id) {
                id = unique_rid_in_rels(entries, rels, "rIdPresTable");
                add_relationship_element(entries, rels, relationship_element(*id, "table", target));
            }
            ids.push_back(std::move(*id));
        }
        if (ids.empty()) continue;
        auto xml = entries.text(sheet);
        if (!xml) return std::unexpected(xml.error());
        const std::string text = **xml;
        std::vector<std::string> merged;
        std::size_t pos = 0;
        while (true) {
            const auto at = text.find("<tablePart ", pos);
            if (at == std::string::npos) break;
            const auto gt = text.find('>', at);
            if (gt == std::string::npos) break;
            const std::string_view tag = std::string_view(text).substr(at, gt - at);
            if (const auto r = tag.find("r:id=\""); r != std::string_view::npos) {
                if (const auto q = tag.find('"', r + 6); q != std::string_view::npos) merged.emplace_back(tag.substr(r + 6, q - r - 6));
            }
            pos = gt + 1;
        }
        for (const std::string& id : ids)
            if (std::find(merged.begin(), merged.end(), id) == merged.end()) merged.push_back(id);
        std::string edited = inject_table_parts_into_sheet_xml(text, merged);
        if (edited != text) entries.put(sheet, std::move(edited));
        record_fidelity_warning("tabelas_nao_lidas_preservadas",
                                "As tabelas estruturadas de uma planilha não puderam ser interpretadas e foram gravadas "
                                "exatamente como estavam no arquivo original — o Ondrel não as exibe nem permite editá-las.",
                                location_of(workbook, d));
    }
    return {};
}

}  // namespace ondrel::sheets::xml_postprocess

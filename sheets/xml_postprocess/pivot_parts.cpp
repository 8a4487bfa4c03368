#include "sheets/xml_postprocess/pivot_parts.hpp"

#include "core/log/log.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/writer/generated_pivot.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/writer/relationships_xml.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace ondrel::sheets::xml_postprocess {

namespace {

constexpr std::string_view kContentTypeBase = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

// 1 + the largest N of an entry named {prefix}{N}.xml; 1 when there is none.
std::uint32_t next_part_number(const writer::PackageEntries& entries, std::string_view prefix) {
    std::uint32_t largest = 0;
    for (const std::string& name : entries.names()) {
        if (!name.starts_with(prefix) || !name.ends_with(".xml")) continue;
        const auto n = detail::parse_u32(std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - 4));
        if (n) largest = std::max(largest, *n);
    }
    return largest + 1;
}

std::string single_rels(std::string_view kind, std::string_view target) {
    return writer::wrap_relationships_xml(relationship_element("rId1", kind, target));
}

std::string pivot_override(std::string_view part, std::string_view kind) {
    return fmt::format(R"(<Override PartName="/{}" ContentType="{}{}+xml"/>)", part, kContentTypeBase, kind);
}

// The first relationship number of the workbook's new ones: past every rId{digits} in its rels.
std::uint64_t first_workbook_rel_number(writer::PackageEntries& entries) {
    const auto rels = utf8_entry(entries, "xl/_rels/workbook.xml.rels");
    if (!rels) return 1;
    std::uint64_t largest = 0;
    constexpr std::string_view kId = "Id=\"rId";
    for (auto at = rels->find(kId); at != std::string::npos; at = rels->find(kId, at + 1)) {
        std::size_t end = at + kId.size();
        while (end < rels->size() && (*rels)[end] >= '0' && (*rels)[end] <= '9') ++end;
        if (end == at + kId.size()) continue;
        const auto n = detail::parse_u64(std::string_view(*rels).substr(at + kId.size(), end - at - kId.size()));
        largest = std::max(largest, n.value_or(0));
    }
    return largest + 1;
}

std::expected<void, PostProcessError> link_workbook_caches(writer::PackageEntries& entries,
                                                           const std::vector<std::pair<std::uint32_t, std::uint32_t>>& caches) {
    const std::uint64_t first = first_workbook_rel_number(entries);
    std::string elements;
    std::string block = "<pivotCaches>";
    for (std::size_t i = 0; i < caches.size(); ++i) {
        const std::string id = fmt::format("rId{}", first + i);
        elements += relationship_element(id, "pivotCacheDefinition", fmt::format("pivotCache/pivotCacheDefinition{}.xml", caches[i].first));
        block += fmt::format(R"(<pivotCache cacheId="{}" r:id="{}"/>)", caches[i].second, id);
    }
    block += "</pivotCaches>";
    add_relationship_element(entries, "xl/_rels/workbook.xml.rels", elements);

    auto workbook = entries.text("xl/workbook.xml");
    if (!workbook) return std::unexpected(workbook.error());
    if (*workbook == nullptr) return {};
    std::string& text = **workbook;
    std::size_t at = std::string::npos;
    for (std::string_view follower : {"<smartTagPr", "<smartTagTypes", "<webPublishing", "<fileRecoveryPr", "<webPublishObjects", "<extLst"})
        at = std::min(at, text.find(follower));
    if (at == std::string::npos) at = text.rfind("</workbook>");
    if (at == std::string::npos) at = text.size();
    text.insert(at, block);
    return {};
}

}  // namespace

void add_pivot_table_relationship(writer::PackageEntries& entries, std::string_view rels_part, std::string_view id,
                                  std::uint32_t number) {
    add_relationship_element(entries, rels_part,
                             relationship_element(id, "pivotTable", fmt::format("../pivotTables/pivotTable{}.xml", number)));
}

std::expected<void, PostProcessError> inject_pivot_tables(writer::PackageEntries& entries, const Workbook& workbook) {
    const auto created = [](const Sheet& s) {
        return std::any_of(s.pivot_tables.begin(), s.pivot_tables.end(), [](const PivotTable& p) { return p.created_in_app; });
    };
    if (std::none_of(workbook.sheets.begin(), workbook.sheets.end(), created)) return {};
    std::uint32_t next_pivot = next_part_number(entries, "xl/pivotTables/pivotTable");
    std::uint32_t next_cache = next_part_number(entries, "xl/pivotCache/pivotCacheDefinition");
    std::vector<std::string> overrides;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> caches;  // (cache number, cache id)
    for (std::size_t s = 0; s < workbook.sheets.size(); ++s) {
        const Sheet& sheet = workbook.sheets[s];
        if (!created(sheet)) continue;
        if (!entries.contains(sheet_part_name(s))) {
            log::warn(kXmlPostprocessTarget, "sheet XML nao encontrada para injetar pivot — pulando",
                      {{"expected", sheet_part_name(s)}, {"sheet_idx", s}});
            continue;
        }
        for (const PivotTable& pivot : sheet.pivot_tables) {
            if (!pivot.created_in_app) continue;
            const std::uint32_t p = next_pivot++;
            const std::uint32_t q = next_cache++;
            const auto data = writer::prepare_pivot_source(workbook, s, pivot);
            if (!data) continue;
            const writer::GeneratedPivotCache cache = writer::generated_pivot_cache(workbook, pivot, *data);
            const std::string table = fmt::format("xl/pivotTables/pivotTable{}.xml", p);
            const std::string definition = fmt::format("xl/pivotCache/pivotCacheDefinition{}.xml", q);
            const std::string records = fmt::format("xl/pivotCache/pivotCacheRecords{}.xml", q);
            entries.put(table, writer::generated_pivot_table_xml(pivot, *data, q));
            entries.put(definition, cache.definition_xml);
            entries.put(records, cache.records_xml);
            entries.put(fmt::format("xl/pivotTables/_rels/pivotTable{}.xml.rels", p),
                        single_rels("pivotCacheDefinition", fmt::format("../pivotCache/pivotCacheDefinition{}.xml", q)));
            entries.put(fmt::format("xl/pivotCache/_rels/pivotCacheDefinition{}.xml.rels", q),
                        single_rels("pivotCacheRecords", fmt::format("pivotCacheRecords{}.xml", q)));
            const std::string rels = sheet_rels_part_name(s);
            add_pivot_table_relationship(entries, rels, unique_rid_in_rels(entries, rels, "rIdPivot"), p);
            overrides.push_back(pivot_override(table, "pivotTable"));
            overrides.push_back(pivot_override(definition, "pivotCacheDefinition"));
            overrides.push_back(pivot_override(records, "pivotCacheRecords"));
            caches.emplace_back(q, q);
        }
    }
    if (!overrides.empty()) {
        auto types = entries.text("[Content_Types].xml");
        if (!types) return std::unexpected(types.error());
        if (*types == nullptr) {
            log::warn(kXmlPostprocessTarget, "[Content_Types].xml ausente — Overrides de pivot nao injetados");
        } else {
            **types = add_content_type_overrides(**types, overrides);
        }
    }
    if (caches.empty()) return {};
    return link_workbook_caches(entries, caches);
}

}  // namespace ondrel::sheets::xml_postprocess

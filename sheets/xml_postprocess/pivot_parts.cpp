#include "sheets/xml_postprocess/pivot_parts.hpp"

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/detail/utf8_check.hpp"
#include "sheets/model/a1.hpp"
#include "sheets/writer/generated_pivot.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/writer/relationships_xml.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"
#include "sheets/xml_postprocess/table_parts.hpp"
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

// [start, end) of the cacheId value inside the first <pivotTableDefinition start tag, whose end is
// the first '>' outside quoted values.
std::optional<std::pair<std::size_t, std::size_t>> cache_id_span(std::string_view text) {
    if (detail::utf8_error(text)) return std::nullopt;
    const auto start = text.find("<pivotTableDefinition");
    if (start == std::string_view::npos) return std::nullopt;
    std::size_t end = start;
    for (char quote = 0; end < text.size(); ++end) {
        const char c = text[end];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
    }
    if (end >= text.size()) return std::nullopt;
    const std::string_view tag = text.substr(start, end - start);
    const auto name = tag.find("cacheId");
    if (name == std::string_view::npos) return std::nullopt;
    const auto equals = tag.find('=', name);
    if (equals == std::string_view::npos) return std::nullopt;
    const auto open = tag.find_first_of("\"'", equals);
    if (open == std::string_view::npos) return std::nullopt;
    const auto close = tag.find(tag[open], open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return std::pair{start + open + 1, start + close};
}

std::string_view bytes_text(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

struct WrittenCache {
    std::string definition;
    std::string records;
    std::uint32_t read_id = 0;
    std::uint32_t number = 0;
    std::uint32_t final_id = 0;
};

// One run of the pass: counters, the caches written so far and what the package gains.
struct PivotRun {
    writer::PackageEntries& entries;
    const Workbook& workbook;
    std::uint32_t next_pivot = 1;
    std::uint32_t next_cache = 1;
    std::set<std::uint32_t> used_ids;
    std::vector<WrittenCache> written;
    std::vector<std::string> overrides;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> caches;  // (cache number, cache id)

    std::uint32_t free_id_from(std::uint64_t from) const {
        while (from <= UINT32_MAX && used_ids.contains(static_cast<std::uint32_t>(from))) ++from;
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(from, UINT32_MAX));
    }

    PivotRun(writer::PackageEntries& e, const Workbook& wb) : entries(e), workbook(wb) {}

    void put_table(std::uint32_t p, std::string table_xml) {
        const std::string table = fmt::format("xl/pivotTables/pivotTable{}.xml", p);
        entries.put(table, std::move(table_xml));
        overrides.push_back(pivot_override(table, "pivotTable"));
    }
    // The table's relationships part, pointing at cache q, and the sheet's link to the table.
    void link_table(std::size_t s, std::uint32_t p, std::uint32_t q, std::string_view prefix) {
        entries.put(fmt::format("xl/pivotTables/_rels/pivotTable{}.xml.rels", p),
                    single_rels("pivotCacheDefinition", fmt::format("../pivotCache/pivotCacheDefinition{}.xml", q)));
        const std::string rels = sheet_rels_part_name(s);
        add_pivot_table_relationship(entries, rels, unique_rid_in_rels(entries, rels, prefix), p);
    }
    void put_cache(std::uint32_t q, std::string definition, const std::string& records) {
        const std::string def_name = fmt::format("xl/pivotCache/pivotCacheDefinition{}.xml", q);
        entries.put(def_name, std::move(definition));
        overrides.push_back(pivot_override(def_name, "pivotCacheDefinition"));
        if (records.empty()) return;
        const std::string rec_name = fmt::format("xl/pivotCache/pivotCacheRecords{}.xml", q);
        entries.put(rec_name, records);
        overrides.push_back(pivot_override(rec_name, "pivotCacheRecords"));
    }
    void put_cache_rels(std::uint32_t q, bool has_records) {
        if (!has_records) return;
        entries.put(fmt::format("xl/pivotCache/_rels/pivotCacheDefinition{}.xml.rels", q),
                    single_rels("pivotCacheRecords", fmt::format("pivotCacheRecords{}.xml", q)));
    }

    void read_pivot(std::size_t s, const Sheet& sheet, const PivotTable& pivot);
    void created_pivot(std::size_t s, const PivotTable& pivot);

};

// The cache id, then the location, of a table text written back.
std::string adjusted_table(std::string_view table, std::uint32_t read_id, std::uint32_t final_id, std::string_view target) {
    std::string text = final_id == read_id ? std::string(table) : set_pivot_cache_id(table, final_id);
    if (auto moved = move_pivot_location(text, target)) text = std::move(*moved);
    return text;
}

void PivotRun::read_pivot(std::size_t s, const Sheet& sheet, const PivotTable& pivot) {
    const PivotRawParts& raw = *pivot.raw_parts;
    const std::string table(bytes_text(raw.table_xml));
    std::string definition(bytes_text(raw.cache_definition_xml));
    const std::string records(bytes_text(raw.records_xml));
    if (pivot.layout) {
        // Regenerating an edited pivot is the pivot engine's: until then it goes out as read.
        log::warn(kXmlPostprocessTarget, "dinâmica editada sem origem resolvível — gravada como veio", {{"id", pivot.id}});
        record_fidelity_warning("pivot_editada_gravada_como_veio",
                                "Uma tabela dinâmica editada no Ondrel não pôde ter a origem relida no salvamento; ela foi "
                                "gravada como estava no arquivo original.",
                                sheet.name);
    }
    if (table.empty() || definition.empty()) {
        log::warn(kXmlPostprocessTarget, "pivot externo sem XML cru completo — pulando passthrough", {{"id", pivot.id}});
        return;
    }
    const std::uint32_t p = next_pivot;
    const std::uint32_t q = next_cache;
    const std::string table_name = fmt::format("xl/pivotTables/pivotTable{}.xml", p);
    std::uint32_t read_id = q;
    if (const auto id = read_pivot_cache_id(table)) {
        read_id = *id;
    } else {
        log::warn(kXmlPostprocessTarget, "cacheId do <pivotTableDefinition> ilegivel — usando o indice do arquivo",
                  {{"pivot", table_name}, {"fallback", q}});
        record_fidelity_warning("pivot_cache_id_ilegivel",
                                "O vínculo entre uma tabela dinâmica e o cache dela não pôde ser lido do                          "
                                "arquivo de origem; o salvamento usou o índice do arquivo, que pode                          "
                                "apontar para o cache errado.",
                                table_name);
    }
    ++next_pivot;
    for (const WrittenCache& w : written) {
        if (w.read_id != read_id || w.definition != definition || w.records != records) continue;
        put_table(p, adjusted_table(table, read_id, w.final_id, pivot.target_cell));
        link_table(s, p, w.number, "rIdPivotExt");
        return;
    }
    ++next_cache;
    const std::uint32_t final_id = used_ids.contains(read_id) ? free_id_from(std::max<std::uint64_t>(next_cache, std::uint64_t{read_id} + 1))
                                                              : read_id;
    used_ids.insert(final_id);
    put_table(p, adjusted_table(table, read_id, final_id, pivot.target_cell));
    put_cache(q, definition, records);
    link_table(s, p, q, "rIdPivotExt");
    put_cache_rels(q, !records.empty());
    caches.emplace_back(q, final_id);
    written.push_back({std::move(definition), records, read_id, q, final_id});
    if (pivot.kept_unread) {
        record_fidelity_warning("pivots_nao_lidos_preservados",
                                "As tabelas dinâmicas de uma planilha não puderam ser interpretadas e foram gravadas exatamente "
                                "como estavam no arquivo original — o Ondrel não as exibe nem permite editá-las.",
                                sheet.name);
    }
}

// A created pivot's cache id is drawn from the free ids, so that it never repeats one kept from the
// file; its numbers are used even when its source cannot be.
void PivotRun::created_pivot(std::size_t s, const PivotTable& pivot) {
    const std::uint32_t p = next_pivot++;
    const std::uint32_t q = next_cache++;
    const auto data = writer::prepare_pivot_source(workbook, s, pivot);
    if (!data) return;
    const std::uint32_t id = free_id_from(q);
    used_ids.insert(id);
    writer::GeneratedPivotCache cache = writer::generated_pivot_cache(workbook, pivot, *data);
    put_table(p, writer::generated_pivot_table_xml(pivot, *data, id));
    put_cache(q, std::move(cache.definition_xml), cache.records_xml);
    link_table(s, p, q, "rIdPivot");
    put_cache_rels(q, true);
    caches.emplace_back(q, id);
}

}  // namespace

std::optional<std::uint32_t> read_pivot_cache_id(std::string_view table_xml) {
    const auto span = cache_id_span(table_xml);
    if (!span) return std::nullopt;
    std::string_view value = table_xml.substr(span->first, span->second - span->first);
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto first = value.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return std::nullopt;
    value = value.substr(first, value.find_last_not_of(kBlanks) + 1 - first);
    return detail::parse_u32(value);
}

std::string set_pivot_cache_id(std::string_view table_xml, std::uint32_t id) {
    const auto span = cache_id_span(table_xml);
    if (!span) return std::string(table_xml);
    std::string out(table_xml);
    out.replace(span->first, span->second - span->first, std::to_string(id));
    return out;
}

std::optional<std::string> move_pivot_location(std::string_view table_xml, std::string_view target_cell) {
    if (target_cell.empty() || detail::utf8_error(table_xml)) return std::nullopt;
    const auto tag = find_open_tag(table_xml, "<location");
    if (!tag) return std::nullopt;
    const auto old = get_xml_attr(*tag, "ref");
    if (!old) return std::nullopt;
    const auto area = parse_a1_range(*old);
    const auto target = parse_a1_range(target_cell);
    if (!area || !target) return std::nullopt;
    const A1Cell& to = target->first;
    if (to.row == area->first.row && to.col == area->first.col) return std::nullopt;
    const std::uint64_t last_col = std::uint64_t{to.col} + area->last.col - area->first.col;
    const std::uint64_t last_row = std::uint64_t{to.row} + area->last.row - area->first.row;
    const std::string ref = fmt::format("{}{}:{}{}", column_letters(to.col), std::uint64_t{to.row} + 1, column_letters(last_col), last_row + 1);
    const auto moved = set_xml_attr(*tag, "ref", ref);
    if (!moved) return std::nullopt;
    std::string out;
    std::size_t from = 0;
    const std::string_view text = table_xml;
    for (auto at = text.find(*tag); at != std::string_view::npos; at = text.find(*tag, from)) {
        out.append(text.substr(from, at - from));
        out += *moved;
        from = at + tag->size();
    }
    out.append(text.substr(from));
    return out;
}

void add_pivot_table_relationship(writer::PackageEntries& entries, std::string_view rels_part, std::string_view id,
                                  std::uint32_t number) {
    add_relationship_element(entries, rels_part,
                             relationship_element(id, "pivotTable", fmt::format("../pivotTables/pivotTable{}.xml", number)));
}

std::expected<void, PostProcessError> inject_pivot_tables(writer::PackageEntries& entries, const Workbook& workbook) {
    const auto written = [](const PivotTable& p) { return p.created_in_app || p.raw_parts.has_value(); };
    const auto has_pivots = [&](const Sheet& s) { return std::any_of(s.pivot_tables.begin(), s.pivot_tables.end(), written); };
    if (std::none_of(workbook.sheets.begin(), workbook.sheets.end(), has_pivots)) return {};
    PivotRun run(entries, workbook);
    run.next_pivot = next_part_number(entries, "xl/pivotTables/pivotTable");
    run.next_cache = next_part_number(entries, "xl/pivotCache/pivotCacheDefinition");
    for (std::size_t s = 0; s < workbook.sheets.size(); ++s) {
        const Sheet& sheet = workbook.sheets[s];
        if (!has_pivots(sheet)) continue;
        if (!entries.contains(sheet_part_name(s))) {
            log::warn(kXmlPostprocessTarget, "sheet XML nao encontrada para injetar pivot — pulando",
                      {{"expected", sheet_part_name(s)}, {"sheet_idx", s}});
            continue;
        }
        for (const PivotTable& pivot : sheet.pivot_tables) {
            if (!pivot.created_in_app && pivot.raw_parts) run.read_pivot(s, sheet, pivot);
        }
        for (const PivotTable& pivot : sheet.pivot_tables) {
            if (pivot.created_in_app) run.created_pivot(s, pivot);
        }
    }
    if (!run.overrides.empty()) {
        auto types = entries.text("[Content_Types].xml");
        if (!types) return std::unexpected(types.error());
        if (*types == nullptr) {
            log::warn(kXmlPostprocessTarget, "[Content_Types].xml ausente — Overrides de pivot nao injetados");
        } else {
            **types = add_content_type_overrides(**types, run.overrides);
        }
    }
    if (run.caches.empty()) return {};
    return link_workbook_caches(entries, run.caches);
}

}  // namespace ondrel::sheets::xml_postprocess

#include "sheets/xml_postprocess/table_parts.hpp"

#include "core/log/log.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/detail/utf8_check.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_entities.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <vector>

namespace ondrel::sheets::xml_postprocess {

namespace {

constexpr std::string_view kTablePrefix = "xl/tables/table";
constexpr std::string_view kTableContentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml";

bool starts_attribute(std::string_view text, std::size_t at, bool line_breaks) {
    if (at == 0) return true;
    const char before = text[at - 1];
    return before == ' ' || before == '<' || (line_breaks && (before == '\t' || before == '\n' || before == '\r'));
}

// [start, end) of the value of the first name="..." accepted by `starts_attribute`.
std::optional<std::pair<std::size_t, std::size_t>> attr_value_span(std::string_view text, std::string_view name,
                                                                   bool line_breaks) {
    const std::string needle = fmt::format("{}=\"", name);
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) {
        if (!starts_attribute(text, at, line_breaks)) continue;
        const std::size_t value = at + needle.size();
        const std::size_t close = text.find('"', value);
        if (close == std::string_view::npos) return std::nullopt;
        return std::pair{value, close};
    }
    return std::nullopt;
}

// The N of a part named xl/tables/table{N}.xml.
std::optional<std::uint32_t> table_part_number(std::string_view name) {
    if (name.size() < 19 || !name.starts_with(kTablePrefix) || !name.ends_with(".xml")) return std::nullopt;
    return detail::parse_u32(name.substr(kTablePrefix.size(), name.size() - kTablePrefix.size() - 4));
}

std::string_view as_text(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Numbers and ids of one run of the pass.
struct TableNumbering {
    std::uint32_t next_number = 1;
    std::set<std::uint32_t> used_ids;
    std::uint64_t spare_id = 0;

    TableNumbering(writer::PackageEntries& entries, const Workbook& workbook) {
        std::uint32_t largest = 0;
        for (const std::string& name : entries.names()) largest = std::max(largest, table_part_number(name).value_or(0));
        for (const std::string& name : sorted_preserved_names(workbook)) {
            largest = std::max(largest, table_part_number(name).value_or(0));
            if (name.starts_with(kTablePrefix) && name.ends_with(".xml")) {
                if (auto id = table_xml_id(as_text(workbook.preserved_parts.parts.at(name).get()))) used_ids.insert(*id);
            }
        }
        next_number = largest + 1;
        std::uint64_t top = next_number;
        std::uint64_t count = 0;
        for (const Sheet& sheet : workbook.sheets) {
            count += sheet.tables.size();
            for (const SheetsTable& table : sheet.tables) {
                if (auto id = table_xml_id(as_text(table.raw_xml))) top = std::max<std::uint64_t>(top, *id);
            }
        }
        if (!used_ids.empty()) top = std::max<std::uint64_t>(top, *used_ids.rbegin());
        spare_id = top + count + 1;
    }

    static std::vector<std::string> sorted_preserved_names(const Workbook& workbook) {
        std::vector<std::string> names;
        names.reserve(workbook.preserved_parts.parts.size());
        for (const auto& entry : workbook.preserved_parts.parts) names.push_back(entry.first);
        std::sort(names.begin(), names.end());
        return names;
    }

    // A second table with an id already taken gets the spare id, written into its start tag.
    void settle_id(std::string& xml) {
        const auto id = table_xml_id(xml);
        if (!id || used_ids.insert(*id).second) return;
        const std::uint64_t spare = spare_id++;
        if (spare <= UINT32_MAX) used_ids.insert(static_cast<std::uint32_t>(spare));
        if (detail::utf8_error(xml)) return;
        const auto tag = find_open_tag(xml, "<table");
        if (!tag) return;
        const auto renumbered = set_xml_attr(*tag, "id", std::to_string(spare));
        if (!renumbered) return;
        std::string out;
        std::size_t from = 0;
        for (auto at = xml.find(*tag); at != std::string::npos; at = xml.find(*tag, from)) {
            out.append(xml, from, at - from);
            out += *renumbered;
            from = at + tag->size();
        }
        out.append(xml, from);
        xml = std::move(out);
    }
};

// The part text of one table; none when a modelled table cannot be written.
std::optional<std::string> table_part_text(const SheetsTable& table, std::uint32_t number) {
    if (!table.raw_xml.empty()) {
        if (auto refreshed = refresh_preserved_table_xml(table)) return refreshed;
        return std::string(as_text(table.raw_xml));
    }
    auto written = write_table_xml(table, number);
    if (!written) {
        log::warn(kXmlPostprocessTarget, "tabela modelada sem intervalo utilizavel — nao emitida", {{"range", table.range}});
    }
    return written;
}

}  // namespace

std::optional<std::string> find_open_tag(std::string_view xml, std::string_view tag) {
    const auto at = xml.find(tag);
    if (at == std::string_view::npos) return std::nullopt;
    const auto end = xml.find('>', at);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(xml.substr(at, end + 1 - at));
}

std::optional<std::string> get_xml_attr(std::string_view xml, std::string_view name) {
    const auto span = attr_value_span(xml, name, true);
    if (!span) return std::nullopt;
    return std::move(unescape_xml(xml.substr(span->first, span->second - span->first))).to_string();
}

std::optional<std::string> set_xml_attr(std::string_view tag, std::string_view name, std::string_view value) {
    const auto span = attr_value_span(tag, name, false);
    if (!span) return std::nullopt;
    std::string out(tag.substr(0, span->first));
    out += escape_xml_string(value);
    out += tag.substr(span->second);
    return out;
}

std::optional<std::uint32_t> table_xml_id(std::string_view table_xml) {
    if (detail::utf8_error(table_xml)) return std::nullopt;
    const auto tag = find_open_tag(table_xml, "<table");
    if (!tag) return std::nullopt;
    const auto id = get_xml_attr(*tag, "id");
    if (!id) return std::nullopt;
    return detail::parse_u32(*id);
}

std::optional<std::string> write_table_xml(const SheetsTable&, std::uint32_t) { return std::nullopt; }

std::optional<std::string> refresh_preserved_table_xml(const SheetsTable&) { return std::nullopt; }

void add_table_relationship(writer::PackageEntries& entries, std::string_view rels_part, std::string_view id,
                            std::string_view target) {
    add_relationship_element(entries, rels_part, relationship_element(id, "table", target));
}

std::expected<void, PostProcessError> inject_tables(writer::PackageEntries& entries, const Workbook& workbook) {
    if (std::none_of(workbook.sheets.begin(), workbook.sheets.end(), [](const Sheet& s) { return !s.tables.empty(); }))
        return {};
    TableNumbering numbering(entries, workbook);
    std::vector<std::string> overrides;
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        const Sheet& sheet = workbook.sheets[i];
        if (sheet.tables.empty()) continue;
        const std::string sheet_part = sheet_part_name(i);
        if (!entries.contains(sheet_part)) {
            log::warn(kXmlPostprocessTarget, "sheet XML nao encontrada para injetar tabelas — pulando",
                      {{"expected", sheet_part}, {"sheet_idx", i}});
            continue;
        }
        const std::string rels_part = sheet_rels_part_name(i);
        std::vector<std::string> rel_ids;
        for (const SheetsTable& table : sheet.tables) {
            const std::uint32_t n = numbering.next_number;
            auto xml = table_part_text(table, n);
            if (!xml) continue;
            numbering.settle_id(*xml);
            const std::string name = fmt::format("{}{}.xml", kTablePrefix, n);
            entries.put(name, std::move(*xml));
            if (!table.raw_rels_xml.empty()) {
                entries.put(fmt::format("xl/tables/_rels/table{}.xml.rels", n), std::string(as_text(table.raw_rels_xml)));
            }
            overrides.push_back(fmt::format(R"(<Override PartName="/{}" ContentType="{}"/>)", name, kTableContentType));
            std::string id = unique_rid_in_rels(entries, rels_part, "rIdTable");
            add_table_relationship(entries, rels_part, id, fmt::format("../tables/table{}.xml", n));
            rel_ids.push_back(std::move(id));
            ++numbering.next_number;
        }
        if (rel_ids.empty()) continue;
        auto text = entries.text(sheet_part);
        if (!text) return std::unexpected(text.error());
        if (*text == nullptr) continue;
        **text = inject_table_parts_into_sheet_xml(**text, rel_ids);
    }
    if (overrides.empty()) return {};
    auto types = entries.text("[Content_Types].xml");
    if (!types) return std::unexpected(types.error());
    if (*types == nullptr) {
        log::warn(kXmlPostprocessTarget, "[Content_Types].xml ausente — Overrides de tables nao injetados");
        return {};
    }
    **types = add_content_type_overrides(**types, overrides);
    return {};
}

}  // namespace ondrel::sheets::xml_postprocess

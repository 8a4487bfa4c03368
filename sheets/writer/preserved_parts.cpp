#include "sheets/writer/preserved_parts.hpp"

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "core/zip/archive.hpp"
#include "sheets/detail/utf8_check.hpp"
#include "sheets/reader/sheet_paths.hpp"
#include "sheets/writer/package_rels_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace ondrel::sheets::writer {

namespace {

constexpr std::uint64_t kPartCeiling = std::uint64_t{1} << 30;
constexpr std::string_view kPerfTarget = "ondrel::sheets::perf";

constexpr std::array<std::string_view, 18> kKeptFolders = {
    "xl/slicers/",     "xl/slicerCaches/", "xl/externalLinks/",     "xl/theme/",       "xl/media/",
    "xl/embeddings/",  "xl/printerSettings/", "customXml/",         "_xmlsignatures/", "xl/threadedComments/",
    "xl/persons/",     "xl/queryTables/",  "xl/richData/",          "xl/timelines/",   "xl/timelineCaches/",
    "xl/ctrlProps/",   "xl/activeX/",      "xl/revisions/"};
constexpr std::array<std::string_view, 8> kKeptSingles = {
    "docProps/custom.xml",       "xl/metadata.xml",         "xl/connections.xml",
    "xl/vbaProject.bin",         "xl/_rels/vbaProject.bin.rels", "xl/vbaProjectSignature.bin",
    "xl/vbaProjectSignatureAgile.bin", "xl/vbaProjectSignatureV3.bin"};
// The suite's own scenario and query parts, with the properties and relationships parts that go
// with them: the save writes them afresh from the model.
constexpr std::array<std::string_view, 6> kOwnCustomXml = {
    "customXml/itemOndrelScenarios.xml",          "customXml/itemOndrelConsultas.xml",
    "customXml/itemPropsOndrelScenarios.xml",     "customXml/itemPropsOndrelConsultas.xml",
    "customXml/_rels/itemOndrelScenarios.xml.rels", "customXml/_rels/itemOndrelConsultas.xml.rels"};
// Parts the writer makes afresh from the model, or that the model reads and the save rewrites.
constexpr std::array<std::string_view, 3> kRebuiltSingles = {"docProps/app.xml", "xl/sharedStrings.xml",
                                                             "xl/calcChain.xml"};
constexpr std::array<std::string_view, 3> kRebuiltFolders = {"xl/worksheets/", "xl/pivotTables/", "xl/pivotCache/"};

bool has_prefix_in(std::string_view name, std::span<const std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return name.starts_with(p); });
}

bool is_one_of(std::string_view name, std::span<const std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "{folder}/rest" where rest has no "/" and ends with ".xml".
bool flat_xml_in(std::string_view name, std::string_view folder) {
    if (!name.starts_with(folder)) return false;
    const std::string_view rest = name.substr(folder.size());
    return rest.find('/') == std::string_view::npos && rest.ends_with(".xml");
}

bool kept_by_name(std::string_view name) {
    if (is_one_of(name, kOwnCustomXml)) return false;
    if (has_prefix_in(name, kKeptFolders) || is_one_of(name, kKeptSingles)) return true;
    // Any VML drawing, whatever its name: openpyxl names the notes' drawing commentsDrawing1.vml.
    return name.starts_with("xl/drawings/") && name.find('/', 12) == std::string_view::npos && name.ends_with(".vml");
}

std::string_view as_text(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Bytes to_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::optional<std::string> utf8_text(std::string_view bytes) {
    if (detail::utf8_error(bytes)) return std::nullopt;
    return std::string(bytes);
}

std::string file_name_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string folder_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string{} : std::string(path.substr(0, slash));
}

// The sheet-rels name the walk meets for a worksheet part path.
std::string sheet_rels_name(std::string_view sheet_path) {
    const std::size_t slash = sheet_path.rfind('/');
    if (slash == std::string_view::npos) return fmt::format("_rels/{}.rels", sheet_path);
    return fmt::format("{}/_rels/{}.rels", sheet_path.substr(0, slash), sheet_path.substr(slash + 1));
}

bool flag_at(const std::vector<bool>& flags, std::size_t i) { return i < flags.size() && flags[i]; }

using NamedBytes = std::map<std::string, Bytes>;

// Everything one collection works on; dies with the call.
struct Walk {
    Walk(const std::shared_ptr<const std::string>& p, const std::vector<bool>& comments_read,
         const std::vector<bool>& tables_read, const ModelChartCount& charts_read)
        : package(p), comment_flags(comments_read), table_flags(tables_read), model_charts(charts_read) {}

    const std::shared_ptr<const std::string>& package;
    const std::vector<bool>& comment_flags;
    const std::vector<bool>& table_flags;
    const ModelChartCount& model_charts;

    PreservedParts out;
    std::map<std::string, std::size_t> sheet_rels_index;
    std::optional<std::string> content_types, workbook_rels, package_rels, workbook;
    NamedBytes comments, tables, charts, drawings, drawing_rels;
    std::map<std::string, std::string> sheet_rels_texts;
    std::map<std::size_t, std::string> drawing_targets, comments_targets;
    std::map<std::size_t, std::vector<std::string>> table_targets;

    void add(const std::string& path, const Bytes& bytes) {
        if (!out.parts.contains(path)) out.parts.emplace(path, bytes);
    }
};

void read_sheet_rels(Walk& w, const std::string& name, std::string_view bytes) {
    auto text = utf8_text(bytes);
    if (!text) return;
    const auto found = w.sheet_rels_index.find(name);
    if (found != w.sheet_rels_index.end()) {
        const std::size_t s = found->second;
        if (auto t = vml_drawing_rel_target(*text)) w.out.sheet_vml_targets[s] = std::string(*t);
        if (auto t = printer_settings_rel_target(*text)) w.out.sheet_printer_settings_targets[s] = std::string(*t);
        if (auto t = drawing_rel_target(*text)) w.drawing_targets[s] = std::string(*t);
        if (auto t = comments_rel_target(*text)) w.comments_targets[s] = std::string(*t);
        const auto tables = rels_targets_of_type(*text, "table");
        if (!tables.empty()) w.table_targets[s] = std::vector<std::string>(tables.begin(), tables.end());
    }
    w.sheet_rels_texts.insert_or_assign(name, std::move(*text));
}

void place_entry(Walk& w, PartSlot slot, const std::string& name, std::string bytes) {
    switch (slot) {
    case PartSlot::core_properties: w.out.core_xml = to_bytes(bytes); return;
    case PartSlot::styles: w.out.styles_xml = styles_to_keep(bytes); return;
    case PartSlot::content_types: w.content_types = utf8_text(bytes); return;
    case PartSlot::workbook_rels: w.workbook_rels = utf8_text(bytes); return;
    case PartSlot::package_rels: w.package_rels = utf8_text(bytes); return;
    case PartSlot::workbook: w.workbook = utf8_text(bytes); return;
    case PartSlot::sheet_rels: read_sheet_rels(w, name, bytes); return;
    case PartSlot::comments: w.comments.insert_or_assign(name, to_bytes(bytes)); return;
    case PartSlot::tables: w.tables.insert_or_assign(name, to_bytes(bytes)); return;
    case PartSlot::charts: w.charts.insert_or_assign(name, to_bytes(bytes)); return;
    case PartSlot::drawings: w.drawings.insert_or_assign(name, to_bytes(bytes)); return;
    case PartSlot::drawing_rels:
        if (rels_reference_media(bytes)) w.out.parts.insert_or_assign(name, to_bytes(bytes));
        w.drawing_rels.insert_or_assign(name, to_bytes(bytes));
        return;
    case PartSlot::kept:
    case PartSlot::rebuilt:
    case PartSlot::left_out: return;
    }
}

void record_unreadable(const std::string& name, std::string_view why) {
    record_fidelity_warning("parte_preservada_ilegivel",
                            fmt::format("A parte {} do arquivo não pôde ser lida ({}) e não será gravada no "
                                        "próximo salvamento.",
                                        name, why),
                            name);
}

// A kept part is copied back unchanged and nothing at open looks inside it, so it stays
// compressed in the package until its first use: the open does not pay for the pictures. What
// can be checked without inflating (header, method, encryption, declared size) is checked now;
// damage found only by inflating (a wrong CRC) is reported by the use that finds it.
std::optional<SharedBytes> deferred_part(const zip::Archive& archive, std::size_t index) {
    const zip::Entry& entry = archive.entries()[index];
    if (entry.uncompressed_size > kPartCeiling) {
        record_unreadable(entry.name, "maior que 1 GiB");
        return std::nullopt;
    }
    if (auto started = archive.open_entry(index); !started) {
        record_unreadable(entry.name, started.error().message());
        return std::nullopt;
    }
    auto load = [archive, index] {
        auto read = archive.read_up_to(index, kPartCeiling);
        if (read && read->complete) return to_bytes(read->bytes);
        const std::string& name = archive.entries()[index].name;
        record_fidelity_warning("parte_preservada_ilegivel",
                                fmt::format("A parte {} do arquivo não pôde ser lida ({}) e é gravada vazia.", name,
                                            read ? "maior que 1 GiB" : read.error().message()),
                                name);
        return Bytes{};
    };
    return SharedBytes::deferred(std::move(load), static_cast<std::size_t>(entry.uncompressed_size));
}

void walk_entries(Walk& w, const zip::Archive& archive) {
    const auto entries = archive.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].name;
        const PartSlot slot = classify_part_name(name);
        if (slot == PartSlot::rebuilt || entries[i].is_directory()) continue;
        if (slot == PartSlot::left_out) {
            record_fidelity_warning("parte_nao_preservada",
                                    fmt::format("A parte {} do arquivo não é suportada pelo Ondrel e não será gravada "
                                                "no próximo salvamento.",
                                                name),
                                    name);
            continue;
        }
        if (slot == PartSlot::kept) {
            if (auto part = deferred_part(archive, i)) w.out.parts.insert_or_assign(name, std::move(*part));
            continue;
        }
        auto read = archive.read_up_to(i, kPartCeiling);
        if (!read || !read->complete) {
            record_unreadable(name, read ? "maior que 1 GiB" : read.error().message());
            continue;
        }
        place_entry(w, slot, name, std::move(read->bytes));
    }
}

std::vector<std::string_view> chart_targets(std::string_view rels) {
    std::vector<std::string_view> out = rels_targets_of_type(rels, "chart");
    const auto ex = rels_targets_of_type(rels, "chartEx");
    out.insert(out.end(), ex.begin(), ex.end());
    return out;
}

void keep_drawing_whole(Walk& w, std::size_t s, const std::string& target, const std::string& drawing) {
    w.add(drawing, w.drawings.at(drawing));
    const std::string rels = rels_name_of(drawing);
    if (const auto r = w.drawing_rels.find(rels); r != w.drawing_rels.end()) {
        w.add(rels, r->second);
        if (!detail::utf8_error(as_text(r->second))) {
            for (std::string_view t : chart_targets(as_text(r->second))) {
                const std::string chart = join_rel_target("xl/drawings/", t);
                if (const auto c = w.charts.find(chart); c != w.charts.end()) w.add(chart, c->second);
                const std::string chart_rels = rels_name_of(chart);
                const auto cr = w.charts.find(chart_rels);
                if (cr == w.charts.end()) continue;
                w.add(chart_rels, cr->second);
                if (detail::utf8_error(as_text(cr->second))) continue;
                for (std::string_view u : rels_targets(as_text(cr->second))) {
                    const std::string side = join_rel_target("xl/charts/", u);
                    if (const auto p = w.charts.find(side); p != w.charts.end()) w.add(side, p->second);
                }
            }
        }
    }
    w.out.sheet_drawing_targets[s] = target;
}

void keep_chart_side_parts(Walk& w, std::string_view drawing_rels) {
    for (std::string_view t : chart_targets(drawing_rels)) {
        const std::string chart = join_rel_target("xl/drawings/", t);
        const std::string file = file_name_of(chart);
        if (!file.ends_with(".xml") || file == ".xml") continue;
        const std::string stem = file.substr(0, file.size() - 4);
        const auto cr = w.charts.find(rels_name_of(chart));
        if (cr == w.charts.end() || detail::utf8_error(as_text(cr->second))) continue;
        ChartSideParts side{cr->second, {}};
        for (std::string_view u : rels_targets(as_text(cr->second))) {
            const std::string path = join_rel_target("xl/charts/", u);
            const auto p = w.charts.find(path);
            if (p == w.charts.end()) continue;
            const std::string name = file_name_of(path);
            if (std::any_of(side.side_parts.begin(), side.side_parts.end(),
                            [&](const ChartSidePart& x) { return x.file_name == name; }))
                continue;
            std::optional<std::string> type;
            if (w.content_types) {
                if (auto ct = content_type_of_part(*w.content_types, "/" + path)) type = std::string(*ct);
            }
            side.side_parts.push_back(ChartSidePart{name, p->second, std::move(type)});
        }
        w.out.chart_side_parts.insert_or_assign(stem, std::move(side));
    }
}

// The drawing's other objects, kept as loose anchors for the drawing the writer makes.
void keep_drawing_remnant(Walk& w, std::size_t s, const std::string& drawing) {
    const std::string rels = rels_name_of(drawing);
    const auto r = w.drawing_rels.find(rels);
    const bool rels_text = r != w.drawing_rels.end() && !detail::utf8_error(as_text(r->second));
    if (rels_text) keep_chart_side_parts(w, as_text(r->second));

    const std::string_view bytes = as_text(w.drawings.at(drawing));
    if (detail::utf8_error(bytes)) return;
    const auto root = parse_root_element(bytes);
    if (!root) return;
    DrawingRemnant remnant;
    remnant.root_attributes = root->attributes;
    bool any_kept = false;
    for (std::string_view child : root->children) {
        if (child.find("drawingml/2006/chart\"") != std::string_view::npos ||
            child.find("/drawing/2014/chartex\"") != std::string_view::npos) {
            remnant.anchors.emplace_back(std::nullopt);
        } else {
            remnant.anchors.emplace_back(std::string(child));
            any_kept = true;
        }
    }
    if (!any_kept) return;
    if (rels_text) {
        const std::string folder = folder_of(drawing) + "/";
        for (std::string_view element : relationship_elements(as_text(r->second))) {
            if (element.size() < 14 || !(element[13] == ' ' || element[13] == '\t' || element[13] == '\n' ||
                                         element[13] == '\r'))
                continue;
            if (element.find("/relationships/chart\"") != std::string_view::npos ||
                element.find("/relationships/chartEx\"") != std::string_view::npos)
                continue;
            if (element.find("TargetMode=\"External\"") != std::string_view::npos) {
                remnant.relationships.emplace_back(element);
                continue;
            }
            const auto target = target_attribute_at_boundary(element);
            if (target && w.out.parts.contains(resolve_target_path(folder, *target)))
                remnant.relationships.emplace_back(element);
        }
    }
    w.out.parts.erase(rels);
    w.out.drawing_remnants[s] = std::move(remnant);
}

void drawings_and_charts(Walk& w) {
    const auto started = std::chrono::steady_clock::now();
    std::uint64_t found = 0;
    for (const auto& [s, target] : w.drawing_targets) {
        const std::string drawing = join_rel_target("xl/worksheets/", target);
        const auto d = w.drawings.find(drawing);
        if (d == w.drawings.end()) continue;
        ++found;
        const std::size_t charts = w.model_charts(w.package, s, as_text(d->second));
        if (charts == 0) {
            keep_drawing_whole(w, s, target, drawing);
        } else {
            keep_drawing_remnant(w, s, drawing);
        }
    }
    if (found == 0) return;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const std::uint64_t elapsed = static_cast<std::uint64_t>(us.count());
    log::info(kPerfTarget, "XLSX-128 o quinto pagador do inflate",
              {{"us_quinto_pagador", elapsed}, {"abas_com_desenho", found}});
    if (std::getenv("ONDREL_PERF_STDERR") != nullptr) {
        std::fputs(fmt::format("[XLSX-128] quinto pagador: {} us em {} aba(s) com desenho\n", elapsed, found).c_str(),
                   stderr);
    }
}

void unread_comments(Walk& w) {
    for (const auto& [s, target] : w.comments_targets) {
        if (flag_at(w.comment_flags, s)) continue;
        const std::string path = join_rel_target("xl/worksheets/", target);
        const auto c = w.comments.find(path);
        if (c == w.comments.end()) continue;
        w.add(path, c->second);
        w.out.sheet_comments_targets[s] = target;
    }
}

void unread_tables(Walk& w) {
    for (const auto& [s, targets] : w.table_targets) {
        if (flag_at(w.table_flags, s)) continue;
        std::vector<std::string> kept;
        for (const std::string& target : targets) {
            const std::string path = join_rel_target("xl/worksheets/", target);
            const auto t = w.tables.find(path);
            if (t == w.tables.end()) continue;
            w.add(path, t->second);
            if (const auto r = w.tables.find(rels_name_of(path)); r != w.tables.end()) w.add(r->first, r->second);
            kept.push_back(target);
        }
        if (!kept.empty()) w.out.sheet_table_targets[s] = std::move(kept);
    }
}

std::vector<std::string> sorted_part_names(const PreservedParts& p) {
    std::vector<std::string> names;
    names.reserve(p.parts.size());
    for (const auto& [name, bytes] : p.parts) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<std::string> default_content_type(std::string_view types, std::string_view extension) {
    const std::string needle = fmt::format("Extension=\"{}\"", extension);
    const std::size_t at = types.find(needle);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t open = types.rfind("<Default", at);
    if (open == std::string_view::npos) return std::nullopt;
    const std::size_t close = types.find("/>", open);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view element = types.substr(open, close - open);
    const std::size_t type_at = element.find("ContentType=\"");
    if (type_at == std::string_view::npos) return std::nullopt;
    const std::size_t end = element.find('"', type_at + 13);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(element.substr(type_at + 13, end - type_at - 13));
}

void collect_content_types(Walk& w) {
    if (!w.content_types) return;
    const std::vector<std::string> names = sorted_part_names(w.out);
    for (const std::string& name : names) {
        const std::string key = "/" + name;
        if (auto ct = content_type_of_part(*w.content_types, key)) w.out.content_types[key] = std::string(*ct);
    }
    for (const std::string& name : names) {
        const std::size_t dot = name.rfind('.');
        const std::string ext = lower_ascii(dot == std::string::npos ? std::string_view(name) : std::string_view(name).substr(dot + 1));
        if (auto ct = default_content_type(*w.content_types, ext)) w.out.content_types["__default:" + ext] = std::move(*ct);
    }
}

void collect_extra_relationships(Walk& w) {
    std::set<std::string> linked;
    const auto link = [&](const std::string& target) { linked.insert(join_rel_target("xl/worksheets/", target)); };
    for (const auto& [s, t] : w.out.sheet_drawing_targets) link(t);
    for (const auto& [s, t] : w.out.sheet_comments_targets) link(t);
    for (const auto& [s, ts] : w.out.sheet_table_targets)
        for (const std::string& t : ts) link(t);
    for (const auto& [s, t] : w.out.sheet_vml_targets) link(t);
    for (const auto& [s, t] : w.out.sheet_printer_settings_targets) link(t);

    RelationshipKeeping keeping{w.out.parts, linked, w.out.extra_relationships};
    if (w.package_rels) collect_preserved_relationships(keeping, "_rels/.rels", *w.package_rels);
    if (w.workbook_rels) collect_preserved_relationships(keeping, "xl/_rels/workbook.xml.rels", *w.workbook_rels);
    for (const auto& [name, text] : w.sheet_rels_texts) {
        const auto found = w.sheet_rels_index.find(name);
        if (found == w.sheet_rels_index.end()) {
            collect_preserved_relationships(keeping, name, text);
        } else {
            collect_preserved_relationships(keeping, fmt::format("xl/worksheets/_rels/sheet{}.xml.rels", found->second + 1),
                                            text);
        }
    }
}

std::vector<std::string> external_reference_ids(std::string_view workbook) {
    std::vector<std::string> ids;
    const std::size_t open = workbook.find("<externalReferences");
    if (open == std::string_view::npos) return ids;
    const std::size_t gt = workbook.find('>', open);
    if (gt == std::string_view::npos || workbook[gt - 1] == '/') return ids;
    const std::size_t close = workbook.find("</externalReferences>", gt + 1);
    if (close == std::string_view::npos) return ids;
    const std::string_view list = workbook.substr(gt + 1, close - gt - 1);
    std::size_t pos = 0;
    while (true) {
        const std::size_t at = list.find("<externalReference", pos);
        if (at == std::string_view::npos) break;
        std::size_t end = list.find('>', at);
        if (end == std::string_view::npos) end = list.size();
        const std::string_view element = list.substr(at, end - at);
        if (const std::size_t id = element.find("r:id=\""); id != std::string_view::npos) {
            const std::size_t q = element.find('"', id + 6);
            if (q != std::string_view::npos) ids.emplace_back(element.substr(id + 6, q - id - 6));
        }
        pos = end;
    }
    return ids;
}

void collect_external_link_order(Walk& w) {
    if (!w.workbook || !w.workbook_rels) return;
    const auto elements = relationship_elements(*w.workbook_rels);
    for (const std::string& id : external_reference_ids(*w.workbook)) {
        const std::string needle = fmt::format("Id=\"{}\"", id);
        const auto rel = std::find_if(elements.begin(), elements.end(),
                                      [&](std::string_view e) { return e.find(needle) != std::string_view::npos; });
        if (rel == elements.end()) continue;
        const auto target = target_attribute(*rel);
        if (!target) continue;
        std::string path = resolve_target_path("xl/", *target);
        if (w.out.parts.contains(path)) w.out.external_link_parts.push_back(std::move(path));
    }
}

bool nothing_kept(const PreservedParts& p) {
    return p.parts.empty() && p.sheet_vml_targets.empty() && p.sheet_printer_settings_targets.empty() &&
           p.sheet_drawing_targets.empty() && p.sheet_comments_targets.empty() && p.sheet_table_targets.empty() &&
           p.chart_side_parts.empty() && p.drawing_remnants.empty();
}

}  // namespace

std::string PreserveError::debug_text() const { return "ZipOpen(" + message + ")"; }

std::size_t no_model_charts(const std::shared_ptr<const std::string>&, std::size_t, std::string_view) { return 0; }

PartSlot classify_part_name(std::string_view name) {
    if (name == "docProps/core.xml") return PartSlot::core_properties;
    if (name == "xl/styles.xml") return PartSlot::styles;
    if (name == "[Content_Types].xml") return PartSlot::content_types;
    if (name == "xl/_rels/workbook.xml.rels") return PartSlot::workbook_rels;
    if (name == "_rels/.rels") return PartSlot::package_rels;
    if (name == "xl/workbook.xml") return PartSlot::workbook;
    if (name.starts_with("xl/worksheets/_rels/") && name.ends_with(".xml.rels")) return PartSlot::sheet_rels;
    if (name.starts_with("xl/comments") && name.ends_with(".xml") && name.size() >= 16 &&
        all_digits(name.substr(11, name.size() - 15)))
        return PartSlot::comments;
    if (flat_xml_in(name, "xl/tables/") ||
        (name.starts_with("xl/tables/_rels/") && name.ends_with(".xml.rels") && name.size() >= 25))
        return PartSlot::tables;
    if (flat_xml_in(name, "xl/charts/") || (name.starts_with("xl/charts/_rels/") && name.ends_with(".rels") && name.size() >= 21))
        return PartSlot::charts;
    if (name.starts_with("xl/drawings/drawing") && name.ends_with(".xml")) return PartSlot::drawings;
    if (name.starts_with("xl/drawings/_rels/") && name.ends_with(".rels")) return PartSlot::drawing_rels;
    if (kept_by_name(name)) return PartSlot::kept;
    if (is_one_of(name, kOwnCustomXml) || is_one_of(name, kRebuiltSingles) || has_prefix_in(name, kRebuiltFolders) ||
        name.starts_with("xl/comments") || name.starts_with("xl/tables/") || name.starts_with("xl/charts/") ||
        name.starts_with("xl/drawings/"))
        return PartSlot::rebuilt;
    return PartSlot::left_out;
}

std::optional<std::string> styles_to_keep(std::string_view styles_xml) {
    if (detail::utf8_error(styles_xml)) return std::nullopt;
    const std::size_t open = styles_xml.find("<cellStyles");
    if (open == std::string_view::npos) return std::nullopt;
    constexpr std::string_view kClose = "</cellStyles>";
    const std::size_t close = styles_xml.find(kClose, open);
    if (close == std::string_view::npos) return std::nullopt;
    constexpr std::string_view kDefault =
        R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)";
    if (styles_xml.substr(open, close + kClose.size() - open) == kDefault) return std::nullopt;
    if (styles_xml.find("<cellStyleXfs") == std::string_view::npos) return std::nullopt;
    return std::string(styles_xml);
}

std::expected<PreservedParts, PreserveError> collect_preserved_parts(const std::shared_ptr<const std::string>& package,
                                                                     const std::vector<bool>& comment_flags,
                                                                     const std::vector<bool>& table_flags,
                                                                     const ModelChartCount& model_charts) {
    auto archive = zip::Archive::open(package);
    if (!archive) return std::unexpected(PreserveError{archive.error().message()});
    Walk w(package, comment_flags, table_flags, model_charts);
    const std::vector<std::string> sheet_paths = reader::sheet_part_paths(*archive);
    for (std::size_t i = 0; i < sheet_paths.size(); ++i) {
        if (!sheet_paths[i].empty()) w.sheet_rels_index.insert_or_assign(sheet_rels_name(sheet_paths[i]), i);
    }
    walk_entries(w, *archive);
    drawings_and_charts(w);
    unread_comments(w);
    unread_tables(w);
    if (nothing_kept(w.out)) {
        PreservedParts bare;
        bare.core_xml = std::move(w.out.core_xml);
        bare.styles_xml = std::move(w.out.styles_xml);
        return bare;
    }
    collect_content_types(w);
    collect_extra_relationships(w);
    collect_external_link_order(w);
    return std::move(w.out);
}

}  // namespace ondrel::sheets::writer

// Extraction at open, and the merge, re-linking, numbering and settings stages of the save.
#include "docs/preservation/preserved_entries.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "core/zip/archive.hpp"
#include "docs/package/rels_text.hpp"
#include "docs/package/zip_patch.hpp"

namespace ondrel::docs::preservation {
namespace {

constexpr std::array<std::string_view, 24> kKeptByName = {
    "word/footnotes.xml",         "word/endnotes.xml",          "word/_rels/footnotes.xml.rels",
    "word/_rels/endnotes.xml.rels", "docProps/custom.xml",       "docProps/sources.xml",
    "docProps/app.xml",           "docProps/core.xml",          "word/numbering.xml",
    "word/settings.xml",          "word/_rels/settings.xml.rels", "word/people.xml",
    "word/_rels/people.xml.rels", "word/commentsIds.xml",       "word/commentsExtensible.xml",
    "word/webSettings.xml",       "word/fontTable.xml",         "word/_rels/fontTable.xml.rels",
    "word/vbaProject.bin",        "word/_rels/vbaProject.bin.rels", "word/vbaData.xml",
    "word/vbaProjectSignature.bin", "word/vbaProjectSignatureAgile.bin", "word/vbaProjectSignatureV3.bin",
};

constexpr std::array<std::string_view, 10> kKeptByPrefix = {
    "word/theme/",  "word/customxml/", "customxml/", "word/embeddings/", "word/charts/",
    "word/diagrams/", "word/glossary/", "word/activex/", "word/fonts/",   "_xmlsignatures/",
};

constexpr std::array<std::string_view, 3> kPackageLevel = {"[Content_Types].xml", "_rels/.rels",
                                                           "word/_rels/document.xml.rels"};

constexpr std::array<std::string_view, 6> kPreservedWins = {"docProps/app.xml",   "docProps/core.xml",
                                                            "docProps/custom.xml", "word/footnotes.xml",
                                                            "word/endnotes.xml",  "word/fontTable.xml"};

constexpr std::array<std::string_view, 18> kBodyCitedTypes = {
    "/image",      "/hyperlink",     "/header",         "/footer",        "/chart",   "/oleObject",
    "/package",    "/diagramData",   "/diagramLayout",  "/diagramQuickStyle", "/diagramColors", "/control",
    "/video",      "/audio",         "/media",          "/subDocument",   "/aFChunk", "/comments"};

constexpr std::array<std::string_view, 9> kCitationAttributes = {"id", "embed", "link", "pict", "dm",
                                                                 "lo", "qs",    "cs",   "href"};

bool is_package_level(std::string_view name) {
    return std::find(kPackageLevel.begin(), kPackageLevel.end(), name) != kPackageLevel.end();
}

bool kept_by_rule(std::string_view name) {
    const std::string lower = text::ascii_lower(name);
    for (std::string_view prefix : kKeptByPrefix) {
        if (lower.starts_with(prefix)) return true;
    }
    for (std::string_view kept : kKeptByName) {
        if (text::equals_ignoring_ascii_case(lower, kept)) return true;
    }
    return is_header_footer_part(lower);
}

void erase_ignore_case(caches::PreservedEntries& entries, std::string_view name) {
    std::erase_if(entries, [&](const auto& entry) { return text::equals_ignoring_ascii_case(entry.first, name); });
}

std::string zip_message(const zip::ZipError& error) { return error.message(); }

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

bool is_header_footer_part(std::string_view name) {
    for (std::string_view kind : {std::string_view("header"), std::string_view("footer")}) {
        for (const auto& [prefix, suffix] : {std::pair<std::string_view, std::string_view>{"word/", ".xml"},
                                             std::pair<std::string_view, std::string_view>{"word/_rels/", ".xml.rels"}}) {
            const std::size_t head = prefix.size() + kind.size();
            if (name.size() < head + suffix.size() || !name.starts_with(prefix) ||
                name.substr(prefix.size(), kind.size()) != kind || !name.ends_with(suffix)) {
                continue;
            }
            const std::string_view digits = name.substr(head, name.size() - head - suffix.size());
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
        }
    }
    return false;
}

const std::string* find_entry_ignore_case(const caches::PreservedEntries& entries, std::string_view name) {
    if (const auto exact = entries.find(std::string(name)); exact != entries.end()) return &exact->second;
    for (const auto& [key, bytes] : entries) {
        if (text::equals_ignoring_ascii_case(key, name)) return &bytes;
    }
    return nullptr;
}

void drop_font_entries_except(caches::PreservedEntries& entries, const std::vector<std::string>& keep) {
    std::erase_if(entries, [&](const auto& entry) {
        if (!text::ascii_lower(entry.first).starts_with("word/fonts/")) return false;
        return std::none_of(keep.begin(), keep.end(),
                            [&](const std::string& k) { return text::equals_ignoring_ascii_case(k, entry.first); });
    });
}

Result<caches::PreservedEntries, zip::ZipError> extract_preserved_entries(std::string_view package) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return std::unexpected(archive.error());
    caches::PreservedEntries out;
    for (const zip::Entry& entry : archive->entries()) {
        if (!kept_by_rule(entry.name)) continue;
        if (auto bytes = read_docx_entry(*archive, entry.name)) out.emplace(entry.name, std::move(*bytes));
    }
    for (std::string_view name : kPackageLevel) {
        if (auto bytes = read_docx_entry(*archive, name)) out.emplace(std::string(name), std::move(*bytes));
    }
    // Media that kept headers and footers reach; media of the body alone are the writer's.
    std::vector<std::string> media;
    for (const auto& [name, bytes] : out) {
        if (is_header_footer_part(name) && name.ends_with(".rels")) {
            for (std::string& target : media_targets_of_rels(bytes)) media.push_back(std::move(target));
        }
    }
    for (const std::string& target : media) {
        if (out.contains(target)) continue;
        if (auto bytes = read_docx_entry(*archive, target)) out.emplace(target, std::move(*bytes));
    }
    // Which parts an embedding font table reaches is not read here yet: a table kept without its
    // font parts, or with parts it does not reach, would leave dangling ids, so such a table and
    // every font part go and the writer builds its own table. A table that embeds nothing stays.
    const std::string* table = find_entry_ignore_case(out, "word/fontTable.xml");
    if (table != nullptr && table->find("<w:embed") != std::string::npos) {
        log::warn(kPreservationLogTarget,
                  "BUG-565: o `word/fontTable.xml` do original não alcança as fontes embutidas; a preservação de fonte "
                  "é descartada POR INTEIRO (o writer regenera a tabela) — preservar a tabela sem os bytes deixaria "
                  "`r:id` pendurado");
        erase_ignore_case(out, "word/fontTable.xml");
    }
    erase_ignore_case(out, "word/_rels/fontTable.xml.rels");
    drop_font_entries_except(out, {});
    return out;
}

NamedTexts preserved_rels_texts(const std::vector<std::string>& names, const caches::PreservedEntries& preserved) {
    NamedTexts out;
    for (const std::string& name : names) {
        if (!name.ends_with(".rels")) continue;
        if (const auto it = preserved.find(name); it != preserved.end()) {
            out.emplace_back(name, text::to_utf8_lossy(it->second));
        }
    }
    return out;
}

std::optional<std::string> insert_relationship_xml(std::string_view rels_text, std::string_view element) {
    std::string text(rels_text);
    if (const std::size_t close = text.rfind("</Relationships>"); close != std::string::npos) {
        text.insert(close, element);
        return text;
    }
    const std::size_t open = text.find("<Relationships");
    if (open == std::string::npos) return std::nullopt;
    const std::size_t end = text.find('>', open);
    if (end == std::string::npos || end == 0 || text[end - 1] != '/') return std::nullopt;
    text.replace(end - 1, 2, ">" + std::string(element) + "</Relationships>");
    return text;
}

bool relink_preserved_parts(NamedTexts& entries, const caches::PreservedEntries& preserved,
                            const NamedTexts& opened_rels, const std::optional<std::string>& opened_content_types) {
    std::set<std::string, std::less<>> present;
    std::unordered_set<std::string> referenced;
    for (const auto& [name, bytes] : entries) {
        present.insert(name);
        if (!name.ends_with(".rels")) continue;
        const std::string folder = rels_source_dir(name);
        for (const std::string& element : split_relationship_elements(text::to_utf8_lossy(bytes))) {
            if (xml_attr_value(element, "TargetMode") == "External") continue;
            if (const auto target = xml_attr_value(element, "Target")) {
                referenced.insert(resolve_package_path(folder, *target));
            }
        }
    }
    auto candidates = preserved_parts_in_set(preserved, present);
    std::sort(candidates.begin(), candidates.end());

    const auto entry_named = [&](std::string_view name) -> std::string* {
        for (auto& [entry_name, bytes] : entries) {
            if (entry_name == name) return &bytes;
        }
        return nullptr;
    };
    std::vector<std::string> reserved;
    struct Rename { std::string source, old_id, new_id; };
    std::vector<Rename> renames;
    std::vector<std::pair<std::string, std::string>> insertions, overrides, defaults;

    for (const auto& [candidate_view, bytes] : candidates) {
        const std::string candidate(candidate_view);
        if (!referenced.contains(candidate) && !candidate.starts_with("_xmlsignatures/")) {
            std::optional<std::string> edge;
            std::string edge_rels;
            for (const auto& [path, text] : opened_rels) {
                const std::string folder = rels_source_dir(path);
                for (const std::string& element : split_relationship_elements(text)) {
                    if (xml_attr_value(element, "TargetMode") == "External") continue;
                    const auto target = xml_attr_value(element, "Target");
                    if (target && resolve_package_path(folder, *target) == candidate) {
                        edge = element;
                        edge_rels = path;
                        break;
                    }
                }
                if (edge) break;
            }
            const auto type = edge ? xml_attr_value(*edge, "Type") : std::nullopt;
            const std::string* produced = edge && type ? entry_named(edge_rels) : nullptr;
            if (!edge || !type) {
                log::warn(kPreservationLogTarget,
                          "BUG-249: part preservada órfã e o pacote ORIGINAL também não a alcançava; nada a copiar",
                          {{"part", candidate}});
            } else if (produced == nullptr) {
                log::warn(kPreservationLogTarget,
                          "BUG-249: o pacote produzido não tem o `.rels` que alcançava a part; ela fica órfã",
                          {{"part", candidate}, {"rels", edge_rels}});
            } else {
                const std::string produced_text = text::to_utf8_lossy(*produced);
                const std::string edge_id = xml_attr_value(*edge, "Id").value_or("");
                const auto taken = [&](const std::string& id) {
                    return produced_text.find("Id=\"" + id + "\"") != std::string::npos ||
                           std::find(reserved.begin(), reserved.end(), id) != reserved.end();
                };
                std::string new_id = edge_id;
                if (edge_id.empty() || taken(edge_id)) {
                    for (int n = 1;; ++n) {
                        new_id = "rIdPreserved" + std::to_string(n);
                        if (!taken(new_id)) break;
                    }
                    std::optional<std::string> occupant_type;
                    for (const std::string& element : split_relationship_elements(produced_text)) {
                        if (xml_attr_value(element, "Id") == edge_id) {
                            occupant_type = xml_attr_value(element, "Type");
                            break;
                        }
                    }
                    const bool body_cited =
                        occupant_type && std::any_of(kBodyCitedTypes.begin(), kBodyCitedTypes.end(),
                                                     [&](std::string_view s) { return occupant_type->ends_with(s); });
                    if (edge_id.empty() || body_cited) {
                        log::warn(kPreservationLogTarget,
                                  "BUG-791: o Id de origem está ocupado por uma rel que o corpo cita; as citações da "
                                  "part preservada não foram renomeadas",
                                  {{"part", candidate}, {"id", edge_id}});
                    } else {
                        const std::size_t cut = edge_rels.rfind("_rels/");
                        std::string source = edge_rels.substr(0, cut) + edge_rels.substr(cut + 6);
                        source.resize(source.size() - std::string_view(".rels").size());
                        renames.push_back({std::move(source), edge_id, new_id});
                    }
                }
                log::info(kPreservationLogTarget,
                          "BUG-249: part preservada estava órfã — religando com a aresta do pacote original",
                          {{"part", candidate}, {"rels", edge_rels}, {"id", new_id}});
                reserved.push_back(new_id);
                insertions.emplace_back(edge_rels, "<Relationship Id=\"" + new_id + "\" Type=\"" + *type +
                                                       "\" Target=\"" + xml_attr_value(*edge, "Target").value_or("") +
                                                       "\"/>");
            }
        }
        if (!opened_content_types) continue;
        const std::string& types = *opened_content_types;
        if (const std::size_t at = types.find("PartName=\"/" + candidate + "\""); at != std::string::npos) {
            const std::size_t lt = types.rfind('<', at);
            const std::size_t gt = lt == std::string::npos ? std::string::npos : types.find('>', lt);
            if (gt != std::string::npos) {
                if (auto type = xml_attr_value(std::string_view(types).substr(lt, gt - lt + 1), "ContentType")) {
                    overrides.emplace_back(candidate, std::move(*type));
                    continue;
                }
            }
        }
        const std::string_view segment = std::string_view(candidate).substr(candidate.rfind('/') + 1);
        const std::size_t dot = segment.rfind('.');
        if (dot == std::string_view::npos || dot + 1 == segment.size()) {
            log::warn(kPreservationLogTarget,
                      "BUG-204: part preservada sem extensão e sem `<Override>` no original; nada a copiar — ela sai do "
                      "save sem content type",
                      {{"part", candidate}});
            continue;
        }
        const std::string extension = text::ascii_lower(segment.substr(dot + 1));
        std::optional<std::string> declared;
        for (std::size_t at = types.find("<Default "); at != std::string::npos && !declared;) {
            const std::size_t next = types.find("<Default ", at + 1);
            const std::string_view piece = std::string_view(types).substr(at + 9, next == std::string::npos ? std::string::npos : next - at - 9);
            if (const auto attrs = match_default_extension(piece, extension)) declared = xml_attr_value(*attrs, "ContentType");
            at = next;
        }
        if (!declared) {
            log::warn(kPreservationLogTarget, "BUG-204: o pacote ORIGINAL também não tipava esta extensão; nada a copiar",
                      {{"part", candidate}, {"ext", extension}});
        } else if (std::none_of(defaults.begin(), defaults.end(), [&](const auto& d) { return d.first == extension; })) {
            defaults.emplace_back(extension, std::move(*declared));
        }
    }

    bool changed = false;
    for (auto& [name, bytes] : entries) {
        const bool rename_target =
            std::any_of(renames.begin(), renames.end(), [&](const Rename& r) { return r.source == name; });
        const bool insertion_target =
            std::any_of(insertions.begin(), insertions.end(), [&](const auto& i) { return i.first == name; });
        if (!rename_target && !insertion_target && name != "[Content_Types].xml") continue;
        const std::string decoded = text::to_utf8_lossy(bytes);
        std::string text = decoded;
        if (rename_target) {
            for (const Rename& rename : renames) {
                if (rename.source != name) continue;
                for (std::string_view attribute : kCitationAttributes) {
                    const std::string prefix = "r:" + std::string(attribute) + "=\"";
                    replace_all(text, prefix + rename.old_id + "\"", prefix + rename.new_id + "\"");
                }
            }
        } else if (name == "[Content_Types].xml") {
            for (const auto& [part, type] : overrides) text = ensure_content_type_override(text, "/" + part, type);
            for (const auto& [extension, type] : defaults) text = ensure_content_type_default(text, extension, type);
        } else {
            for (const auto& [rels, element] : insertions) {
                if (rels != name) continue;
                if (auto inserted = insert_relationship_xml(text, element)) {
                    text = std::move(*inserted);
                } else {
                    log::warn(kPreservationLogTarget,
                              "BUG-249: `.rels` sem raiz `<Relationships>` reconhecível; religação pulada",
                              {{"rels", name}});
                }
            }
        }
        if (text != decoded) {
            bytes = std::move(text);
            changed = true;
        }
    }
    return changed;
}

Result<std::string, std::string> merge_preserved(std::string_view package, const caches::PreservedEntries& preserved) {
    auto merged = patch_package(package, [&](EntryList& list) -> Result<bool, zip::ZipError> {
        std::set<std::string, std::less<>> produced;
        for (std::size_t i = 0; i < list.size(); ++i) produced.insert(text::ascii_lower(list.name(i)));
        bool changed = false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string name = list.name(i);
            const bool wins = std::any_of(kPreservedWins.begin(), kPreservedWins.end(),
                                          [&](std::string_view w) { return text::equals_ignoring_ascii_case(w, name); });
            const std::string* kept = find_entry_ignore_case(preserved, name);
            if (kept == nullptr) continue;
            if (wins) {
                list.replace(i, *kept);
                changed = true;
            } else if (name.ends_with(".rels") && is_header_footer_part(text::ascii_lower(name))) {
                auto own = list.content(i);
                if (!own) return std::unexpected(own.error());
                if (text::to_utf8_lossy(**own).find("<Relationship ") != std::string::npos) continue;
                log::info(kPreservationLogTarget,
                          "W12-2: `.rels` do part regenerado veio VAZIO — mantendo o original preservado (o `r:id` do "
                          "logo do timbrado)",
                          {{"entry", name}});
                list.replace(i, *kept);
                changed = true;
            }
        }
        // The map's order is by name, which keeps the added entries in a stable order. A digital
        // signature covers the parts as they were signed; a save always rewrites some of them,
        // so a signature put back would only make the file look tampered with.
        bool signature_dropped = false;
        for (const auto& [name, bytes] : preserved) {
            if (is_package_level(name) || produced.contains(text::ascii_lower(name))) continue;
            if (text::ascii_lower(name).starts_with("_xmlsignatures/")) {
                signature_dropped = true;
                continue;
            }
            list.append(name, bytes);
            changed = true;
        }
        if (signature_dropped) {
            record_fidelity_warning("assinatura_digital_removida",
                                    "O documento tinha uma assinatura digital; ela foi removida porque o conteúdo salvo "
                                    "não é mais o conteúdo assinado.");
        }
        return changed;
    });
    if (!merged) return std::unexpected(zip_message(merged.error()));

    std::vector<std::string> package_level(kPackageLevel.begin(), kPackageLevel.end());
    const NamedTexts opened_rels = preserved_rels_texts(package_level, preserved);
    std::optional<std::string> opened_types;
    if (const auto it = preserved.find("[Content_Types].xml"); it != preserved.end()) {
        opened_types = text::to_utf8_lossy(it->second);
    }
    if (opened_rels.empty() && !opened_types) return std::move(*merged);

    auto relinked = patch_package(*merged, [&](EntryList& list) -> Result<bool, zip::ZipError> {
        NamedTexts entries;
        entries.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Only relationship parts, the content types and parts a rename may touch are read;
            // the rest stand in by name so pictures and objects are never inflated.
            const std::string& name = list.name(i);
            std::string bytes;
            if (name.ends_with(".rels") || name == "[Content_Types].xml" || name.ends_with(".xml")) {
                auto content = list.content(i);
                if (!content) return std::unexpected(content.error());
                bytes = **content;
            }
            entries.emplace_back(name, std::move(bytes));
        }
        const NamedTexts before = entries;
        if (!relink_preserved_parts(entries, preserved, opened_rels, opened_types)) return false;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].second != before[i].second) list.replace(i, std::move(entries[i].second));
        }
        return true;
    });
    if (!relinked) return std::unexpected(zip_message(relinked.error()));
    return std::move(*relinked);
}

namespace {

struct Definition {
    std::string id;
    std::string_view text;
};

std::vector<Definition> collect_id_elements(std::string_view text, std::string_view opening, std::string_view closing,
                                            std::string_view id_attribute) {
    std::vector<Definition> out;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(opening, from);
        if (at == std::string_view::npos) break;
        const std::size_t after = at + opening.size();
        if (after >= text.size()) break;
        if (text[after] != ' ' && text[after] != '/' && text[after] != '>') {
            from = after;
            continue;
        }
        const std::size_t tag_end = text.find('>', at);
        if (tag_end == std::string_view::npos) break;
        if (text[tag_end - 1] == '/') {
            from = tag_end + 1;
            continue;
        }
        const std::size_t close = text.find(closing, tag_end);
        if (close == std::string_view::npos) break;
        const std::string_view tag = text.substr(at, tag_end - at + 1);
        std::string id;
        const std::string needle = std::string(id_attribute) + "=\"";
        if (const std::size_t a = tag.find(needle); a != std::string_view::npos) {
            const std::size_t start = a + needle.size();
            if (const std::size_t q = tag.find('"', start); q != std::string_view::npos) id = tag.substr(start, q - start);
        }
        const std::size_t end = close + closing.size();
        out.push_back({std::move(id), text.substr(at, end - at)});
        from = end;
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> parse_start_tag_attributes(std::string_view tag) {
    while (tag.starts_with('<')) tag.remove_prefix(1);
    while (tag.ends_with('>')) tag.remove_suffix(1);
    if (tag.ends_with('/')) tag.remove_suffix(1);
    const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const auto name_end = std::find_if(tag.begin(), tag.end(), is_space);
    std::vector<std::pair<std::string, std::string>> out;
    std::string_view rest = tag.substr(static_cast<std::size_t>(name_end - tag.begin()));
    while (true) {
        const std::size_t eq = rest.find('=');
        if (eq == std::string_view::npos || eq + 1 >= rest.size()) break;
        std::string_view name = rest.substr(0, eq);
        while (!name.empty() && is_space(name.front())) name.remove_prefix(1);
        while (!name.empty() && is_space(name.back())) name.remove_suffix(1);
        const char quote = rest[eq + 1];
        if (quote != '"' && quote != '\'') break;
        const std::size_t close = rest.find(quote, eq + 2);
        if (close == std::string_view::npos) break;
        if (!name.empty() && std::none_of(name.begin(), name.end(), is_space)) {
            out.emplace_back(std::string(name), std::string(rest.substr(eq + 2, close - eq - 2)));
        }
        rest.remove_prefix(close + 1);
    }
    return out;
}

std::string merge_definitions_by_id(const std::vector<Definition>& opened, const std::vector<Definition>& current) {
    std::set<std::string, std::less<>> written;
    std::string out;
    for (const Definition& d : opened) {
        if (written.insert(d.id).second) out += d.text;
    }
    for (const Definition& d : current) {
        const bool shadowed = std::any_of(opened.begin(), opened.end(), [&](const Definition& o) { return o.id == d.id; });
        if (!shadowed && written.insert(d.id).second) out += d.text;
    }
    return out;
}

std::optional<std::string_view> num_id_mac_at_cleanup_element(std::string_view text) {
    constexpr std::string_view kOpen = "<w:numIdMacAtCleanup";
    const std::size_t at = text.find(kOpen);
    if (at == std::string_view::npos || at + kOpen.size() >= text.size()) return std::nullopt;
    const char next = text[at + kOpen.size()];
    if (next != ' ' && next != '/' && next != '>') return std::nullopt;
    const std::size_t end = text.find('>', at);
    if (end == std::string_view::npos || text[end - 1] != '/') return std::nullopt;
    return text.substr(at, end - at + 1);
}

std::string token_union(std::string_view a, std::string_view b) {
    std::vector<std::string> tokens;
    for (std::string_view side : {a, b}) {
        std::size_t i = 0;
        while (i < side.size()) {
            while (i < side.size() && (side[i] == ' ' || side[i] == '\t' || side[i] == '\n' || side[i] == '\r')) ++i;
            std::size_t j = i;
            while (j < side.size() && side[j] != ' ' && side[j] != '\t' && side[j] != '\n' && side[j] != '\r') ++j;
            if (j > i) {
                std::string token(side.substr(i, j - i));
                if (std::find(tokens.begin(), tokens.end(), token) == tokens.end()) tokens.push_back(std::move(token));
            }
            i = j;
        }
    }
    std::string out;
    for (const std::string& token : tokens) out += (out.empty() ? "" : " ") + token;
    return out;
}

struct NumberingKind {
    std::string_view opening, closing, id;
};
constexpr std::array<NumberingKind, 3> kNumberingKinds = {{
    {"<w:numPicBullet", "</w:numPicBullet>", "w:numPicBulletId"},
    {"<w:abstractNum", "</w:abstractNum>", "w:abstractNumId"},
    {"<w:num", "</w:num>", "w:numId"},
}};

}  // namespace

std::string merge_numbering_xml(std::string_view current, std::string_view opened) {
    constexpr std::string_view kRoot = "<w:numbering";
    const std::size_t at = current.find(kRoot);
    const std::size_t gt = at == std::string_view::npos ? at : current.find('>', at);
    if (gt == std::string_view::npos) return std::string(current);
    std::string root(current.substr(at, gt - at + 1));
    const std::size_t opened_at = opened.find(kRoot);
    const std::size_t opened_gt = opened_at == std::string_view::npos ? opened_at : opened.find('>', opened_at);
    if (opened_gt != std::string_view::npos) {
        auto attributes = parse_start_tag_attributes(root);
        for (auto& [name, value] : parse_start_tag_attributes(opened.substr(opened_at, opened_gt - opened_at + 1))) {
            const auto same = std::find_if(attributes.begin(), attributes.end(), [&](const auto& a) { return a.first == name; });
            if (same == attributes.end()) {
                attributes.emplace_back(std::move(name), std::move(value));
            } else if (name == "mc:Ignorable") {
                same->second = token_union(same->second, value);
            }
        }
        root = std::string(kRoot);
        for (const auto& [name, value] : attributes) {
            const char quote = value.find('"') == std::string::npos ? '"' : '\'';
            root += ' ' + name + '=' + quote + value + quote;
        }
        root += '>';
    }
    std::array<std::vector<Definition>, 3> opened_lists, current_lists;
    bool any_opened = false;
    for (std::size_t k = 0; k < kNumberingKinds.size(); ++k) {
        const auto& kind = kNumberingKinds[k];
        opened_lists[k] = collect_id_elements(opened, kind.opening, kind.closing, kind.id);
        current_lists[k] = collect_id_elements(current, kind.opening, kind.closing, kind.id);
        any_opened = any_opened || !opened_lists[k].empty();
    }
    if (!any_opened) return std::string(current);
    std::string out(current.substr(0, at));
    out += root;
    for (std::size_t k = 0; k < kNumberingKinds.size(); ++k) out += merge_definitions_by_id(opened_lists[k], current_lists[k]);
    auto cleanup = num_id_mac_at_cleanup_element(opened);
    if (!cleanup) cleanup = num_id_mac_at_cleanup_element(current);
    if (cleanup) out += *cleanup;
    out += "</w:numbering>";
    return out;
}

Result<std::string, std::string> merge_numbering(std::string_view package, std::string_view opened_numbering) {
    std::string failure;
    auto merged = patch_package(package, [&](EntryList& list) -> Result<bool, zip::ZipError> {
        const auto index = list.find("word/numbering.xml");
        if (!index) return false;
        auto content = list.content(*index);
        if (!content) return std::unexpected(content.error());
        if (!text::is_valid_utf8(**content)) {
            failure = "word/numbering.xml não é UTF-8 válido";
            return false;
        }
        std::string text = merge_numbering_xml(**content, opened_numbering);
        list.replace(*index, std::move(text));
        return true;
    });
    if (!merged) return std::unexpected(zip_message(merged.error()));
    if (!failure.empty()) return std::unexpected(failure);
    return std::move(*merged);
}

Result<std::string, std::string> reinject_preserved_settings(std::string_view package, std::string_view settings) {
    auto out = patch_package(package, [&](EntryList& list) -> Result<bool, zip::ZipError> {
        const auto index = list.find("word/settings.xml");
        if (!index) return false;
        list.replace(*index, std::string(settings));
        return true;
    });
    if (!out) return std::unexpected(zip_message(out.error()));
    return std::move(*out);
}

std::string zip_writer_failure(const zip::ZipError& error) { return "falha de zip writer: " + error.message(); }

std::string strip_leading_word(std::string_view name) {
    while (name.starts_with("word/")) name.remove_prefix(5);
    return std::string(name);
}

std::string edit_elements(std::string_view text, std::string_view start,
                          const std::function<std::optional<std::string>(std::string_view element)>& edit) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t at = text.find(start); at != std::string_view::npos; at = text.find(start, pos)) {
        out.append(text.substr(pos, at - pos));
        const std::size_t close = text.find('>', at);
        if (close == std::string_view::npos) {
            pos = at;
            break;
        }
        if (auto kept = edit(text.substr(at, close - at + 1))) out.append(*kept);
        pos = close + 1;
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace ondrel::docs::preservation

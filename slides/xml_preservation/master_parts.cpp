#include "slides/xml_preservation/master_parts.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <deque>
#include <functional>
#include <set>
#include <span>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/zip/entry_path.hpp"
#include "core/zip/package.hpp"
#include "core/zip/writer.hpp"
#include "ooxml/relationships.hpp"
#include "slides/reader/package_entries.hpp"
#include "slides/writer/package_parts.hpp"
#include "slides/writer/pptx_writer.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view presentation_part = "ppt/presentation.xml";
constexpr std::string_view presentation_rels = "ppt/_rels/presentation.xml.rels";
constexpr std::string_view types_part = "[Content_Types].xml";
constexpr std::string_view office_rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

constexpr std::array<std::string_view, 4> master_set_folders = {"ppt/slideMasters/", "ppt/slideLayouts/",
                                                                "ppt/notesMasters/", "ppt/theme/"};
// Parts a layout or master may point to that belong to the presentation, not to its master set.
constexpr std::array<std::string_view, 4> foreign_folders = {"ppt/slides/", "ppt/notesSlides/", "ppt/handoutMasters/",
                                                             "ppt/presentation.xml"};

bool starts_with_any(std::string_view name, std::span<const std::string_view> prefixes) {
    return std::ranges::any_of(prefixes, [name](std::string_view p) { return name.starts_with(p); });
}

bool is_xml_part(std::string_view name) {
    return name.ends_with(".xml") && name.find("/_rels/") == std::string_view::npos;
}

bool in_folder(std::string_view name, std::string_view folder) {
    return name.starts_with(folder) && is_xml_part(name) && name.find('/', folder.size()) == std::string_view::npos;
}

std::string lower_extension(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = last.rfind('.');
    return dot == std::string_view::npos ? std::string() : text::ascii_lower(last.substr(dot + 1));
}

PreservationError read_error(std::string text) {
    return PreservationError{PreservationError::Kind::ReadEntries, std::move(text)};
}

// Each `<Relationship ...>` tag of a relationships text: (offset, length).
std::vector<std::pair<std::size_t, std::size_t>> relationship_tags(std::string_view rels) {
    std::vector<std::pair<std::size_t, std::size_t>> tags;
    constexpr std::string_view open = "<Relationship";
    std::size_t at = 0;
    while ((at = rels.find(open, at)) != std::string_view::npos) {
        const std::size_t end = rels.find('>', at);
        if (end == std::string_view::npos) break;
        const char next = rels[at + open.size()];
        if (next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '/') {
            tags.emplace_back(at, end + 1 - at);
        }
        at = end;
    }
    return tags;
}

// The relationships text with every internal target that resolves to a renamed part pointing at
// its new name.
std::string rewrite_targets(std::string_view rels, std::string_view source_part,
                            const std::function<bool(const std::string&)>& renamed) {
    std::string out;
    std::size_t copied = 0;
    for (const auto& [at, length] : relationship_tags(rels)) {
        const std::string_view tag = rels.substr(at, length);
        const auto mode = tag_attribute(tag, "TargetMode");
        if (mode && text::equals_ignoring_ascii_case(*mode, "External")) continue;
        const auto target = tag_attribute(tag, "Target");
        if (!target || !renamed(ooxml::resolve_rel_target(source_part, *target))) continue;
        const std::size_t value_at = at + static_cast<std::size_t>(target->data() - tag.data());
        out.append(rels.substr(copied, value_at - copied));
        out += template_part_name(*target);
        copied = value_at + target->size();
    }
    out.append(rels.substr(copied));
    return out;
}

std::vector<std::string> attribute_values(std::string_view xml, std::string_view element, std::string_view attribute) {
    std::vector<std::string> values;
    const std::string open = "<" + std::string(element);
    std::size_t at = 0;
    while ((at = xml.find(open, at)) != std::string_view::npos) {
        const std::size_t end = xml.find('>', at);
        if (end == std::string_view::npos) break;
        const std::string_view tag = xml.substr(at, end - at);
        at = end;
        const char next = tag.size() > open.size() ? tag[open.size()] : '>';
        if (next != ' ' && next != '\t' && next != '\n' && next != '\r' && next != '/') continue;
        if (const auto value = tag_attribute(tag, attribute)) values.emplace_back(*value);
    }
    return values;
}

std::uint64_t largest_number(const std::vector<std::string>& values) {
    std::uint64_t largest = 0;
    for (const std::string& value : values) {
        std::uint64_t n = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (error == std::errc() && end == value.data() + value.size()) largest = std::max(largest, n);
    }
    return largest;
}

bool insert_before(std::string& text, std::string_view marker, std::string_view insertion) {
    const std::size_t at = text.find(marker);
    if (at == std::string::npos) return false;
    text.insert(at, insertion);
    return true;
}

// After the start tag of the root element `root` (any attributes).
bool insert_after_start_tag(std::string& text, std::string_view root, std::string_view insertion) {
    const std::size_t at = text.find(root);
    if (at == std::string::npos) return false;
    const std::size_t end = text.find('>', at);
    if (end == std::string::npos) return false;
    text.insert(end + 1, insertion);
    return true;
}

struct MasterLinks {
    std::string presentation;
    std::string rels;
    bool changed = false;
};

// The masters a presentation lists at most one of, in the order their lists follow
// p:sldMasterIdLst.
struct SingleMaster {
    std::string_view folder;
    std::string_view kind;  // relationship type and element name stem
    std::vector<std::string> listed;
};

// Gives every slide master, notes master and handout master of the entry list that the
// presentation part does not list a relationship and an id list entry.
void link_orphan_masters(MasterLinks& links, const zip::Archive& archive, std::string_view origin_rels_text) {
    const ooxml::Relationships current = ooxml::parse_relationships(presentation_part, links.rels);
    const ooxml::Relationships origin = ooxml::parse_relationships(presentation_part, origin_rels_text);
    std::set<std::string> listed;
    for (auto& id : attribute_values(links.presentation, "p:sldMasterId", "r:id")) listed.insert(std::move(id));
    std::array<SingleMaster, 2> singles = {
        SingleMaster{"ppt/notesMasters/", "notesMaster", attribute_values(links.presentation, "p:notesMasterId", "r:id")},
        SingleMaster{"ppt/handoutMasters/", "handoutMaster",
                     attribute_values(links.presentation, "p:handoutMasterId", "r:id")}};
    for (const SingleMaster& single : singles) listed.insert(single.listed.begin(), single.listed.end());
    std::set<std::string> taken;
    for (const ooxml::Relationship& rel : current.entries) taken.insert(rel.id);

    std::uint64_t next_master_id = largest_number(attribute_values(links.presentation, "p:sldMasterId", "id"));
    for (const zip::Entry& entry : archive.entries()) {
        if (in_folder(entry.name, "ppt/slideMasters/")) {
            auto text = read_package_entry_opt(archive, entry.name);
            if (text) next_master_id = std::max(next_master_id, largest_number(attribute_values(*text, "p:sldLayoutId", "id")));
        }
    }
    next_master_id = std::max<std::uint64_t>(next_master_id + 1, 2147483648u);

    for (const zip::Entry& entry : archive.entries()) {
        const bool slide_master = in_folder(entry.name, "ppt/slideMasters/");
        SingleMaster* single = nullptr;
        for (SingleMaster& candidate : singles) {
            if (in_folder(entry.name, candidate.folder)) single = &candidate;
        }
        if (!slide_master && !single) continue;
        const auto resolves = [&](const ooxml::Relationship& rel) {
            return !rel.external && ooxml::resolve_rel_target(presentation_part, rel.target) == entry.name;
        };
        const auto linked = std::ranges::find_if(current.entries, resolves);
        if (linked != current.entries.end() && listed.contains(linked->id)) continue;
        if (single && !single->listed.empty()) continue;

        std::string id;
        if (linked != current.entries.end()) {
            id = linked->id;
        } else {
            const auto from_origin = std::ranges::find_if(origin.entries, resolves);
            const std::string kind = slide_master ? "slideMaster" : std::string(single->kind);
            const std::string type = from_origin != origin.entries.end() ? from_origin->rel_type
                                                                        : std::string(office_rel) + kind;
            const std::string target = from_origin != origin.entries.end()
                                           ? from_origin->target
                                           : entry.name.substr(std::string_view("ppt/").size());
            id = from_origin != origin.entries.end() ? from_origin->id : std::string();
            if (id.empty() || taken.contains(id)) {
                for (std::size_t n = 1;; ++n) {
                    id = "rIdOndrelMaster" + std::to_string(n);
                    if (!taken.contains(id)) break;
                }
            }
            auto relinked = ooxml::insert_relationship_xml(
                links.rels, "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>");
            if (!relinked) continue;
            links.rels = std::move(*relinked);
            taken.insert(id);
        }
        bool listed_now = false;
        if (slide_master) {
            const std::string element =
                "<p:sldMasterId id=\"" + std::to_string(next_master_id) + "\" r:id=\"" + id + "\"/>";
            listed_now = insert_before(links.presentation, "</p:sldMasterIdLst>", element) ||
                         insert_after_start_tag(links.presentation, "<p:presentation",
                                                "<p:sldMasterIdLst>" + element + "</p:sldMasterIdLst>");
            if (listed_now) ++next_master_id;
        } else {
            // Right after the slide masters' list, or after the notes master's for a handout master.
            const std::string kind(single->kind);
            const std::string list = "<p:" + kind + "IdLst><p:" + kind + "Id r:id=\"" + id + "\"/></p:" + kind + "IdLst>";
            std::string_view after_list = "</p:sldMasterIdLst>";
            if (single == &singles[1] && links.presentation.find("</p:notesMasterIdLst>") != std::string::npos) {
                after_list = "</p:notesMasterIdLst>";
            }
            const std::size_t after = links.presentation.find(after_list);
            if (after != std::string::npos) {
                links.presentation.insert(after + after_list.size(), list);
                listed_now = true;
                single->listed.push_back(id);
            }
        }
        if (!listed_now) continue;
        listed.insert(id);
        links.changed = true;
        log::info(preservation_log_target,
                  "BUG-083: part de template estava órfã na presentation — religando com a aresta do original",
                  {{"part", entry.name}, {"id", id}});
    }
}

// Removes the relationships whose id is in `ids` and the empty-element tags naming them.
std::string without_tags(std::string_view text, std::string_view element, std::string_view attribute,
                         const std::set<std::string>& ids) {
    std::string out;
    std::size_t copied = 0;
    const std::string open = "<" + std::string(element);
    std::size_t at = 0;
    while ((at = text.find(open, at)) != std::string_view::npos) {
        const std::size_t end = text.find('>', at);
        if (end == std::string_view::npos) break;
        const std::string_view tag = text.substr(at, end + 1 - at);
        const char next = tag[open.size()];
        const auto value = tag_attribute(tag, attribute);
        if ((next == ' ' || next == '/') && tag.ends_with("/>") && value && ids.contains(std::string(*value))) {
            out.append(text.substr(copied, at - copied));
            copied = end + 1;
        }
        at = end;
    }
    out.append(text.substr(copied));
    return out;
}

Result<std::string, PreservationError> finish(zip::Writer& out) {
    auto finished = out.finish();
    if (!finished) return std::unexpected(PreservationError{PreservationError::Kind::ZipWriter, finished.error().message()});
    return std::move(*finished);
}

}  // namespace

bool is_master_set_part(std::string_view name) {
    return is_xml_part(name) && starts_with_any(name, master_set_folders);
}

Result<MasterOverride, PreservationError> collect_master_parts(std::string_view package) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return std::unexpected(read_error(archive.error().message()));
    MasterOverride carried;
    std::set<std::string> seen;
    std::deque<std::string> pending;
    for (const zip::Entry& entry : archive->entries()) {
        if (is_master_set_part(entry.name) && zip::is_safe_entry_name(entry.name) && seen.insert(entry.name).second) {
            pending.push_back(entry.name);
        }
    }
    const auto renamed = [](const std::string& name) { return !is_master_set_part(name); };
    std::set<std::string> extensions;
    while (!pending.empty()) {
        const std::string part = std::move(pending.front());
        pending.pop_front();
        auto bytes = read_package_entry(*archive, part);
        if (!bytes) return std::unexpected(read_error(bytes.error().message()));
        const std::string name = renamed(part) ? template_part_name(part) : part;
        carried.parts[name] = std::move(*bytes);
        if (renamed(part)) {
            const std::string ext = lower_extension(part);
            if (!ext.empty() && ext != "xml" && ext != "rels" && extensions.insert(ext).second) {
                carried.extensions.push_back(ext);
            }
        }
        const std::string rels_name = ooxml::rels_part_for(part);
        if (!archive->find(rels_name)) continue;
        auto rels = read_package_entry(*archive, rels_name);
        if (!rels) return std::unexpected(read_error(rels.error().message()));
        // Targets outside the master set are carried only when they exist; the others keep their
        // text and point to what the written package holds.
        std::set<std::string> carried_targets;
        for (const ooxml::Relationship& rel : ooxml::parse_relationships(part, *rels).entries) {
            if (rel.external) continue;
            const std::string target = ooxml::resolve_rel_target(part, rel.target);
            if (is_master_set_part(target) || starts_with_any(target, foreign_folders)) continue;
            if (!archive->find(target) || !zip::is_safe_entry_name(target)) continue;
            carried_targets.insert(target);
            if (seen.insert(target).second) pending.push_back(target);
        }
        carried.parts[ooxml::rels_part_for(name)] =
            rewrite_targets(*rels, part, [&](const std::string& target) { return carried_targets.contains(target); });
    }
    return carried;
}

std::set<std::string> template_chart_parts(const std::map<std::string, std::string>& parts) {
    constexpr std::string_view charts = "ppt/charts/";
    const std::string prefix = std::string(charts) + std::string(template_part_prefix);
    std::set<std::string> out;
    for (const auto& [name, bytes] : parts) {
        if (!name.starts_with(prefix)) continue;
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        if (rest.find('/') != std::string_view::npos) continue;
        out.insert(name);
        out.insert(std::string(charts) + std::string(rest));
    }
    return out;
}

std::vector<ContentTypePair> override_content_types(std::string_view origin, const MasterOverride& carried) {
    const auto types = read_entry_from_bytes(origin, types_part);
    if (!types) return {};
    std::set<std::string, std::less<>> wanted;
    for (const auto& [name, bytes] : carried.parts) wanted.insert(name);
    std::vector<ContentTypePair> pairs;
    for (auto& [part, type] : override_entries_for_parts(*types, wanted, {})) {
        std::string_view bare = part;
        while (bare.starts_with('/')) bare.remove_prefix(1);
        pairs.emplace_back(std::string(bare), std::move(type));
    }
    return pairs;
}

Result<std::optional<std::string>, PreservationError> relink_template_masters(std::string_view package,
                                                                               std::string_view origin_rels,
                                                                               const time::Clock& clock) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return std::unexpected(read_error(archive.error().message()));
    auto presentation = read_package_entry_opt(*archive, presentation_part);
    auto rels = read_package_entry_opt(*archive, presentation_rels);
    if (!presentation || !rels) return std::optional<std::string>();
    MasterLinks links{std::move(*presentation), std::move(*rels), false};
    link_orphan_masters(links, *archive, origin_rels);
    if (!links.changed) return std::optional<std::string>();
    auto relinked = apply_part_overrides(
        package, {{std::string(presentation_part), links.presentation}, {std::string(presentation_rels), links.rels}},
        clock);
    if (!relinked) return std::unexpected(std::move(relinked.error()));
    return std::optional<std::string>(std::move(*relinked));
}

Result<std::string, PreservationError> merge_masters_and_layouts(
    std::string_view base, const TemplatePackage& template_package,
    const std::vector<std::pair<std::string, std::string>>& media, const time::Clock& clock) {
    auto archive = zip::Archive::open_view(base);
    if (!archive) return std::unexpected(read_error(archive.error().message()));

    std::map<std::string, std::string> added;
    for (const auto& [name, text] : template_package.parts) {
        if (is_safe_template_name(name, false)) added[name] = text;
    }
    for (const auto& [name, bytes] : media) {
        if (is_safe_template_name(name, true)) added[name] = bytes;
    }

    // The base's masters and layouts go, with the themes its masters use.
    std::set<std::string> removed;
    for (const zip::Entry& entry : archive->entries()) {
        const std::string_view name = entry.name;
        if (!name.starts_with("ppt/slideMasters/") && !name.starts_with("ppt/slideLayouts/")) continue;
        removed.insert(entry.name);
        if (!in_folder(name, "ppt/slideMasters/")) continue;
        const auto rels = read_package_entry_opt(*archive, ooxml::rels_part_for(name));
        if (!rels) continue;
        for (const ooxml::Relationship& rel : ooxml::parse_relationships(name, *rels).entries) {
            const std::string target = ooxml::resolve_rel_target(name, rel.target);
            if (rel.external || !in_folder(target, "ppt/theme/")) continue;
            removed.insert(target);
            removed.insert(ooxml::rels_part_for(target));
        }
    }
    const auto kept = [&](const std::string& name) {
        return added.contains(name) || (!removed.contains(name) && archive->find(name));
    };

    std::map<std::string, std::string> edits;
    auto types = read_package_entry_opt(*archive, types_part);
    if (types) {
        std::set<std::string> gone;
        for (const auto& [part, type] : declared_overrides(*types)) {
            if (!kept(part)) gone.insert("/" + part);
        }
        std::string text = without_tags(*types, "Override", "PartName", gone);
        TemplatePackage declared = template_package;
        declared.media.clear();
        for (const auto& [name, bytes] : media) declared.media[name] = {};
        insert_before(text, "</Types>", template_content_type_entries(declared, text));
        edits[std::string(types_part)] = std::move(text);
    }
    auto presentation = read_package_entry_opt(*archive, presentation_part);
    auto rels = read_package_entry_opt(*archive, presentation_rels);
    if (presentation && rels) {
        std::set<std::string> dropped;
        for (const ooxml::Relationship& rel : ooxml::parse_relationships(presentation_part, *rels).entries) {
            const std::string target = ooxml::resolve_rel_target(presentation_part, rel.target);
            if (!rel.external && rel.rel_type.ends_with("/slideMaster") && !kept(target)) dropped.insert(rel.id);
        }
        MasterLinks links{without_tags(*presentation, "p:sldMasterId", "r:id", dropped),
                          without_tags(*rels, "Relationship", "Id", dropped), false};
        edits[std::string(presentation_part)] = std::move(links.presentation);
        edits[std::string(presentation_rels)] = std::move(links.rels);
    }

    zip::Writer out(clock);
    out.reserve(base.size());
    const auto entries = archive->entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].name;
        if (added.contains(name) || removed.contains(name)) continue;
        const auto edited = edits.find(name);
        auto written = edited == edits.end() ? out.add_raw(*archive, i, name) : out.add(name, edited->second);
        if (!written) return std::unexpected(PreservationError{PreservationError::Kind::ZipWriter, written.error().message()});
    }
    for (const auto& [name, bytes] : added) {
        auto written = out.add(name, bytes);
        if (!written) return std::unexpected(PreservationError{PreservationError::Kind::ZipWriter, written.error().message()});
    }
    auto merged = finish(out);
    if (!merged) return merged;
    // The template's masters are listed in the presentation part now that the base's are gone.
    auto relinked = relink_template_masters(*merged, "", clock);
    if (!relinked) return std::unexpected(std::move(relinked.error()));
    if (*relinked) return std::move(**relinked);
    return merged;
}

}  // namespace ondrel::slides

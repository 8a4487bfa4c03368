#include "slides/xml_preservation/package_edit.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <set>
#include <span>

#include "core/log/log.hpp"

#include "core/zip/entry_path.hpp"
#include "core/zip/package.hpp"
#include "core/zip/writer.hpp"
#include "core/zip/zip_error.hpp"
#include "slides/reader/package_entries.hpp"
#include "slides/xml_preservation/content_types.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view content_types_name = "[Content_Types].xml";

bool type_ends_with_any(std::string_view type, std::span<const std::string_view> suffixes) {
    return std::ranges::any_of(suffixes, [type](std::string_view s) { return type.ends_with(s); });
}

// The package relationship to the presentation, which the writer always makes; the document
// properties and the others come back unless the written package has its own.
constexpr std::array<std::string_view, 1> written_package_types = {"/officeDocument"};
// Presentation relationships the writer never makes.
constexpr std::array<std::string_view, 7> kept_presentation_types = {
    "/presProps", "/viewProps", "/tableStyles", "/commentAuthors", "/handoutMaster", "/customXml", "/font"};
// Relationships the writer keeps from a slide while leaving their target out.
constexpr std::array<std::string_view, 9> kept_target_types = {
    "/oleObject",         "/package",        "/diagramData",
    "/diagramLayout",     "/diagramQuickStyle", "/diagramColors",
    "/diagramDrawing",    "/control",        "/activeXControlBinary"};

ooxml::RelationshipMap relationships_of(const zip::Archive& archive) {
    ooxml::RelationshipMap map;
    for (const zip::Entry& entry : archive.entries()) {
        const auto source = ooxml::rels_source_part(entry.name);
        if (!source) continue;
        auto bytes = zip::read_zip_entry(archive, entry.name);
        if (!bytes) continue;
        map.emplace(*source, ooxml::parse_relationships(*source, *bytes));
    }
    return map;
}

std::optional<std::string> main_part_of(const ooxml::RelationshipMap& map) {
    const auto root = map.find("");
    if (root == map.end()) return std::nullopt;
    for (const ooxml::Relationship& rel : root->second.entries) {
        if (!rel.external && rel.rel_type.ends_with("/officeDocument")) return ooxml::resolve_rel_target("", rel.target);
    }
    return std::nullopt;
}

bool resolves_to(const ooxml::Relationships& rels, std::string_view target) {
    return std::ranges::any_of(rels.entries, [&](const ooxml::Relationship& rel) {
        return !rel.external && ooxml::resolve_rel_target(rels.source_part, rel.target) == target;
    });
}

std::string free_relationship_id(const ooxml::Relationships* rels, const std::set<std::string>& taken,
                                 const std::string& wanted) {
    const auto used = [&](const std::string& id) { return taken.contains(id) || (rels && rels->find(id)); };
    if (!wanted.empty() && !used(wanted)) return wanted;
    for (std::size_t n = 1;; ++n) {
        std::string id = "rIdPreserved" + std::to_string(n);
        if (!used(id)) return id;
    }
}

// The written package being extended: entries it lacks, copied from the opened one.
struct Reinjection {
    const zip::Archive& written;
    const PreservedPptxEntries& preserved;
    std::vector<std::string> copied;  // opened entry names, in the order they are found
    std::set<std::string, std::less<>> copied_set;

    bool has_written(std::string_view name) const { return written.find(name).has_value(); }

    void copy_closure(const std::string& start) {
        std::deque<std::string> pending{start};
        while (!pending.empty()) {
            const std::string part = std::move(pending.front());
            pending.pop_front();
            if (has_written(part) || copied_set.contains(part)) continue;
            if (!preserved.archive.find(part)) continue;
            if (!zip::is_safe_entry_name(part)) {
                log::warn(preservation_log_target, "entry preservada com nome inseguro — ignorada", {{"part", part}});
                continue;
            }
            copied.push_back(part);
            copied_set.insert(part);
            const std::string rels_name = ooxml::rels_part_for(part);
            if (preserved.archive.find(rels_name) && !has_written(rels_name) && !copied_set.contains(rels_name)) {
                copied.push_back(rels_name);
                copied_set.insert(rels_name);
            }
            const auto rels = preserved.relationships.find(part);
            if (rels == preserved.relationships.end()) continue;
            for (const ooxml::Relationship& rel : rels->second.entries) {
                if (!rel.external) pending.push_back(ooxml::resolve_rel_target(part, rel.target));
            }
        }
    }
};

}  // namespace

std::string PreservationError::message() const {
    switch (kind) {
        case Kind::ReadEntries: return "falha ao ler entries originais: " + inner;
        case Kind::MergeIo: return "falha de I/O em zip de merge: " + inner;
        case Kind::ZipWriter: return "falha de zip writer: " + inner;
    }
    return inner;
}

std::optional<std::string> read_entry_from_bytes(std::string_view package, std::string_view name) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return std::nullopt;
    auto bytes = zip::read_zip_entry(*archive, name);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

Result<std::string, PreservationError> apply_part_overrides(std::string_view package,
                                                            const std::map<std::string, std::string>& parts,
                                                            const time::Clock& clock) {
    return rewrite_package_entries(package, parts, std::string_view(), {}, clock);
}

Result<std::string, PreservationError> apply_part_overrides(std::string_view package,
                                                            const std::map<std::string, std::string>& parts,
                                                            std::string_view raw_source, const time::Clock& clock) {
    return rewrite_package_entries(package, parts, raw_source, {}, clock);
}

Result<std::string, PreservationError> rewrite_package_entries(std::string_view package,
                                                               const std::map<std::string, std::string>& parts,
                                                               std::string_view raw_source,
                                                               const std::set<std::string>& removed,
                                                               const time::Clock& clock) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return std::unexpected(PreservationError{PreservationError::Kind::ReadEntries, archive.error().message()});
    std::optional<zip::Archive> source;
    if (!raw_source.empty()) {
        if (auto opened = zip::Archive::open_view(raw_source)) source = std::move(*opened);
    }
    zip::Writer out(clock);
    out.reserve(package.size());
    const auto wrote = [](const Result<void, zip::ZipError>& r) -> std::optional<PreservationError> {
        if (r) return std::nullopt;
        return PreservationError{PreservationError::Kind::ZipWriter, r.error().message()};
    };
    // A part whose bytes the source holds under the same name keeps the source's compressed bytes.
    const auto add_part = [&](const std::string& name, const std::string& bytes) {
        if (source) {
            const auto index = source->find(name);
            if (index && source->entries()[*index].uncompressed_size == bytes.size()) {
                auto held = zip::read_zip_entry(*source, name);
                if (held && *held == bytes) return out.add_raw(*source, *index, name);
            }
        }
        return out.add(name, bytes);
    };
    const auto entries = archive->entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (removed.contains(entries[i].name)) continue;
        const auto replaced = parts.find(entries[i].name);
        auto added = replaced == parts.end() ? out.add_raw(*archive, i, entries[i].name)
                                             : add_part(entries[i].name, replaced->second);
        if (auto error = wrote(added)) return std::unexpected(std::move(*error));
    }
    for (const auto& [name, bytes] : parts) {
        if (archive->find(name)) continue;
        if (auto error = wrote(add_part(name, bytes))) return std::unexpected(std::move(*error));
    }
    auto finished = out.finish();
    if (!finished) return std::unexpected(PreservationError{PreservationError::Kind::ZipWriter, finished.error().message()});
    return std::move(*finished);
}

bool PreservedPptxEntries::empty() const {
    if (!roots.empty()) return false;
    return std::ranges::none_of(relationships, [](const auto& item) {
        return std::ranges::any_of(item.second.entries, [](const ooxml::Relationship& rel) {
            return !rel.external && type_ends_with_any(rel.rel_type, kept_target_types);
        });
    });
}

Result<PreservedPptxEntries, PreservationError> extract_pptx_preserved_entries(std::shared_ptr<const std::string> opened) {
    auto archive = zip::Archive::open(opened);
    if (!archive) return std::unexpected(PreservationError{PreservationError::Kind::ReadEntries, archive.error().message()});
    PreservedPptxEntries preserved{.opened = std::move(opened),
                                   .archive = std::move(*archive),
                                   .relationships = {},
                                   .content_types = {},
                                   .roots = {}};
    preserved.relationships = relationships_of(preserved.archive);
    preserved.content_types = read_package_entry_opt(preserved.archive, content_types_name).value_or("");
    const auto add_roots = [&](const std::string& source, auto keep) {
        const auto rels = preserved.relationships.find(source);
        if (rels == preserved.relationships.end()) return;
        for (const ooxml::Relationship& rel : rels->second.entries) {
            if (!rel.external && keep(rel.rel_type)) preserved.roots.push_back({source, rel});
        }
    };
    add_roots("", [](std::string_view type) { return !type_ends_with_any(type, written_package_types); });
    if (const auto main = main_part_of(preserved.relationships)) {
        add_roots(*main, [](std::string_view type) { return type_ends_with_any(type, kept_presentation_types); });
    }
    return preserved;
}

Result<std::string, PreservationError> reinject_pptx_preserved_entries(std::string_view written,
                                                                       const PreservedPptxEntries& preserved,
                                                                       const time::Clock& clock) {
    auto archive = zip::Archive::open_view(written);
    if (!archive) return std::unexpected(PreservationError{PreservationError::Kind::MergeIo, archive.error().message()});
    const ooxml::RelationshipMap written_rels = relationships_of(*archive);
    Reinjection work{*archive, preserved, {}, {}};
    std::map<std::string, std::string> edits;  // written entries given new text
    std::map<std::string, std::set<std::string>> new_ids;

    for (const PreservedRoot& root : preserved.roots) {
        const std::string target = ooxml::resolve_rel_target(root.source_part, root.relationship.target);
        const std::string rels_name = ooxml::rels_part_for(root.source_part);
        const auto current = written_rels.find(root.source_part);
        if (current != written_rels.end() && resolves_to(current->second, target)) {
            work.copy_closure(target);
            continue;
        }
        if (work.has_written(target) || !work.has_written(rels_name)) continue;
        if (!preserved.archive.find(target) || !zip::is_safe_entry_name(target)) continue;
        auto& taken = new_ids[rels_name];
        const std::string id = free_relationship_id(current == written_rels.end() ? nullptr : &current->second, taken,
                                                    root.relationship.id);
        taken.insert(id);
        if (!edits.contains(rels_name)) {
            auto text = read_package_entry_opt(*archive, rels_name);
            if (!text) continue;
            edits[rels_name] = std::move(*text);
        }
        const std::string element = "<Relationship Id=\"" + id + "\" Type=\"" + root.relationship.rel_type +
                                    "\" Target=\"" + root.relationship.target + "\"/>";
        auto linked = ooxml::insert_relationship_xml(edits[rels_name], element);
        if (!linked) continue;
        edits[rels_name] = std::move(*linked);
        work.copy_closure(target);
    }
    for (const auto& [source, rels] : written_rels) {
        for (const ooxml::Relationship& rel : rels.entries) {
            if (!rel.external) work.copy_closure(ooxml::resolve_rel_target(source, rel.target));
        }
    }
    if (work.copied.empty() && edits.empty()) return std::string(written);

    auto types = read_package_entry_opt(*archive, content_types_name);
    if (types) {
        if (auto merged = declare_copied_parts(*types, preserved.content_types, work.copied)) types = std::move(*merged);
        edits[std::string(content_types_name)] = std::move(*types);
    }

    zip::Writer out(clock);
    out.reserve(written.size() + preserved.opened->size());
    const auto entries = archive->entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto edited = edits.find(entries[i].name);
        auto added = edited == edits.end() ? out.add_raw(*archive, i, entries[i].name)
                                           : out.add(entries[i].name, edited->second);
        if (!added) return std::unexpected(PreservationError{PreservationError::Kind::ZipWriter, added.error().message()});
    }
    for (const std::string& name : work.copied) {
        const auto index = preserved.archive.find(name);
        if (!index) continue;
        auto added = out.add_raw(preserved.archive, *index, name);
        if (!added) {
            const auto kind = added.error().kind == zip::ZipError::Kind::Io ? PreservationError::Kind::MergeIo
                                                                            : PreservationError::Kind::ZipWriter;
            return std::unexpected(PreservationError{kind, added.error().message()});
        }
    }
    auto finished = out.finish();
    if (!finished) return std::unexpected(PreservationError{PreservationError::Kind::ZipWriter, finished.error().message()});
    return std::move(*finished);
}

}  // namespace ondrel::slides

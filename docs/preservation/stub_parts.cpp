// Removal of unused stub parts and uncited header/footer aliases; see stub_parts.hpp.
#include "docs/preservation/stub_parts.hpp"

#include <algorithm>

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "docs/package/rels_text.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/preservation/preserved_entries.hpp"
#include "ooxml/relationships.hpp"

namespace ondrel::docs::preservation {
namespace {

struct StubCandidate {
    std::string_view part;
    std::string_view marker;  // empty: the part is used when a relationship reaches it
};
constexpr StubCandidate kStubCandidates[] = {
    {"word/comments.xml", "<w:comment "},
    {"word/commentsExtended.xml", ":commentEx "},
    {"word/footnotes.xml", "<w:footnote "},
    {"word/numbering.xml", ""},
};


// The text without the elements (from `start` through the first ">") that contain one of
// `declaring`.
std::string remove_declaring_elements(std::string_view text, std::string_view start,
                                      const std::vector<std::string>& declaring, bool& removed) {
    return edit_elements(text, start, [&](std::string_view element) -> std::optional<std::string> {
        const bool declares = std::any_of(declaring.begin(), declaring.end(), [&](const std::string& d) {
            return element.find(d) != std::string_view::npos;
        });
        if (!declares) return std::string(element);
        removed = true;
        return std::nullopt;
    });
}

std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out.append(out.empty() ? "" : ", ").append(item);
    return out;
}

}  // namespace

std::vector<HeaderFooterRelationship> header_footer_relationships(const std::vector<std::string>& element_texts) {
    std::vector<HeaderFooterRelationship> out;
    for (const std::string& element : element_texts) {
        if (xml_attr_value(element, "TargetMode") == "External") continue;
        const auto type = xml_attr_value(element, "Type");
        if (!type || type->size() < 21 ||
            !(type->ends_with("/relationships/header") || type->ends_with("/relationships/footer"))) {
            continue;
        }
        auto id = xml_attr_value(element, "Id");
        const auto target = xml_attr_value(element, "Target");
        if (!id || !target) continue;
        out.push_back({std::move(*id), *type, word_part_path(*target)});
    }
    return out;
}

std::vector<std::string> uncited_aliased_header_footer_ids(const std::vector<HeaderFooterRelationship>& relationships,
                                                           std::string_view document_text) {
    const auto cited = [&](const HeaderFooterRelationship& r) {
        return document_text.find("r:id=\"" + r.id + "\"") != std::string_view::npos;
    };
    std::vector<std::string> out;
    for (const HeaderFooterRelationship& r : relationships) {
        if (cited(r)) continue;
        const bool aliased = std::any_of(relationships.begin(), relationships.end(), [&](const HeaderFooterRelationship& a) {
            return a.id != r.id && a.type == r.type && a.part == r.part && cited(a);
        });
        if (aliased) out.push_back(r.id);
    }
    return out;
}

std::vector<std::string> stub_parts_to_drop(const std::vector<NamedBytes>& entries,
                                            const std::set<std::string>& reachable) {
    std::vector<std::string> out;
    for (const StubCandidate& candidate : kStubCandidates) {
        for (const NamedBytes& entry : entries) {
            if (entry.name != candidate.part) continue;
            const bool stub = candidate.marker.empty()
                                  ? !reachable.contains(entry.name)
                                  : text::to_utf8_lossy(entry.bytes).find(candidate.marker) == std::string::npos;
            if (stub) {
                out.emplace_back(candidate.part);
                break;
            }
        }
    }
    return out;
}

Result<std::string, std::string> drop_unused_stub_parts(std::string_view package) {
    auto patched = patch_package(package, [&](EntryList& list) -> Result<bool, zip::ZipError> {
        bool changed = false;
        const auto document = list.find("word/document.xml");
        const auto doc_rels = list.find("word/_rels/document.xml.rels");
        if (document && doc_rels) {
            auto rels_bytes = list.content(*doc_rels);
            if (!rels_bytes) return std::unexpected(rels_bytes.error());
            const std::string rels_text = text::to_utf8_lossy(**rels_bytes);
            const auto relationships = header_footer_relationships(split_relationship_elements(rels_text));
            // Only two relationships to one part can make an alias; the main part (the largest text
            // of the package) is read only then.
            const bool may_alias = std::any_of(relationships.begin(), relationships.end(), [&](const auto& r) {
                return std::count_if(relationships.begin(), relationships.end(), [&](const auto& o) {
                           return o.type == r.type && o.part == r.part;
                       }) > 1;
            });
            std::vector<std::string> ids;
            if (may_alias) {
                auto document_bytes = list.content(*document);
                if (!document_bytes) return std::unexpected(document_bytes.error());
                ids = uncited_aliased_header_footer_ids(relationships, text::to_utf8_lossy(**document_bytes));
            }
            if (!ids.empty()) {
                std::vector<std::string> declaring;
                for (const std::string& id : ids) declaring.push_back(" Id=\"" + id + "\"");
                bool removed = false;
                // The Id is read as a whole attribute: " Id=" never matches inside another name.
                list.replace(*doc_rels, remove_declaring_elements(rels_text, "<Relationship ", declaring, removed));
                changed = true;
                log::info(kPreservationLogTarget,
                          "BUG-980: relação de cabeçalho/rodapé sem referência e com alias citado para o mesmo part — "
                          "removida",
                          {{"removidas", join(ids)}});
            }
        }

        ooxml::RelationshipMap map;
        std::vector<NamedBytes> candidates;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string& name = list.name(i);
            const bool candidate = std::any_of(std::begin(kStubCandidates), std::end(kStubCandidates),
                                               [&](const StubCandidate& c) { return c.part == name; });
            const auto source = ooxml::rels_source_part(name);
            if (!candidate && !source) continue;
            auto bytes = list.content(i);
            if (!bytes) return std::unexpected(bytes.error());
            if (source) map.insert_or_assign(*source, ooxml::parse_relationships(*source, **bytes));
            if (candidate) candidates.push_back({name, **bytes});
        }
        const auto stubs = stub_parts_to_drop(candidates, ooxml::reachable_parts(map));
        if (stubs.empty()) return changed;

        for (std::size_t i = list.size(); i-- > 0;) {
            if (std::find(stubs.begin(), stubs.end(), list.name(i)) != stubs.end()) list.remove(i);
        }
        std::vector<std::string> overrides;
        std::vector<std::string> targets;
        for (const std::string& stub : stubs) {
            overrides.push_back("PartName=\"/" + stub + "\"");
            targets.push_back("Target=\"" + strip_leading_word(stub) + "\"");
            targets.push_back("Target=\"/" + stub + "\"");
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            const bool types = list.name(i) == "[Content_Types].xml";
            if (!types && list.name(i) != "word/_rels/document.xml.rels") continue;
            auto bytes = list.content(i);
            if (!bytes) return std::unexpected(bytes.error());
            bool removed = false;
            std::string text = types ? remove_declaring_elements(text::to_utf8_lossy(**bytes), "<Override", overrides, removed)
                                     : remove_declaring_elements(text::to_utf8_lossy(**bytes), "<Relationship", targets, removed);
            if (removed) list.replace(i, std::move(text));
        }
        log::info("ondrel_docs::api", "BUG-331: parts stub sem uso removidas do pacote (part + relationship + content-type)",
                  {{"parts", join(stubs)}});
        return true;
    });
    if (!patched) return std::unexpected(zip_writer_failure(patched.error()));
    return std::move(*patched);
}

}  // namespace ondrel::docs::preservation

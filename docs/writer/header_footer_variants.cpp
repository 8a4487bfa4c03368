// First-page and even-page header and footer references and parts; see header_footer_variants.hpp.
#include "docs/writer/header_footer_variants.hpp"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "docs/package/para_ids.hpp"
#include "docs/package/relationship_ids.hpp"
#include "docs/package/rels_text.hpp"
#include "docs/sections/sect_pr_splice.hpp"
#include "docs/sections/sections_reader.hpp"
#include "docs/sections/settings_writer.hpp"

namespace ondrel::docs::writer {
namespace {

constexpr std::string_view kSectionsLogTarget = "ondrel_docs::sections_writer";

constexpr std::string_view kZipFailure = "falha de zip writer/reader: ";
std::string zip_failure(const zip::ZipError& error) { return std::string(kZipFailure) + error.message(); }

std::string_view element_name(bool is_header) { return is_header ? "w:headerReference" : "w:footerReference"; }
std::string_view relationship_type(bool is_header) { return is_header ? kHeaderRelationshipType : kFooterRelationshipType; }
std::string_view content_type(bool is_header) { return is_header ? kHeaderContentType : kFooterContentType; }
std::string_view part_prefix(bool is_header) { return is_header ? "header" : "footer"; }

std::string strip_leading(std::string_view text, std::string_view prefix) {
    while (!prefix.empty() && text.starts_with(prefix)) text.remove_prefix(prefix.size());
    return std::string(text);
}

// The texts a variant stage edits, decoded once and written back at the end.
struct PackageTexts {
    std::size_t document_at = 0;
    std::string document;
    std::optional<std::size_t> rels_at;
    std::string rels;
    std::optional<std::size_t> types_at;
    std::optional<std::string> types;
};

Result<PackageTexts, std::string> read_texts(EntryList& list) {
    PackageTexts texts;
    const auto document = list.find("word/document.xml");
    if (!document) return std::unexpected(std::string(sections::kMissingDocumentText));
    texts.document_at = *document;
    auto bytes = list.content(*document);
    if (!bytes) return std::unexpected(zip_failure(bytes.error()));
    texts.document = text::to_utf8_lossy(**bytes);
    texts.rels_at = list.find("word/_rels/document.xml.rels");
    if (texts.rels_at) {
        auto rels = list.content(*texts.rels_at);
        if (!rels) return std::unexpected(zip_failure(rels.error()));
        texts.rels = text::to_utf8_lossy(**rels);
    } else {
        texts.rels = std::string(kEmptyRelationshipsPart);
    }
    texts.types_at = list.find("[Content_Types].xml");
    if (texts.types_at) {
        auto types = list.content(*texts.types_at);
        if (!types) return std::unexpected(zip_failure(types.error()));
        texts.types = text::to_utf8_lossy(**types);
    }
    return texts;
}

void store_texts(EntryList& list, PackageTexts& texts) {
    list.replace(texts.document_at, std::move(texts.document));
    if (texts.rels_at) {
        list.replace(*texts.rels_at, std::move(texts.rels));
    } else {
        list.append("word/_rels/document.xml.rels", std::move(texts.rels));
    }
    if (texts.types_at && texts.types) list.replace(*texts.types_at, std::move(*texts.types));
}

std::uint32_t next_part_number(const EntryList& list, std::string_view prefix) {
    std::optional<std::uint32_t> largest;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (const auto n = numbered_part_index(prefix, list.name(i)); n && (!largest || *n > *largest)) largest = n;
    }
    return largest ? *largest + 1 : 1;
}

// The relationship whose Target (without a leading "/word/" or "word/") is `target`.
std::optional<std::string> relationship_id_for_target(std::string_view rels, std::string_view target) {
    constexpr std::string_view kOpen = "<Relationship";
    std::size_t pos = 0;
    while (true) {
        const std::size_t at = rels.find(kOpen, pos);
        if (at == std::string_view::npos) return std::nullopt;
        const std::size_t end = rels.find("/>", at);
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view element = rels.substr(at, end - at);
        const auto written = sections::attr_text(element, " Target");
        std::string plain = strip_leading(strip_leading(written.value_or(""), "/word/"), "word/");
        if (plain == target) {
            if (const auto id = sections::attr_text(element, " Id")) return std::string(*id);
        }
        pos = end + 2;
    }
}

const std::vector<Block>& variant_blocks(const Document& document, std::string_view slot, bool is_header) {
    const HeaderFooterVariants& variants = is_header ? document.header_variants : document.footer_variants;
    return slot == "first" ? variants.first : variants.even;
}

void note_extension(std::vector<std::string>& extensions, std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return;
    std::string extension(name.substr(dot + 1));
    if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) {
        extensions.push_back(std::move(extension));
    }
}

// A copy of the part shared with the default, as it was opened, under a new number; its
// relationships and missing media come along so the ids inside it stay valid.
Result<std::string, std::string> separate_shared_part(EntryList& list, PackageTexts& texts,
                                                      const caches::PreservedEntries& preserved,
                                                      const VariantReference& reference) {
    const std::string& opened = preserved.at("word/" + reference.target);
    const std::string name =
        std::string(part_prefix(reference.is_header)) + std::to_string(next_part_number(list, part_prefix(reference.is_header))) + ".xml";
    list.append("word/" + name, opened);
    const auto rels = preserved.find("word/_rels/" + reference.target + ".rels");
    if (rels != preserved.end()) {
        std::vector<std::string> extensions;
        for (const std::string& media : media_targets_of_rels(rels->second)) {
            if (list.find(media)) continue;
            const auto bytes = preserved.find(media);
            if (bytes == preserved.end()) continue;
            note_extension(extensions, media);
            list.append(media, bytes->second);
        }
        list.append("word/_rels/" + name + ".rels", rels->second);
        if (texts.types) texts.types = ensure_image_content_type_defaults(*texts.types, extensions);
    }
    return name;
}

std::string hex8(std::uint32_t value) {
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08X", value);
    return buffer;
}

// Every w14:paraId value replaced by a fresh id counting down from 7FFFFFFF past the ids in use.
std::string fresh_para_ids(std::string_view xml, const std::unordered_set<std::uint32_t>& used) {
    constexpr std::string_view kAttr = "w14:paraId=\"";
    std::string out;
    out.reserve(xml.size());
    std::uint32_t counter = 0x7FFFFFFF;
    std::size_t pos = 0;
    for (std::size_t at = xml.find(kAttr); at != std::string_view::npos; at = xml.find(kAttr, pos)) {
        const std::size_t value_start = at + kAttr.size();
        const std::size_t close = xml.find('"', value_start);
        if (close == std::string_view::npos) break;
        std::uint32_t candidate = counter;
        while (candidate > 1 && used.contains(candidate)) --candidate;
        out.append(xml.substr(pos, value_start - pos)).append(hex8(candidate));
        counter = candidate > 1 ? candidate - 1 : 1;
        pos = close;
    }
    out.append(xml.substr(pos));
    return out;
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

std::string ensure_sect_pr_reference(std::string_view document_xml, bool is_header, std::string_view slot,
                                     std::string_view rid) {
    const auto split = sections::split_last_sect_pr(document_xml);
    if (!split) return std::string(document_xml);
    const std::string tag = "<" + std::string(element_name(is_header));
    if (find_reference_by_type(split->children, tag, slot)) return std::string(document_xml);
    return split->head + tag + " w:type=\"" + std::string(slot) + "\" r:id=\"" + std::string(rid) + "\"/>" +
           split->children + split->tail;
}

Result<std::string, std::string> apply_variant_references(std::string_view package,
                                                          std::vector<VariantReference> references,
                                                          const Document& document,
                                                          const caches::PreservedEntries* preserved) {
    return patch_package_text(package, [&](EntryList& list) -> Result<bool, std::string> {
        auto texts = read_texts(list);
        if (!texts) return std::unexpected(std::move(texts.error()));
        bool changed = false;
        for (VariantReference& reference : references) {
            if (!list.find("word/" + reference.target)) continue;
            std::optional<std::string> rid = relationship_id_for_target(texts->rels, reference.target);
            const auto add_relationship = [&] {
                rid = mint_unique_rid(texts->rels);
                texts->rels = append_relationship(texts->rels, *rid, relationship_type(reference.is_header), reference.target);
                changed = true;
            };
            if (!rid) add_relationship();
            const auto default_rid = sect_pr_header_footer_refs(texts->document, reference.is_header);
            if (default_rid && *default_rid == *rid) {
                const auto& defaults = reference.is_header ? document.headers : document.footers;
                if (variant_blocks(document, reference.slot, reference.is_header) == defaults) {
                    add_relationship();
                } else if (preserved != nullptr && preserved->contains("word/" + reference.target)) {
                    auto name = separate_shared_part(list, *texts, *preserved, reference);
                    reference.target = std::move(*name);
                    add_relationship();
                } else {
                    log::warn(kSectionsLogTarget,
                              "BUG-921: slot first/even compartilha o part do default, difere dele e não há o part "
                              "original para separá-lo — referência não emitida",
                              {{"kind", reference.slot}, {"target", reference.target}});
                    continue;
                }
            }
            if (texts->types) {
                std::string types = ensure_content_type_override(*texts->types, "/word/" + reference.target,
                                                                 content_type(reference.is_header));
                if (types != *texts->types) changed = true;
                texts->types = std::move(types);
            }
            std::string document_text = ensure_sect_pr_reference(texts->document, reference.is_header, reference.slot, *rid);
            if (document_text != texts->document) changed = true;
            texts->document = std::move(document_text);
        }
        if (!changed) return false;
        store_texts(list, *texts);
        return true;
    }, kZipFailure);
}

Result<std::string, std::string> write_header_footer_variant_refs(std::string_view package, const Document& document,
                                                                  const caches::PreservedEntries* preserved,
                                                                  const std::vector<VariantReference>& recorded) {
    std::vector<VariantReference> references;
    if (!document.sections.empty()) {
        const Section& last = document.sections.back();
        for (const bool is_header : {true, false}) {
            for (const SectionHeaderFooter& entry : is_header ? last.headers : last.footers) {
                if (entry.target.empty()) continue;
                // A target written absolute (/word/header2.xml) names the same part as header2.xml.
                std::string target = strip_leading(word_part_path(entry.target), "word/");
                if (entry.kind == HeaderFooterKind::First) references.push_back({"first", is_header, std::move(target)});
                if (entry.kind == HeaderFooterKind::Even) references.push_back({"even", is_header, std::move(target)});
            }
        }
    }
    for (const VariantReference& record : recorded) {
        std::string path = strip_leading(record.target, "word/");
        const auto same = std::find_if(references.begin(), references.end(), [&](const VariantReference& r) {
            return r.is_header == record.is_header && r.slot == record.slot;
        });
        if (same != references.end()) {
            same->target = std::move(path);
        } else {
            references.push_back({record.slot, record.is_header, std::move(path)});
        }
    }
    if (references.empty()) return std::string(package);
    return apply_variant_references(package, std::move(references), document, preserved);
}

std::string free_media_name(const EntryList& list, std::string_view name) {
    const auto dot = name.rfind('.');
    const std::string stem(dot == std::string_view::npos ? name : name.substr(0, dot));
    const std::string extension(dot == std::string_view::npos ? std::string_view("bin") : name.substr(dot + 1));
    for (std::uint32_t n = 1; n != 0; ++n) {
        std::string candidate = stem + "_hf" + std::to_string(n) + "." + extension;
        if (!list.find(candidate)) return candidate;
    }
    std::abort();  // "free_media_name: u32 esgotado (impossível)": a package cannot hold 2^32 entries
}

Result<bool, std::string> build_variant_parts(const std::vector<VariantPartSource>& sources, EntryList& list,
                                              std::vector<WrittenVariantPart>& written) {
    auto texts = read_texts(list);
    if (!texts) return std::unexpected(std::move(texts.error()));
    bool changed = false;
    for (const VariantPartSource& source : sources) {
        const std::string tag = "<" + std::string(element_name(source.is_header));
        const auto current = reference_target(texts->document, texts->rels, tag, source.slot);
        const auto fallback = reference_target(texts->document, texts->rels, tag, "default");
        if (source.equals_default && current && fallback && current->first == fallback->first) continue;

        std::optional<std::string> target;
        if (current && list.find(current->first)) {
            std::size_t users = 0;
            for (std::string_view name : {"<w:headerReference", "<w:footerReference"}) {
                for (std::size_t at = texts->document.find(name); at != std::string::npos;
                     at = texts->document.find(name, at + 1)) {
                    const std::size_t close = texts->document.find('>', at);
                    const std::string_view element = std::string_view(texts->document).substr(
                        at, close == std::string::npos ? std::string::npos : close - at);
                    const auto id = sections::attr_text(element, "r:id");
                    if (id && rel_target_by_id(texts->rels, *id) == current->first) ++users;
                }
            }
            if (users == 1) target = current->first;
        }
        if (!target) {
            const std::string_view prefix = part_prefix(source.is_header);
            target = "word/" + std::string(prefix) + std::to_string(next_part_number(list, prefix)) + ".xml";
            const std::string rid = mint_unique_rid(texts->rels);
            texts->rels = append_relationship(texts->rels, rid, relationship_type(source.is_header),
                                              strip_leading(*target, "word/"));
            const std::string element = std::string(tag) + " w:type=\"" + source.slot + "\" r:id=\"" + rid + "\"/>";
            if (auto split = sections::split_last_sect_pr(texts->document)) {
                if (const auto existing = find_reference_by_type(split->children, tag, source.slot)) {
                    split->children.replace(split->children.find(*existing), existing->size(), element);
                    texts->document = split->head + split->children + split->tail;
                } else {
                    texts->document = ensure_sect_pr_reference(texts->document, source.is_header, source.slot, rid);
                }
            }
        }

        std::unordered_set<std::uint32_t> used;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string& name = list.name(i);
            if (!name.ends_with(".xml") || name == *target) continue;
            if (i == texts->document_at) {
                collect_para_ids(used, texts->document);
                continue;
            }
            auto bytes = list.content(i);
            if (!bytes) return std::unexpected(zip_failure(bytes.error()));
            collect_para_ids(used, **bytes);
        }
        std::string part = fresh_para_ids(source.part_xml, used);
        list.upsert(*target, part);

        WrittenVariantPart record{*target, part, {}, std::nullopt, source.slot, source.is_header};
        if (const auto rels_name = target->starts_with("word/") ? std::optional("word/_rels/" + target->substr(5) + ".rels")
                                                               : std::nullopt) {
            if (!source.part_rels) {
                for (std::size_t i = list.size(); i-- > 0;) {
                    if (list.name(i) == *rels_name) list.remove(i);
                }
            } else {
                std::string rels = text::to_utf8_lossy(*source.part_rels);
                std::vector<std::string> extensions;
                for (const auto& [media_name, bytes] : source.media) {
                    std::string final_name = media_name;
                    if (const auto existing = list.find(media_name)) {
                        auto present = list.content(*existing);
                        if (!present) return std::unexpected(zip_failure(present.error()));
                        if (**present == bytes) {
                            record.media.emplace_back(media_name, bytes);
                            continue;
                        }
                        final_name = free_media_name(list, media_name);
                        const std::string old_target = strip_leading(media_name, "word/");
                        const std::string new_target = strip_leading(final_name, "word/");
                        rels = replace_all(std::move(rels), "Target=\"" + old_target + "\"", "Target=\"" + new_target + "\"");
                        rels = replace_all(std::move(rels), "Target=\"/" + media_name + "\"", "Target=\"/" + final_name + "\"");
                        note_extension(extensions, final_name);
                    }
                    list.append(final_name, bytes);
                    record.media.emplace_back(final_name, bytes);
                }
                if (texts->types) texts->types = ensure_image_content_type_defaults(*texts->types, extensions);
                list.upsert(*rels_name, rels);
                record.part_rels = std::move(rels);
            }
            if (texts->types) {
                texts->types = ensure_content_type_override(*texts->types, "/" + *target, content_type(source.is_header));
            }
        }
        written.push_back(std::move(record));
        changed = true;
    }
    if (changed) store_texts(list, *texts);
    return changed;
}

Result<VariantPartsOutcome, std::string> write_header_footer_variants(std::string_view package,
                                                                      const std::vector<VariantPartSource>& sources) {
    VariantPartsOutcome outcome;
    auto patched = patch_package_text(
        package, [&](EntryList& list) { return build_variant_parts(sources, list, outcome.written); }, kZipFailure);
    if (!patched) return std::unexpected(std::move(patched.error()));
    outcome.package = std::move(*patched);
    return outcome;
}

}  // namespace ondrel::docs::writer

// Header and footer change check, relocation and restore; see header_footer_restore.hpp.
#include "docs/preservation/header_footer_restore.hpp"

#include <algorithm>
#include <vector>

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "docs/package/rels_text.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/preservation/preserved_entries.hpp"

namespace ondrel::docs::preservation {
namespace {

constexpr std::string_view kHeaderType = "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml";
constexpr std::string_view kFooterType = "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml";


const std::string* preserved_entry(const caches::PreservedEntries& preserved, std::string_view name) {
    const auto it = preserved.find(std::string(name));
    return it == preserved.end() ? nullptr : &it->second;
}


// Every relationship whose Target names `writer_part` gets `new_target`, written relative.
std::string repoint_relationships(std::string_view rels, std::string_view writer_part, std::string_view new_target) {
    return edit_elements(rels, "<Relationship ", [&](std::string_view written) -> std::optional<std::string> {
        std::string element(written);
        const auto target = xml_attr_value(" " + element, "Target");
        if (!target || word_part_path(*target) != writer_part) return element;
        const std::string old_attr = "Target=\"" + *target + "\"";
        const std::string new_attr = "Target=\"" + std::string(new_target) + "\"";
        for (std::size_t hit = element.find(old_attr); hit != std::string::npos;
             hit = element.find(old_attr, hit + new_attr.size())) {
            element.replace(hit, old_attr.size(), new_attr);
        }
        return element;
    });
}

bool blocks_equal(const std::vector<Block>& a, const std::vector<Block>& b) { return a == b; }

}  // namespace

std::optional<std::string> word_relationship_part(std::string_view part_name) {
    if (!part_name.starts_with("word/")) return std::nullopt;
    return "word/_rels/" + std::string(part_name.substr(5)) + ".rels";
}

std::pair<bool, bool> header_footer_answer(const caches::HeaderFooterSnapshot& snapshot, const Document& document) {
    const bool header = !document.headers.empty() && blocks_equal(document.headers, snapshot.headers) &&
                        document.header_variants == snapshot.header_variants &&
                        document.watermark == snapshot.watermark &&
                        document.watermark_style == snapshot.watermark_style && snapshot.header_part.has_value();
    const bool footer = !document.footers.empty() && blocks_equal(document.footers, snapshot.footers) &&
                        document.footer_variants == snapshot.footer_variants && snapshot.footer_part.has_value();
    return {header, footer};
}

std::optional<std::pair<bool, bool>> header_footer_unchanged(std::string_view key, const Document& document,
                                                             const caches::PreservedEntries* preserved) {
    const auto snapshot = caches::lookup_snapshot(key);  // copied under the lock, compared outside it
    if (!snapshot) return std::nullopt;
    if (preserved == nullptr || preserved->empty()) return std::nullopt;
    return header_footer_answer(*snapshot, document);
}

Result<Relocation, std::string> relocate_hf(std::string_view package, const caches::PreservedEntries& preserved,
                                            const std::optional<std::string>& chosen_header,
                                            const std::optional<std::string>& chosen_footer) {
    struct Slot {
        std::string_view writer_part;
        std::string_view writer_rels;
        const std::optional<std::string>* chosen;
        std::string_view content_type;
        std::optional<std::string>* moved_to;
    };
    Relocation result;
    const Slot slots[] = {
        {"word/header1.xml", "word/_rels/header1.xml.rels", &chosen_header, kHeaderType, &result.header_moved_to},
        {"word/footer1.xml", "word/_rels/footer1.xml.rels", &chosen_footer, kFooterType, &result.footer_moved_to},
    };
    auto patched = patch_package(package, [&](EntryList& list) -> Result<bool, zip::ZipError> {
        bool changed = false;
        for (const Slot& slot : slots) {
            const std::optional<std::string>& chosen = *slot.chosen;
            if (!chosen || *chosen == slot.writer_part) continue;
            const std::string* opened = preserved_entry(preserved, slot.writer_part);
            const auto writer_at = list.find(slot.writer_part);
            if (opened == nullptr || !writer_at) continue;
            log::info(kPreservationLogTarget,
                      "D72: colisão de nome — conteúdo regenerado movido para o part ESCOLHIDO, part original de "
                      "volta no nome dele",
                      {{"writer_part", slot.writer_part}, {"moved_to", *chosen}});

            auto regenerated = list.content(*writer_at);
            if (!regenerated) return std::unexpected(regenerated.error());
            std::string moved = **regenerated;
            list.replace(*writer_at, *opened);
            list.upsert(*chosen, std::move(moved));

            const std::string* opened_rels = preserved_entry(preserved, slot.writer_rels);
            const auto chosen_rels = word_relationship_part(*chosen);
            if (const auto rels_at = list.find(slot.writer_rels)) {
                auto current = list.content(*rels_at);
                if (!current) return std::unexpected(current.error());
                if (opened_rels != nullptr && **current == *opened_rels) {
                    if (chosen_rels) list.upsert(*chosen_rels, *opened_rels);
                } else {
                    std::string regenerated_rels = **current;
                    if (opened_rels == nullptr) {
                        list.remove(*rels_at);
                    } else {
                        list.replace(*rels_at, *opened_rels);
                    }
                    if (chosen_rels) list.upsert(*chosen_rels, std::move(regenerated_rels));
                }
            } else if (opened_rels != nullptr) {
                list.upsert(slot.writer_rels, *opened_rels);
            }

            if (const auto doc_rels = list.find("word/_rels/document.xml.rels")) {
                auto bytes = list.content(*doc_rels);
                if (!bytes) return std::unexpected(bytes.error());
                list.replace(*doc_rels, repoint_relationships(text::to_utf8_lossy(**bytes), slot.writer_part,
                                                              strip_leading_word(*chosen)));
            }
            if (const auto types = list.find("[Content_Types].xml")) {
                auto bytes = list.content(*types);
                if (!bytes) return std::unexpected(bytes.error());
                list.replace(*types, ensure_content_type_override(text::to_utf8_lossy(**bytes), "/" + *chosen,
                                                                  slot.content_type));
            }
            *slot.moved_to = *chosen;
            changed = true;
        }
        return changed;
    });
    if (!patched) return std::unexpected(zip_writer_failure(patched.error()));
    result.package = std::move(*patched);
    return result;
}

Result<std::string, std::string> restore_hf(std::string_view package, const caches::PreservedEntries& preserved,
                                            const std::optional<std::string>& chosen_header,
                                            const std::optional<std::string>& chosen_footer,
                                            const std::optional<std::string>& header_moved_to,
                                            const std::optional<std::string>& footer_moved_to) {
    if (!chosen_header && !chosen_footer) return std::string(package);
    struct PlanItem {
        std::string writer_name;
        std::optional<std::string> writer_rels;
        const std::string* part = nullptr;
        const std::string* rels = nullptr;
        std::vector<std::pair<std::string, const std::string*>> media;
    };
    struct Slot {
        const std::optional<std::string>* chosen;
        std::string writer_name;
    };
    const Slot slots[] = {{&chosen_header, header_moved_to.value_or("word/header1.xml")},
                          {&chosen_footer, footer_moved_to.value_or("word/footer1.xml")}};

    auto patched = patch_package(package, [&](EntryList& list) -> Result<bool, zip::ZipError> {
        std::vector<PlanItem> plan;
        for (const Slot& slot : slots) {
            const std::optional<std::string>& chosen = *slot.chosen;
            if (!chosen || !slot.writer_name.starts_with("word/")) continue;
            const std::string* part = preserved_entry(preserved, *chosen);
            if (part == nullptr) {
                log::warn(kPreservationLogTarget, "EXP-WD-12: part original ausente do cache preservado; mantendo regeneração",
                          {{"part", *chosen}});
                continue;
            }
            if (!list.find(slot.writer_name)) {
                log::warn(kPreservationLogTarget, "EXP-WD-12: writer não emitiu o part (AST vazio?); restore pulado",
                          {{"part", slot.writer_name}});
                continue;
            }
            PlanItem item{slot.writer_name, word_relationship_part(slot.writer_name), part, nullptr, {}};
            if (const auto rels_name = word_relationship_part(*chosen)) item.rels = preserved_entry(preserved, *rels_name);
            bool complete = true;
            if (item.rels != nullptr) {
                for (const std::string& media : media_targets_of_rels(*item.rels)) {
                    if (list.find(media)) continue;
                    // The header and the footer may share a picture: it goes into the package once.
                    const bool planned = std::any_of(plan.begin(), plan.end(), [&](const PlanItem& other) {
                        return std::any_of(other.media.begin(), other.media.end(),
                                           [&](const auto& m) { return m.first == media; });
                    });
                    if (planned) continue;
                    if (const std::string* bytes = preserved_entry(preserved, media)) {
                        item.media.emplace_back(media, bytes);
                        continue;
                    }
                    log::warn(kPreservationLogTarget, "EXP-WD-12: media do header/footer indisponível; mantendo regeneração do part",
                              {{"media", media}, {"part", *chosen}});
                    record_fidelity_warning("media_header_footer_ausente",
                                            "Uma imagem do cabeçalho/rodapé original (" + media +
                                                ") não está disponível — o cabeçalho/rodapé foi regenerado e pode "
                                                "diferir do arquivo original.",
                                            std::string("cabeçalho/rodapé"));
                    complete = false;
                    break;
                }
            }
            if (complete) plan.push_back(std::move(item));
        }
        if (plan.empty()) return false;

        std::vector<std::string> extensions;
        for (const PlanItem& item : plan) {
            log::info(kPreservationLogTarget, "EXP-WD-12: restaurando part byte-a-byte do original",
                      {{"part", item.writer_name}});
            if (item.rels != nullptr && item.writer_rels) list.upsert(*item.writer_rels, *item.rels);
            list.upsert(item.writer_name, *item.part);
            for (const auto& [path, bytes] : item.media) {
                const auto dot = path.rfind('.');
                const std::string extension = dot == std::string::npos ? path : path.substr(dot + 1);
                constexpr std::string_view kDeclared[] = {"png", "jpg", "jpeg", "bmp", "gif", "xml", "rels"};
                if (std::find(std::begin(kDeclared), std::end(kDeclared), extension) == std::end(kDeclared) &&
                    std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) {
                    extensions.push_back(extension);
                }
                list.append(path, *bytes);
            }
        }
        if (!extensions.empty()) {
            if (const auto types = list.find("[Content_Types].xml")) {
                auto bytes = list.content(*types);
                if (!bytes) return std::unexpected(bytes.error());
                list.replace(*types, ensure_image_content_type_defaults(text::to_utf8_lossy(**bytes), extensions));
            }
        }
        return true;
    });
    if (!patched) return std::unexpected(zip_writer_failure(patched.error()));
    return std::move(*patched);
}

}  // namespace ondrel::docs::preservation

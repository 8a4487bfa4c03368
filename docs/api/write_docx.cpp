// The save pipeline's frame and its stages; see write_docx.hpp.
#include "docs/api/write_docx.hpp"
#include "docs/soft_hyphen/soft_hyphen.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "docs/caches/document_caches.hpp"
#include "docs/api/builder_lock.hpp"
#include "docs/api/open_docx.hpp"
#include "docs/image/image_cache.hpp"
#include "docs/notes/footnotes_writer.hpp"
#include "docs/package/save_stage.hpp"
#include "docs/package/value_parsers.hpp"
#include "docs/package/zip_patch.hpp"
#include "core/fidelity.hpp"
#include "core/zip/archive.hpp"
#include "docs/package/docx_text.hpp"
#include "docs/package/relationship_ids.hpp"
#include "docs/package/rels_text.hpp"
#include "docs/passes/image_anchor.hpp"
#include "docs/passes/image_media_passes.hpp"
#include "docs/fidelity_catalogue.hpp"
#include "docs/passes/borders_shading.hpp"
#include "docs/passes/document_properties.hpp"
#include "docs/passes/drop_cap_frames.hpp"
#include "docs/passes/format_change.hpp"
#include "docs/passes/inline_drawing.hpp"
#include "docs/passes/page_fields.hpp"
#include "docs/passes/ppr_sequence.hpp"
#include "docs/passes/revision_ids.hpp"
#include "docs/passes/run_rpr_extras.hpp"
#include "docs/passes/tab_stops_writer.hpp"
#include "docs/passes/raw_xml_markers.hpp"
#include "docs/preservation/table_raw_preserve.hpp"
#include "docs/preservation/preserved_entries.hpp"
#include "docs/preservation/xml_preservation.hpp"
#include "docs/preservation/header_footer_restore.hpp"
#include "docs/preservation/stub_parts.hpp"
#include "docs/passes/source_media_names.hpp"
#include "docs/writer/header_footer_variants.hpp"
#include "docs/sections/sect_pr_splice.hpp"
#include "docs/sections/sections_writer.hpp"
#include "docs/sections/settings_writer.hpp"
#include "docs/styles/builtin_styles.hpp"
#include "docs/styles/styles_writer.hpp"
#include "docs/writer/base_fixup.hpp"
#include "docs/writer/body_writer.hpp"
#include "docs/writer/comments_writer.hpp"
#include "docs/writer/writer_state.hpp"
#include "ooxml/app_properties.hpp"

namespace ondrel::docs::api {
namespace {

std::uint64_t count_in_stories(const Document& document, std::uint64_t (*count)(const std::vector<Block>&)) {
    return count(document.blocks) + count(document.headers) + count(document.footers);
}

}  // namespace

namespace detail {

bool apply_stage_outcome(std::string& package, StageOutcome outcome, std::string_view failure) {
    switch (outcome.kind) {
        case StageOutcome::Kind::NotApplied: return false;
        case StageOutcome::Kind::Replaced: package = std::move(outcome.value); return true;
        case StageOutcome::Kind::Failed:
            log::warn(kApiLogTarget, failure, {{"error", outcome.value}});
            return false;
    }
    return false;
}

bool base_needs_fixup(const Document& document) {
    return !collect_footnote_refs(document).empty() || !collect_endnote_refs(document).empty() ||
           count_in_stories(document, writer::count_revision_runs) > 0 ||
           count_in_stories(document, writer::count_external_hyperlinks) > 1;
}

}  // namespace detail

namespace {

using detail::StageOutcome;

template <class E>
StageOutcome outcome_of(Result<std::string, E> result) {
    if (!result) {
        if constexpr (std::is_same_v<E, std::string>) {
            return StageOutcome::failed(std::move(result.error()));
        } else {
            return StageOutcome::failed(result.error().message());
        }
    }
    return StageOutcome::replaced(std::move(*result));
}

// The paragraph ordinals of the base package's body, outside tables, for the model's paragraph
// ordinals: the base writer writes one paragraph for every body block but tables and lists (one
// per item), so pictures, breaks and marker paragraphs before a cited paragraph shift its place.
notes::NoteAnchors written_ordinals(const Document& document, const notes::NoteAnchors& anchors) {
    if (anchors.empty()) return {};
    std::vector<std::uint64_t> written;  // by model ordinal
    std::uint64_t xml = 0;
    for (const Block& block : document.blocks) {
        if (std::holds_alternative<Paragraph>(block.value) || std::holds_alternative<Heading>(block.value)) {
            written.push_back(xml++);
        } else if (const auto* list = std::get_if<List>(&block.value)) {
            for (std::size_t i = 0; i < list->items.size(); ++i) written.push_back(xml++);
        } else if (!std::holds_alternative<Table>(block.value)) {
            ++xml;
        }
    }
    notes::NoteAnchors out;
    out.reserve(anchors.size());
    for (const auto& [ordinal, id] : anchors) {
        if (ordinal < written.size()) out.emplace_back(written[ordinal], id);
    }
    return out;
}

std::optional<std::string> patch_final_section(std::string_view xml, const SectionProperties& model) {
    const auto split = sections::split_last_sect_pr(xml);
    if (!split) return std::nullopt;
    const auto start = split->head.rfind("<w:sectPr");
    if (start == std::string::npos) return std::nullopt;
    constexpr std::string_view kClose = "</w:sectPr>";
    const std::string existing = split->head.substr(start) + split->children + std::string(kClose);
    std::string written = sections::section_properties_xml(existing, model);
    if (written == existing || !written.ends_with(kClose)) return std::nullopt;
    written.resize(written.size() - kClose.size());
    // The tail starts with the section's tracked change, if any, then its closing tag.
    return split->head.substr(0, start) + written + split->tail;
}

class Pipeline {
public:
    Pipeline(const Document& document, std::optional<std::string_view> source_path, storage::sqlite::Connection* db)
        : document_(document), source_path_(source_path), db_(db) {
        if (source_path_) key_ = caches::document_key(std::filesystem::path(*source_path_));
    }

    Result<std::string, DocsError> run() {
        (void)writer::take_marker_tables();  // what an earlier save on this thread left
        if (auto base = base_package(); !base) return std::unexpected(base.error());
        base_parts_ = part_fingerprints(package_);
        // What the writer left for the stages after the base build; whatever no stage takes is
        // dropped with the pipeline. Crops, alternative texts and media names have passes of
        // their own later.
        marker_tables_ = writer::take_marker_tables();
        record_save_stage(kSaveStageLabels[0], package_);
        picture_passes(writer::take_image_records());
        for (std::size_t stage = 1; stage < kSaveStageLabels.size(); ++stage) {
            run_stage(kSaveStageLabels[stage]);
            if (fatal_) return std::unexpected(std::move(*fatal_));
            record_save_stage(kSaveStageLabels[stage], package_);
        }
        return std::move(package_);
    }

private:
    // The stages this build has an operation for; the others record their label and pass the
    // package through (fields, forms and charts keep the writer's placeholders; chart
    // placeholders become empty paragraphs in stage 06).
    void run_stage(std::string_view label) {
        if (label == "01 table_raw_preserve") return table_raw_preserve_stage();
        if (label == "02 image_anchor (wrap)") return wrap_stage();
        if (label == "06 markers RawXml") return markers_stage();
        if (label == "07 merge_preserved") return merge_preserved_stage();
        if (label == "08 numbering merge") return numbering_merge_stage();
        if (label == "09 settings merge") return settings_merge_stage();
        if (label == "10 documentProtection") return protection_stage();
        if (label == "11 hyphenation") return hyphenation_stage();
        if (label == "11b even_and_odd_headers") return even_and_odd_headers_stage();
        if (label == "12 page_background") return page_background_stage();
        if (label == "22 sections (watermark/columns)") return watermark_and_columns_stage();
        if (label == "07b markers RawXml (cabeçalho/rodapé)") return header_footer_markers_stage();
        if (label == "13 comments") return comments_stage();
        if (label == "14 footnotes") return footnotes_stage();
        if (label == "16 page_fields") return page_fields_stage();
        if (label == "17 drop_cap") return drop_cap_stage();
        if (label == "18 borders_shading") return borders_shading_stage();
        if (label == "19 rpr_extras") return rpr_extras_stage();
        if (label == "20 tab_stops") return tab_stops_stage();
        if (label == "21 format_changes") return format_changes_stage();
        if (label == "21b revision_ids") return revision_ids_stage();
        if (label == "29 ppr_sequence (BUG-342)") return ppr_sequence_stage();
        if (label == "24 section_props (3 sub-passes)") return final_section_stage();
        if (label == "25 styles") return styles_stage();
        if (label == "26 core.xml") return core_properties_stage();
        if (label == "27 app.xml") return app_properties_stage();
        if (label == "28 soft_hyphen") return soft_hyphen_stage();
        if (label == "23 relocate_hf") return relocate_stage();
        if (label == "30 restore_hf") return restore_stage();
        if (label == "31 restore_anchored_image_media") return anchored_media_stage();
        if (label == "32 restore_original_image_media") return source_media_names_stage();
        if (label == "32b hf_variants (BUG-922)") return variant_parts_stage();
        if (label == "33 drop_unused_stub_parts") return stub_parts_stage();
    }

    Result<void, DocsError> base_package() {
        std::unique_lock lock(docx_builder_lock());
        const wml::PackageBuilder builder = writer::write_document(document_);
        // What later stages look for in the model, found while the writer's walk has left the
        // blocks in cache; a stage whose input is absent then costs nothing.
        writer::collect_marker_blocks(document_.blocks, false, marker_blocks_);
        raw_table_formatting_ = preservation::has_raw_table_formatting(document_.blocks);
        body_pictures_ = has_body_pictures(document_.blocks);
        drop_caps_ = passes::has_drop_caps(document_.blocks) || passes::has_drop_caps(document_.headers) ||
                     passes::has_drop_caps(document_.footers);
        footnote_refs_ = collect_footnote_refs(document_);
        endnote_refs_ = collect_endnote_refs(document_);
        const bool needs_fixup = detail::base_needs_fixup(document_);
        auto packed = builder.pack();
        if (!packed) return std::unexpected(DocsError(DocsError::Write{packed.error().message()}));
        package_ = std::move(*packed);
        if (!needs_fixup) return {};
        auto fixed = writer::fixup_base_package(package_, written_ordinals(document_, footnote_refs_),
                                                written_ordinals(document_, endnote_refs_));
        notes_placed_ = detail::apply_stage_outcome(
            package_, outcome_of(std::move(fixed)),
            "write_docx: falha ao injetar referências de nota; salvando sem âncoras no corpo");
        return {};
    }

    void table_raw_preserve_stage() {
        if (!raw_table_formatting_) return;
        detail::apply_stage_outcome(package_, outcome_of(preservation::table_raw_preserve(package_, document_)),
                                    "falha no post-process de props de tabela; salvando sem preservacao de tabela");
    }

    void wrap_stage() {
        std::vector<std::uint8_t> codes;
        for (const Block& block : document_.blocks) {
            const auto* image = std::get_if<Image>(&block.value);
            if (image == nullptr) continue;
            const auto code = passes::wrap_code(image->wrap);
            // A picture whose bytes are gone is written as a text placeholder, without an anchor:
            // a code for it would shift every later floating picture's wrap onto its neighbour.
            if (code && find_image_bytes(image->image_id)) codes.push_back(*code);
        }
        if (codes.empty()) return;
        if (detail::apply_stage_outcome(package_, outcome_of(passes::image_wrap_pass(package_, codes)),
                                        "falha no post-process de wrap de imagem; salvando com wrapSquare default")) {
            log::info(kApiLogTarget, "save_docx: GDX-WD-025 ajustou wrap de imagens flutuantes",
                      {{"floating_images", static_cast<std::uint64_t>(codes.size())}});
        }
    }

    void markers_stage() {
        const std::vector<std::optional<std::string>> chart_paragraphs;
        const auto replacements = passes::marker_replacements(marker_blocks_, chart_paragraphs, document_);
        if (replacements.empty()) return;
        if (detail::apply_stage_outcome(
                package_, outcome_of(preservation::apply_raw_xml_markers(package_, replacements)),
                "falha no post-process RawXml; salvando sem substituição (markers continuam visíveis no XML)")) {
            log::info(kApiLogTarget, "save_docx: post-process F3.8.1 substituiu markers RawXml",
                      {{"raw_xml_blocks", static_cast<std::uint64_t>(replacements.size())}});
        }
    }

    // The entries kept when the document was opened, under the key of the path it came from; a
    // document never opened from a file (or opened in another run) has none.
    void merge_preserved_stage() {
        if (!source_path_) return;
        auto preserved = caches::lookup_preserved(caches::document_key(std::filesystem::path(*source_path_)));
        if (!preserved || preserved->empty()) preserved = load_preserved_from_db(db_, source_path_);
        if (!preserved || preserved->empty()) return;
        preserved_ = std::move(*preserved);
        if (detail::apply_stage_outcome(package_, outcome_of(preservation::merge_preserved(package_, preserved_)),
                                        "falha no merge de entries preservadas; salvando sem preservation")) {
            log::info(kApiLogTarget, "save_docx: merge de preservation aplicado",
                      {{"preserved_entries", static_cast<std::uint64_t>(preserved_.size())}});
        }
    }

    void numbering_merge_stage() {
        detail::apply_stage_outcome(package_, outcome_of(passes::numbering_sequence_pass(package_)),
                                    "falha no post-process de sequência do numbering; salvando com a ordem do writer");
        const auto numbering = preserved_.find("word/numbering.xml");
        if (numbering == preserved_.end() || !text::is_valid_utf8(numbering->second)) return;
        detail::apply_stage_outcome(package_,
                                    outcome_of(preservation::merge_numbering(package_, numbering->second)),
                                    "falha no merge de numbering; salvando com a numeração regenerada");
    }

    void settings_merge_stage() {
        const auto settings = preserved_.find("word/settings.xml");
        if (settings == preserved_.end()) return;
        detail::apply_stage_outcome(package_,
                                    outcome_of(preservation::reinject_preserved_settings(package_, settings->second)),
                                    "falha ao reinjetar settings preservados; salvando com os settings do writer");
    }

    // A new password is hashed with a fresh random salt; without one the package keeps what it
    // had (the file's own protection), and the user is told the new password was not applied.
    void protection_stage() {
        std::string salt;
        if (document_.protection && document_.protection->set_password) {
            auto random = sections::protection_salt();
            if (!random) {
                record_fidelity_warning("protecao_nao_aplicada",
                                        "Não foi possível aplicar a senha de proteção: o gerador aleatório do sistema "
                                        "falhou; o documento foi salvo sem a nova senha.",
                                        std::string("word/settings.xml"));
                return;
            }
            salt = std::move(*random);
        }
        detail::apply_stage_outcome(package_,
                                    outcome_of(sections::apply_document_protection(package_, document_.protection, salt)),
                                    "falha ao gravar a proteção do documento; salvando com a proteção anterior");
    }

    void hyphenation_stage() {
        detail::apply_stage_outcome(package_,
                                    outcome_of(sections::apply_hyphenation_settings(package_, document_.hyphenation)),
                                    "falha ao gravar a hifenização; salvando com a hifenização anterior");
    }

    void even_and_odd_headers_stage() {
        if (sections::even_and_odd_headers_enabled(package_) == document_.even_and_odd_headers) return;
        detail::apply_stage_outcome(
            package_, outcome_of(sections::set_even_and_odd_headers(package_, document_.even_and_odd_headers)),
            "falha ao gravar cabeçalhos pares e ímpares; salvando sem essa configuração");
    }

    void page_background_stage() {
        detail::apply_stage_outcome(package_,
                                    outcome_of(sections::apply_page_background(package_, document_.page_background)),
                                    "falha ao gravar a cor da página; salvando com o fundo anterior");
    }

    void watermark_and_columns_stage() {
        const bool watermark = document_.watermark.has_value();
        if (detail::apply_stage_outcome(
                package_,
                outcome_of(sections::apply_watermark_and_columns(package_, document_.watermark,
                                                                 document_.watermark_style, document_.columns)),
                "falha no post-process de watermark/columns; salvando sem essas mutações") &&
            (watermark || document_.columns >= 2)) {
            log::info(kApiLogTarget, "save_docx: post-process D25 P2-W-WATERMARK+COLUMNS aplicado",
                      {{"watermark", watermark}, {"columns", static_cast<std::uint64_t>(document_.columns)}});
        }
    }

    void comments_stage() {
        if (document_.comments.empty()) return;
        detail::apply_stage_outcome(package_, outcome_of(writer::write_comments_parts(package_, document_.comments)),
                                    "falha ao gravar os comentários; salvando sem eles");
    }

    void footnotes_stage() {
        if (!document_.footnotes_dirty || document_.footnotes.empty()) return;
        const auto refs = collect_footnote_refs(document_);
        // The base fix-up put the reference runs in already, counting the base package's own
        // paragraphs; after stage 06 raw blocks may have added paragraphs, so a second pass would
        // count differently and cite the wrong ones.
        const notes::NoteAnchors anchors = notes_placed_ ? notes::NoteAnchors{} : written_ordinals(document_, refs);
        if (detail::apply_stage_outcome(package_,
                                        outcome_of(notes::write_footnotes_part(package_, document_.footnotes, anchors)),
                                        "falha no post-process de footnotes; salvando sem footnotes.xml")) {
            log::info(kApiLogTarget, "save_docx: post-process D23 emitiu word/footnotes.xml",
                      {{"footnotes", static_cast<std::uint64_t>(document_.footnotes.size())},
                       {"refs", static_cast<std::uint64_t>(refs.size())}});
        }
    }

    // The body's own section takes the model's last section: page size and orientation, margins,
    // columns, page borders, line numbering, title page and section type, patched in the
    // builder's w:sectPr so its header and footer references stay.
    void final_section_stage() {
        if (!document_.sections.empty()) {
            const SectionProperties& model = document_.sections.back().properties;
            auto patched = patch_zip_entry(package_, exact_entry("word/document.xml"),
                                           [&](std::string_view xml) -> std::optional<std::string> {
                                               return patch_final_section(xml, model);
                                           });
            detail::apply_stage_outcome(package_, outcome_of(std::move(patched)),
                                        "falha no post-process de geometria do sectPr; salvando sem essas mutações");
        }
        variant_references_stage();
    }

    // The first-page and even-page references of the final section, to the parts the model names
    // and to the parts an earlier save wrote that are still kept with their bytes.
    void variant_references_stage() {
        std::vector<writer::VariantReference> recorded;
        for (const IntactSnapshotPart& part : intact_parts()) recorded.push_back({part.variant, part.is_header, part.part_name});
        detail::apply_stage_outcome(
            package_, outcome_of(writer::write_header_footer_variant_refs(package_, document_, preserved(), recorded)),
            "falha no post-process de refs first/even de header/footer; salvando sem essas mutações");
    }

    void page_fields_stage() {
        if (!passes::document_has_page_tokens(document_)) return;
        if (auto fields = passes::page_fields_pass(package_)) package_ = std::move(*fields);
    }

    void drop_cap_stage() {
        if (!drop_caps_) return;
        if (auto frames = passes::drop_cap_pass(package_)) {
            package_ = std::move(*frames);
        }
    }

    void borders_shading_stage() {
        auto paragraphs = std::exchange(marker_tables_.paragraph_properties, {});
        auto runs = std::exchange(marker_tables_.run_shadings, {});
        if (paragraphs.empty() && runs.empty()) return;
        if (detail::apply_stage_outcome(package_, outcome_of(passes::borders_shading_pass(package_, paragraphs, runs)),
                                        "falha no post-process de borders/shading; salvando com markers visíveis")) {
            log::info(kApiLogTarget, "save_docx: post-process D26 SPEC-028 substituiu markers borders/shading",
                      {{"paragraphs", static_cast<std::uint64_t>(paragraphs.size())},
                       {"runs", static_cast<std::uint64_t>(runs.size())}});
        }
    }

    // Run property extras, then the pictures read with their own drawing XML back in their runs.
    void rpr_extras_stage() {
        std::vector<std::string> extras = std::exchange(marker_tables_.run_extras, {});
        if (!extras.empty() &&
            detail::apply_stage_outcome(package_, outcome_of(passes::rpr_extras_pass(package_, extras)),
                                        "falha no post-process de rPr extras; salvando com markers visíveis")) {
            log::info(kApiLogTarget, "save_docx: post-process COMPAT-DOCX-01..06 reinjetou rPr extras",
                      {{"runs", static_cast<std::uint64_t>(extras.size())}});
        }
        std::vector<std::string> drawings = std::exchange(marker_tables_.inline_drawings, {});
        if (drawings.empty()) return;
        auto drawn = passes::inline_drawing_pass(package_, drawings);
        if (!drawn) {
            log::warn(kApiLogTarget, "falha ao reinjetar imagem em linha decorada; salvando com markers visíveis",
                      {{"error", drawn.error()}});
            fidelity::inline_image_without_drawing();
            return;
        }
        package_ = std::move(*drawn);
    }

    void tab_stops_stage() {
        auto entries = std::exchange(marker_tables_.tab_stops, {});
        if (entries.empty()) return;
        if (detail::apply_stage_outcome(package_, outcome_of(passes::apply_tab_stop_markers(package_, entries)),
                                        "falha no post-process de tab_stops; salvando com markers visiveis")) {
            log::info(kApiLogTarget, "save_docx: post-process D29-DOCS-003 substituiu markers tab_stops",
                      {{"paragraphs", static_cast<std::uint64_t>(entries.size())}});
        }
    }

    void format_changes_stage() {
        if (document_.format_changes.empty()) return;
        if (detail::apply_stage_outcome(package_,
                                        outcome_of(passes::format_changes_pass(package_, document_.format_changes)),
                                        "falha no post-process de format_changes; salvando sem as revisões de formatação")) {
            log::info(kApiLogTarget, "save_docx: post-process EXP-WD-16 re-injetou rPrChange/pPrChange",
                      {{"format_changes", static_cast<std::uint64_t>(document_.format_changes.size())}});
        }
    }

    // Built-in styles the body uses but does not define go into the saved file only.
    void styles_stage() {
        const auto defaults = styles::default_styles(document_);
        const auto& list = defaults ? defaults->first : document_.styles;
        const std::optional<StylesPreamble> preamble =
            defaults ? std::optional<StylesPreamble>(defaults->second) : document_.styles_preamble;
        if (detail::apply_stage_outcome(package_, outcome_of(styles::styles_pass(package_, list, preamble)),
                                        "falha no post-process de estilos; salvando com o styles.xml do writer") &&
            !document_.styles.empty()) {
            log::info(kApiLogTarget, "save_docx: post-process GAP-008 re-emitiu word/styles.xml",
                      {{"styles", static_cast<std::uint64_t>(document_.styles.size())}});
        }
    }

    // The only stage after the base build that can fail the save: a document that asks for its
    // personal data to be removed is never written with it.
    void core_properties_stage() {
        std::optional<std::string> author;
        if (db_ != nullptr) {
            if (auto stored = passes::author_from_settings(*db_)) {
                author = std::move(*stored);
            } else {
                log::warn(kApiLogTarget, "falha ao ler setting de autor — usando None",
                          {{"error", stored.error()}, {"setting", passes::kAuthorSetting}});
            }
        }
        const std::string key = source_path_ ? caches::document_key(std::filesystem::path(*source_path_)) : "";
        auto outcome = passes::core_properties_pass(std::move(package_), document_, author, key);
        if (!outcome) {
            fatal_ = std::move(outcome.error());
            return;
        }
        if (outcome->update_failure) {
            log::warn(kApiLogTarget, "falha ao atualizar docProps/core.xml — salvando sem update de metadata",
                      {{"error", *outcome->update_failure}});
        }
        package_ = std::move(outcome->package);
    }

    void app_properties_stage() {
        detail::apply_stage_outcome(
            package_, outcome_of(ooxml::write_app_properties(package_, passes::body_statistics(document_.blocks))),
            "falha ao atualizar docProps/app.xml — salvando sem update de app properties");
    }

    // Raw properties carried from the opened file and the splicing stages both leave children
    // out of schema order; a package already in order comes back as it was.
    void ppr_sequence_stage() {
        detail::apply_stage_outcome(package_, outcome_of(passes::ppr_sequence_pass(package_)),
                                    "falha no post-process de sequência do pPr; salvando com a ordem do writer");
    }

    void revision_ids_stage() {
        const auto any_revision = [](const std::vector<Block>& blocks) {
            return std::any_of(blocks.begin(), blocks.end(), passes::document_has_revisions);
        };
        if (document_.format_changes.empty() && !any_revision(document_.blocks) && !any_revision(document_.headers) &&
            !any_revision(document_.footers)) {
            return;
        }
        detail::apply_stage_outcome(package_, outcome_of(passes::revision_ids_pass(package_)),
                                    "falha ao deduplicar w:id de revisão; salvando com os ids como estão");
    }

    // The builder's pictures carry neither crop nor alternative text; both go in before stage 01.
    void picture_passes(writer::ImageRecords records) {
        media_names_ = std::move(records.media);
        detail::apply_stage_outcome(package_, outcome_of(passes::image_crop_pass(package_, records.crops)),
                                    "falha no pós-processo de recorte de imagem; salvando sem o recorte");
        detail::apply_stage_outcome(package_, outcome_of(passes::image_alt_text_pass(package_, records.alt_texts)),
                                    "falha no pós-processo de texto alternativo; salvando sem ele");
    }

    // The header's and footer's own raw XML blocks in place of their marker paragraphs (each
    // part numbers its markers from 0 over its top-level raw blocks).
    void header_footer_markers_stage() {
        const auto blocks_of = [](const std::vector<Block>& story) {
            std::vector<preservation::MarkerBlock> out;
            for (const Block& block : story) {
                if (const auto* raw = std::get_if<RawXml>(&block.value)) out.push_back({out.size(), raw->content});
            }
            return out;
        };
        // A side that is unchanged since the open gets its opened part back in stage 30.
        const auto unchanged = key_ ? preservation::header_footer_unchanged(*key_, document_, preserved()) : std::nullopt;
        const auto headers = unchanged && unchanged->first ? std::vector<preservation::MarkerBlock>{} : blocks_of(document_.headers);
        const auto footers = unchanged && unchanged->second ? std::vector<preservation::MarkerBlock>{} : blocks_of(document_.footers);
        if (headers.empty() && footers.empty()) return;
        auto patched = patch_zip_entry(
            package_,
            [](std::string_view name) { return name.starts_with("word/header") || name.starts_with("word/footer"); },
            [&](std::string_view text) -> std::optional<std::string> {
                if (text.find("<w:pStyle w:val=\"RawXmlMarker") == std::string_view::npos) return std::nullopt;
                const bool header = text.find("<w:hdr") != std::string_view::npos;
                auto replaced = preservation::replace_raw_xml_markers(text, header ? headers : footers);
                if (!replaced) return std::nullopt;
                return preservation::declare_missing_namespaces(*replaced);
            });
        detail::apply_stage_outcome(package_, outcome_of(std::move(patched)),
                                    "falha no post-process RawXml de cabeçalho/rodapé; salvando sem substituição");
    }

    // The pictures of kept drawings get back their relationships and bytes, in the body and in
    // each header and footer part.
    void anchored_media_stage() {
        if (body_pictures_) restore_body_media();
        restore_header_footer_media();
    }

    // Kept drawings of the body: raw blocks that name a picture, or runs with their own drawing
    // XML and picture (anywhere, so that the test never misses one the stage would find).
    static bool has_body_pictures(const std::vector<Block>& blocks) {
        for (const Block& block : blocks) {
            if (const auto* raw = std::get_if<RawXml>(&block.value)) {
                if (raw->image_ref) return true;
                continue;
            }
            const std::vector<Run>* runs = nullptr;
            if (const auto* p = std::get_if<Paragraph>(&block.value)) runs = &p->runs;
            if (const auto* h = std::get_if<Heading>(&block.value)) runs = &h->runs;
            if (runs != nullptr) {
                for (const Run& run : *runs) {
                    if (run.inline_drawing_xml && run.inline_image) return true;
                }
            } else if (const auto* table = std::get_if<Table>(&block.value)) {
                for (const TableRow& row : table->rows) {
                    for (const TableCell& cell : row.cells) {
                        if (has_body_pictures(cell.blocks)) return true;
                    }
                }
            }
        }
        return false;
    }

    void restore_body_media() {
        const auto body = passes::preserved_drawing_image_refs(marker_blocks_, document_.blocks);
        if (!body.empty()) {
            auto restored = passes::restore_anchored_image_media(package_, "word/document.xml",
                                                                 "word/_rels/document.xml.rels", body,
                                                                 "corpo do documento", std::nullopt);
            if (restored) {
                package_ = std::move(*restored);
            } else {
                log::warn(kApiLogTarget, "falha ao reinjetar media de imagem ancorada; pacote mantido como estava",
                          {{"error", restored.error()}});
                record_fidelity_warning("imagem_ancorada_sem_arquivo",
                                        "Não foi possível regravar o arquivo de uma ou mais imagens posicionadas "
                                        "(flutuantes); elas podem aparecer quebradas ao reabrir o documento.",
                                        "corpo do documento");
            }
        }
    }

    void restore_header_footer_media() {
        const auto headers = passes::anchored_pictures(document_.headers);
        const auto footers = passes::anchored_pictures(document_.footers);
        if (headers.empty() && footers.empty()) return;
        std::vector<std::string> parts;
        if (auto archive = zip::Archive::open_view(package_)) {
            for (const zip::Entry& entry : archive->entries()) {
                if (is_story_part(entry.name) && (entry.name.starts_with("word/header") || entry.name.starts_with("word/footer"))) {
                    parts.push_back(entry.name);
                }
            }
        }
        for (const std::string& part : parts) {
            const auto& pictures = part.starts_with("word/header") ? headers : footers;
            if (pictures.empty()) continue;
            const std::string rels = "word/_rels/" + part.substr(5) + ".rels";
            detail::apply_stage_outcome(package_,
                                        outcome_of(passes::restore_anchored_image_media(package_, part, rels, pictures,
                                                                                        "cabeçalho/rodapé", std::nullopt)),
                                        "BUG-794: falha ao religar a media do cabeçalho/rodapé");
        }
    }

    // Optional and non-breaking hyphens in run text become the elements Word writes. The base
    // writer writes them as elements already, so only the parts a later stage wrote or rewrote
    // (footnotes, raw blocks) are read again; a save that rewrote none costs no inflation.
    void soft_hyphen_stage() {
        const auto now = part_fingerprints(package_);
        std::set<std::string, std::less<>> rewritten;
        for (const auto& [name, fingerprint] : now) {
            const auto base = base_parts_.find(name);
            if (base == base_parts_.end() || base->second != fingerprint) rewritten.insert(name);
        }
        if (rewritten.empty()) return;
        detail::apply_stage_outcome(
            package_,
            outcome_of(soft_hyphen_pass(package_, [&](std::string_view name) { return rewritten.contains(name); })),
            "falha no post-process de soft hyphen; salvando com os caracteres no texto");
    }

    // Each entry's CRC-32 and size from the central directory; a package that is no archive has
    // none, and then every part of the next one counts as rewritten.
    static std::map<std::string, std::pair<std::uint32_t, std::uint64_t>, std::less<>> part_fingerprints(
        std::string_view package) {
        std::map<std::string, std::pair<std::uint32_t, std::uint64_t>, std::less<>> out;
        auto archive = zip::Archive::open_view(package);
        if (!archive) return out;
        for (const zip::Entry& entry : archive->entries()) {
            out.emplace(entry.name, std::pair{entry.crc32, entry.uncompressed_size});
        }
        return out;
    }

    // The entries kept at open, when stage 07 found any.
    const caches::PreservedEntries* preserved() const { return preserved_.empty() ? nullptr : &preserved_; }

    std::optional<caches::HeaderFooterSnapshot> snapshot() const {
        return key_ ? caches::lookup_snapshot(*key_) : std::nullopt;
    }

    // The variant parts an earlier save wrote whose kept bytes are still those it wrote.
    std::vector<IntactSnapshotPart> intact_parts() const {
        if (preserved_.empty()) return {};
        const auto found = snapshot();
        if (!found) return {};
        return intact_snapshot_parts(found->parts, std::optional<caches::PreservedEntries>(preserved_));
    }

    void relocate_stage() {
        if (!key_ || preserved_.empty()) return;
        const auto found = snapshot();
        if (!found) return;
        auto relocated = preservation::relocate_hf(package_, preserved_, found->header_part, found->footer_part);
        if (!relocated) {
            log::warn(kApiLogTarget, "D72: falha ao realocar parts de header/footer em colisão; mantendo comportamento anterior",
                      {{"error", relocated.error()}});
            return;
        }
        package_ = std::move(relocated->package);
        header_moved_to_ = std::move(relocated->header_moved_to);
        footer_moved_to_ = std::move(relocated->footer_moved_to);
        if (header_moved_to_ || footer_moved_to_) {
            log::info(kApiLogTarget,
                      "save_docx: D72 realocou o part regenerado — o part original do slot first/even fica no nome dele",
                      {{"header", header_moved_to_.value_or("")}, {"footer", footer_moved_to_.value_or("")}});
        }
    }

    void restore_stage() {
        if (preserved_.empty()) return;
        const auto found = snapshot();
        if (!found) return;
        const auto [header, footer] = preservation::header_footer_answer(*found, document_);
        if (document_.headers == found->headers && document_.header_variants != found->header_variants) {
            log::info(kApiLogTarget, "save_docx: edição confinada a uma variante de CABEÇALHO (first/even) — regenerando o "
                                     "part em vez de restaurar");
        }
        if (document_.footers == found->footers && document_.footer_variants != found->footer_variants) {
            log::info(kApiLogTarget, "save_docx: edição confinada a uma variante de RODAPÉ (first/even) — regenerando o part "
                                     "em vez de restaurar");
        }
        const auto chosen_header = header ? found->header_part : std::nullopt;
        const auto chosen_footer = footer ? found->footer_part : std::nullopt;
        if (!chosen_header && !chosen_footer) return;
        if (detail::apply_stage_outcome(package_,
                                        outcome_of(preservation::restore_hf(package_, preserved_, chosen_header, chosen_footer,
                                                                            header_moved_to_, footer_moved_to_)),
                                        "EXP-WD-12: falha na restauração de header/footer; mantendo regeneração")) {
            log::info(kApiLogTarget, "save_docx: EXP-WD-12 restaurou header/footer byte-a-byte do original",
                      {{"header", chosen_header.has_value()}, {"footer", chosen_footer.has_value()}});
        }
    }

    void source_media_names_stage() {
        auto records = std::exchange(media_names_, {});
        if (records.empty()) return;
        detail::apply_stage_outcome(
            package_, outcome_of(passes::restore_source_media_names(package_, records)),
            "BUG-325: falha ao devolver o nome original às entries de media; pacote mantido com o nome do writer");
    }

    struct VariantSlot {
        bool is_header;
        std::string_view variant;
    };

    static const std::vector<Block>& slot_blocks(const HeaderFooterVariants& header, const HeaderFooterVariants& footer,
                                                 const VariantSlot& slot) {
        const HeaderFooterVariants& variants = slot.is_header ? header : footer;
        return slot.variant == "first" ? variants.first : variants.even;
    }

    // Whether the slot needs a part of its own in this save: new content, or unchanged content
    // whose part from an earlier save is no longer kept as written.
    static bool slot_needs_part(const std::vector<Block>& blocks, const std::optional<caches::HeaderFooterSnapshot>& found,
                                const std::vector<IntactSnapshotPart>& intact, const VariantSlot& slot) {
        if (!found) return !blocks.empty();
        if (blocks != slot_blocks(found->header_variants, found->footer_variants, slot)) return true;
        const auto same_slot = [&](const auto& p) { return p.is_header == slot.is_header && p.variant == slot.variant; };
        if (std::none_of(found->parts.begin(), found->parts.end(), same_slot)) return false;
        return intact.empty() || std::none_of(intact.begin(), intact.end(), same_slot);
    }

    // The variant's blocks as the default header (footer) of a document of their own, saved by a
    // nested run of the pipeline; the part its default reference names, with its relationships
    // and pictures.
    static std::optional<writer::VariantPartSource> render_variant(const std::vector<Block>& blocks, const VariantSlot& slot,
                                                                  const Document& document) {
        Document derived;
        std::vector<Block>& story = slot.is_header ? derived.headers : derived.footers;
        story = blocks;
        if (story.empty()) story.push_back(Block{Paragraph{}});
        auto built = [&] {
            const SaveStageMarksPaused quiet;
            return write_docx(derived, std::nullopt, nullptr);
        }();
        if (!built) return std::nullopt;
        auto archive = zip::Archive::open_view(*built);
        if (!archive) return std::nullopt;
        auto document_xml = read_docx_entry(*archive, "word/document.xml");
        auto rels = read_docx_entry(*archive, "word/_rels/document.xml.rels");
        if (!document_xml || !rels || !text::is_valid_utf8(*document_xml) || !text::is_valid_utf8(*rels)) return std::nullopt;
        const auto rid = sect_pr_header_footer_refs(*document_xml, slot.is_header);
        if (!rid) return std::nullopt;
        const auto part_name = rel_target_by_id(*rels, *rid);
        if (!part_name) return std::nullopt;
        auto part = read_docx_entry(*archive, *part_name);
        if (!part) return std::nullopt;
        writer::VariantPartSource source{std::move(*part), {}, std::nullopt, std::string(slot.variant), slot.is_header,
                                         blocks == (slot.is_header ? document.headers : document.footers)};
        if (const auto rels_name = preservation::word_relationship_part(*part_name)) {
            if (auto part_rels = read_docx_entry(*archive, *rels_name)) {
                for (const std::string& media : media_targets_of_rels(*part_rels)) {
                    if (auto bytes = read_docx_entry(*archive, media)) source.media.emplace_back(media, std::move(*bytes));
                }
                source.part_rels = std::move(*part_rels);
            }
        }
        return source;
    }

    void variant_parts_stage() {
        const auto found = preserved_.empty() ? std::nullopt : snapshot();
        const auto intact = intact_parts();
        std::vector<writer::VariantPartSource> sources;
        std::vector<std::pair<VariantSlot, const std::vector<Block>*>> built;
        for (const VariantSlot slot : {VariantSlot{true, "first"}, VariantSlot{true, "even"}, VariantSlot{false, "first"},
                                       VariantSlot{false, "even"}}) {
            const auto& blocks = slot_blocks(document_.header_variants, document_.footer_variants, slot);
            if (!slot_needs_part(blocks, found, intact, slot)) continue;
            auto source = render_variant(blocks, slot, document_);
            if (!source) {
                log::warn(kApiLogTarget, "BUG-922: não foi possível montar o part da variante",
                          {{"kind", slot.variant}, {"is_header", slot.is_header}});
                continue;
            }
            sources.push_back(std::move(*source));
            built.emplace_back(slot, &blocks);
        }
        if (sources.empty()) return;
        auto written = writer::write_header_footer_variants(package_, sources);
        if (!written) {
            log::warn(kApiLogTarget, "BUG-922: falha ao gravar a capa/as pares de cabeçalho/rodapé", {{"error", written.error()}});
            record_fidelity_warning("cabecalho_variante_nao_gravado",
                                    "Não foi possível gravar o cabeçalho/rodapé da primeira página ou das páginas pares.",
                                    std::string("cabeçalho/rodapé"));
            return;
        }
        package_ = std::move(written->package);
        caches::VariantPartsWritten kept{key_.value_or(""), {}};
        for (writer::WrittenVariantPart& part : written->written) {
            const auto slot = std::find_if(built.begin(), built.end(), [&](const auto& b) {
                return b.first.is_header == part.is_header && b.first.variant == part.slot;
            });
            if (slot == built.end()) continue;
            kept.parts.push_back({*slot->second, std::move(part.part_path), std::move(part.bytes), std::move(part.part_rels),
                                  std::move(part.media), std::move(part.slot), part.is_header});
        }
        caches::set_variant_parts_written(std::move(kept));
    }

    void stub_parts_stage() {
        detail::apply_stage_outcome(package_, outcome_of(preservation::drop_unused_stub_parts(package_)),
                                    "BUG-331: falha ao remover as parts stub sem uso; pacote mantido como estava");
    }

    const Document& document_;
    std::optional<std::string_view> source_path_;
    storage::sqlite::Connection* db_ = nullptr;
    std::optional<std::string> key_;  // the document caches' key of the source path
    caches::PreservedEntries preserved_;
    std::optional<std::string> header_moved_to_;
    std::optional<std::string> footer_moved_to_;
    std::vector<writer::ImageMediaEntry> media_names_;
    std::string package_;
    writer::MarkerTables marker_tables_;
    notes::NoteAnchors footnote_refs_;
    notes::NoteAnchors endnote_refs_;
    bool notes_placed_ = false;
    std::vector<const Block*> marker_blocks_;  // raw blocks, section breaks and tables of contents
    bool raw_table_formatting_ = false;
    bool body_pictures_ = false;
    bool drop_caps_ = false;
    std::optional<DocsError> fatal_;
    std::map<std::string, std::pair<std::uint32_t, std::uint64_t>, std::less<>> base_parts_;
};

}  // namespace

Result<std::string, DocsError> write_docx(const Document& document, std::optional<std::string_view> source_path,
                                          storage::sqlite::Connection* db) {
    return Pipeline(document, source_path, db).run();
}

}  // namespace ondrel::docs::api

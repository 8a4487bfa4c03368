// The document save entry; see save_docx.hpp.
#include "docs/api/save_docx.hpp"

#include "core/fs/atomic_write.hpp"
#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "docs/api/write_docx.hpp"
#include "docs/caches/document_caches.hpp"
#include "docs/font_embed/font_embed.hpp"
#include "docs/package/font_provider.hpp"
#include "docs/passes/raw_xml_markers.hpp"
#include "docs/api/open_docx.hpp"
#include "storage/recent_documents.hpp"

namespace ondrel::docs::api {
namespace {

// Raw blocks the editor cannot change (chart placeholders aside).
std::size_t preserved_block_count(const Document& document) {
    std::size_t count = 0;
    for (const Block& block : document.blocks) {
        const auto* raw = std::get_if<RawXml>(&block.value);
        if (raw != nullptr && !passes::is_chart_placeholder(*raw)) ++count;
    }
    return count;
}

std::optional<DocsError> check_target(const std::filesystem::path& path) {
    const auto kind = storage::recent_document_kind(path);
    const std::string extension = file_extension(path);
    if (kind == storage::RecentDocumentKind::Xlsx) return DocsError(DocsError::UnsupportedExtension{"xlsx"});
    if (kind == storage::RecentDocumentKind::Pptx) return DocsError(DocsError::UnsupportedExtension{"pptx"});
    if (!kind) return DocsError(DocsError::UnsupportedExtension{extension});
    if (text::ascii_lower(extension) == "doc") {
        return DocsError(DocsError::LegacyDoc{
            "não é possível salvar em .doc (formato binário legado da suíte de referência 97-2003, sem suporte de "
            "escrita neste app); use \"Salvar como\" e escolha .docx"});
    }
    return std::nullopt;
}

// The document's fonts go into the finished package; a failure keeps the package without them.
void embed_document_fonts(std::string& package, const Document& document, const EmbedFonts& option) {
    auto embedded = font_embed::font_embed_pass(package, document, option.ligado, option.so_usados,
                                                [](std::string_view family, bool bold, bool italic) {
                                                    return registered_font_provider(family, bold, italic);
                                                });
    if (!embedded) {
        log::warn(kApiLogTarget, "falha ao embutir fontes; salvando sem elas", {{"error", embedded.error()}});
        return;
    }
    for (const std::string& family : embedded->license_blocked) {
        record_fidelity_warning("fonte_nao_embutida_licenca",
                                "A fonte \"" + family +
                                    "\" não foi embutida no arquivo: a licença dela não permite. Quem abrir o documento "
                                    "sem essa fonte verá uma substituta.",
                                family);
    }
    if (!embedded->embedded.empty() || !embedded->not_found.empty()) {
        log::info(kApiLogTarget, "save_docx: fontes embutidas",
                  {{"embutidas", static_cast<std::uint64_t>(embedded->embedded.size())},
                   {"nao_encontradas", static_cast<std::uint64_t>(embedded->not_found.size())}});
    }
    package = std::move(embedded->package);
}

Result<std::string, DocsError> save_steps(const std::filesystem::path& path,
                                          const std::optional<std::filesystem::path>& source, const Document& document,
                                          storage::sqlite::Connection* db, const std::optional<EmbedFonts>& embed_fonts) {
    if (auto refused = check_target(path)) return std::unexpected(std::move(*refused));
    caches::clear_variant_parts_written();
    const std::string source_text = caches::document_key(source.value_or(path));
    auto package = write_docx(document, source_text, db);
    if (!package) return std::unexpected(package.error());
    if (embed_fonts) embed_document_fonts(*package, document, *embed_fonts);
    // The macro project of a .docm comes with its own pass; until then the package goes on as
    // the pipeline built it.
    if (auto written = fs::write_file_atomically(path, *package); !written) {
        return std::unexpected(DocsError(DocsError::Robustness{written.error().message()}));
    }
    return std::move(*package);
}

}  // namespace

Result<std::vector<FidelityWarning>, DocsError> save_docx(const std::filesystem::path& path,
                                                         const std::optional<std::filesystem::path>& source,
                                                         const Document& document, storage::sqlite::Connection* db,
                                                         std::optional<EmbedFonts> embed_fonts) {
    FidelityScope scope;
    if (const std::size_t preserved = preserved_block_count(document); preserved > 0) {
        record_fidelity_warning("elemento_preservado_nao_editavel",
                                std::to_string(preserved) +
                                    " elemento(s) não-modelado(s) (SmartArt, equação, objeto incorporado ou desenho "
                                    "complexo) foram preservados exatamente como estavam no arquivo original, mas não "
                                    "são editáveis no Ondrel.",
                                std::string("corpo do documento"));
    }
    auto written = save_steps(path, source, document, db, embed_fonts);
    if (!written) {
        (void)scope.take_fidelity_report();
        return std::unexpected(written.error());
    }
    if (source && *source != path) caches::move_document_caches(*source, path);
    caches::refresh_caches_after_save(path);
    if (db != nullptr) storage::register_recent_document(*db, path, storage::RecentDocumentKind::Docx);
    log::info(kApiLogTarget, "save_docx OK",
              {{"path", text::to_utf8_lossy(path.string())},
               {"blocks", static_cast<std::uint64_t>(document.blocks.size())},
               {"bytes", static_cast<std::uint64_t>(written->size())}});
    std::vector<FidelityWarning> own = scope.take_fidelity_report();
    std::vector<FidelityWarning> all =
        caches::lookup_open_warnings(caches::document_key(source.value_or(path))).value_or(std::vector<FidelityWarning>{});
    all.insert(all.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    return all;
}

Result<std::string, DocsError> serialize_docx_for_autosave(const Document& document,
                                                           std::optional<std::string_view> source_path,
                                                           storage::sqlite::Connection* db) {
    auto package = write_docx(document, source_path, db);
    if (!package) return std::unexpected(package.error());
    log::info(kApiLogTarget, "serialize_docx_for_autosave OK (D90: pipeline completo)",
              {{"blocks", static_cast<std::uint64_t>(document.blocks.size())},
               {"bytes", static_cast<std::uint64_t>(package->size())},
               {"com_origem", source_path.has_value()}});
    return std::move(*package);
}

}  // namespace ondrel::docs::api

#include "slides/api/save_presentation.hpp"

#include "core/fs/atomic_write.hpp"
#include "core/log/log.hpp"
#include "core/time/clock.hpp"
#include "slides/api/open_presentation.hpp"
#include "slides/api/save_core.hpp"
#include "storage/recent_documents.hpp"

namespace ondrel::slides::api {
namespace {

// The cached images of the source, copied under the target so that the next save finds them.
void rekey_cached_images(ImageStores& stores, const std::string& source, const std::string& target) {
    auto cache = stores.cache().lock();
    if (!cache) return;
    std::vector<std::pair<std::string, std::string>> copies;
    (*cache)->walk([&](const ImageKey& key, const std::string& bytes) {
        if (key.presentation == source) copies.emplace_back(key.id, bytes);
        return false;
    });
    for (auto& [id, bytes] : copies) (*cache)->insert(ImageKey{target, std::move(id)}, std::move(bytes));
}

std::optional<std::string> key_of(const std::optional<std::filesystem::path>& path) {
    if (!path || path->empty()) return std::nullopt;
    return presentation_key(*path);
}

}  // namespace

Result<std::vector<FidelityWarning>, SlidesError> save_pptx(const std::filesystem::path& target,
                                                            const std::optional<std::filesystem::path>& source,
                                                            const Presentation& presentation,
                                                            storage::sqlite::Connection& database,
                                                            const std::optional<EmbedFontsOption>& embed_fonts,
                                                            ImageStores& stores, const FontSource& fonts,
                                                            const time::Clock& clock) {
    FidelityScope scope;
    if (auto refused = unsupported_pptx_extension(target)) return std::unexpected(std::move(*refused));
    const std::string target_key = presentation_key(target);
    const std::optional<std::string> source_key = key_of(source);
    auto bytes = build_pptx_bytes(presentation, {.target = target_key, .source = source_key}, &database, stores, clock);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    if (embed_fonts) {
        auto embedded = embed_pptx_fonts(*bytes, *embed_fonts, fonts, clock);
        if (!embedded) {
            const std::string prefix = embedded.error().kind == FontEmbedError::Kind::Io ? "io: " : "zip: ";
            return std::unexpected(
                SlidesError(SlidesError::ReadFile{target_key, prefix + embedded.error().message}));
        }
        *bytes = std::move(embedded->package);
        for (const std::string& typeface : embedded->refused) {
            record_fidelity_warning("fonte_nao_embutida_licenca",
                                    "A fonte \"" + typeface +
                                        "\" não foi embutida no arquivo: a licença dela não permite. Quem abrir a "
                                        "apresentação sem essa fonte verá uma substituta.",
                                    typeface);
        }
    }
    auto written = fs::write_file_atomically(target, *bytes);
    if (!written) return std::unexpected(SlidesError(SlidesError::Robustness{std::move(written.error())}));
    if (source_key && *source_key != target_key) rekey_cached_images(stores, *source_key, target_key);
    storage::register_recent_document(database, target, storage::RecentDocumentKind::Pptx);
    log::info("ondrel_slides::api", "save_pptx OK",
              {{"path", target_key}, {"slides", presentation.slides.size()}, {"bytes", bytes->size()}});
    return scope.take_fidelity_report();
}

Result<std::vector<FidelityWarning>, SlidesError> save_pptx(const std::filesystem::path& target,
                                                            const std::optional<std::filesystem::path>& source,
                                                            const Presentation& presentation,
                                                            storage::sqlite::Connection& database,
                                                            const std::optional<EmbedFontsOption>& embed_fonts) {
    // Until the application installs its font lookup, no font is found.
    const FontSource* installed = system_font_loader();
    const FontSource none = [](std::string_view, bool, bool) { return std::optional<std::string>(); };
    return save_pptx(target, source, presentation, database, embed_fonts, pptx_image_stores(),
                     installed ? *installed : none, time::system_clock());
}

Result<std::string, SlidesError> serialize_pptx_for_autosave(const Presentation& presentation,
                                                             const std::optional<std::filesystem::path>& source,
                                                             ImageStores& stores, const time::Clock& clock) {
    auto bytes = build_pptx_bytes(presentation, {.target = std::nullopt, .source = key_of(source)}, nullptr, stores,
                                  clock);
    if (!bytes) return bytes;
    log::info("ondrel_slides::api", "serialize_pptx_for_autosave OK (BUG-326: pipeline completo)",
              {{"original_path", source ? presentation_key(*source) : std::string()},
               {"slides", presentation.slides.size()},
               {"bytes", bytes->size()},
               {"com_origem", key_of(source).has_value()}});
    return bytes;
}

Result<std::string, SlidesError> serialize_pptx_for_autosave(const Presentation& presentation,
                                                             const std::optional<std::filesystem::path>& source) {
    return serialize_pptx_for_autosave(presentation, source, pptx_image_stores(), time::system_clock());
}

}  // namespace ondrel::slides::api

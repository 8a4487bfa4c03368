#include "slides/api/save_core.hpp"

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "core/time/clock.hpp"
#include "core/zip/writer.hpp"
#include "ooxml/app_properties.hpp"
#include "ooxml/core_properties.hpp"
#include "slides/api/healing.hpp"
#include "slides/api/linked_charts.hpp"
#include "slides/api/master_carry.hpp"
#include "slides/api/shape_utils.hpp"
#include "slides/api/open_presentation.hpp"
#include "slides/reader/package_entries.hpp"
#include "slides/writer/pptx_writer.hpp"
#include "slides/xml_preservation/package_edit.hpp"
#include "storage/settings.hpp"

namespace ondrel::slides::api {
namespace {

// The whole opened file, or none when it cannot be reached.
std::shared_ptr<const std::string> read_opened(const std::string& path) {
    std::error_code error;
    (void)std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(path, error)) return nullptr;
    auto bytes = read_whole_file(path);
    if (!bytes) {
        log::warn(save_log_target, "save_pptx: falha ao ler arquivo original para preservacao — escrevendo sem preservacao",
                  {{"path", path}, {"error", bytes.error().message()}});
        return nullptr;
    }
    return std::make_shared<const std::string>(std::move(*bytes));
}

std::size_t count_missing_images(const Presentation& presentation, ImageStores& stores, SaveSource& source) {
    std::size_t missing = 0;
    for (const Slide& slide : presentation.slides) {
        for (const Shape& shape : slide.shapes) {
            const auto* image = std::get_if<Shape::Image>(&shape.value);
            if (image && !image->image_id.empty() && !lookup_save_bytes(stores, source, image->image_id)) ++missing;
        }
    }
    return missing;
}

std::optional<std::string> author_setting(storage::sqlite::Connection* database) {
    if (!database) return std::nullopt;
    auto stored = storage::get_app_setting(*database, author_setting_key);
    if (!stored) {
        log::warn(save_log_target, "falha ao ler setting de autor — usando None",
                  {{"error", stored.error().message()}, {"setting", author_setting_key}});
        return std::nullopt;
    }
    if (!*stored) return std::nullopt;
    const std::string_view value = text::trim(**stored);
    if (value.empty()) return std::nullopt;
    return std::string(value);
}

ooxml::AppProperties slide_counts(const Presentation& presentation) {
    ooxml::AppProperties props;
    std::uint64_t notes = 0;
    std::uint64_t hidden = 0;
    for (const Slide& slide : presentation.slides) {
        if (slide.notes && !slide.notes->text_blocks.empty()) ++notes;
        if (slide.hidden) ++hidden;
    }
    props.slides = presentation.slides.size();
    props.notes = notes;
    props.hidden_slides = hidden;
    return props;
}

// The package with its core and application properties updated; the writers rewrite only their
// own parts, so pictures keep their compressed bytes.
std::string with_document_properties(std::string package, std::optional<std::string> author,
                                     const ooxml::AppProperties& counts, const time::Clock& clock) {
    if (auto cored = ooxml::update_core_properties(package, std::move(author), clock)) {
        package = std::move(*cored);
    } else {
        log::warn(save_log_target, "falha ao atualizar docProps/core.xml — salvando sem update de metadata",
                  {{"error", cored.error().message()}});
    }
    if (auto app = ooxml::write_app_properties(package, counts, clock)) {
        package = std::move(*app);
    } else {
        log::warn(save_log_target, "falha ao atualizar docProps/app.xml — salvando sem update de app properties",
                  {{"error", app.error().message()}});
    }
    return package;
}

}  // namespace

std::string_view main_content_type_for(std::string_view target_path) {
    const std::string name = std::filesystem::path(std::string(target_path)).filename().string();
    const std::size_t dot = name.rfind('.');
    if (name == ".." || dot == std::string::npos || dot == 0) return presentation_main_content_type;
    return text::equals_ignoring_ascii_case(std::string_view(name).substr(dot + 1), "potx")
               ? template_main_content_type
               : presentation_main_content_type;
}

std::string merge_preserved_pptx_entries(std::string written, std::shared_ptr<const std::string> opened,
                                         std::string_view path, const time::Clock& clock) {
    const auto give_up = [&](std::string_view message, std::string_view error, std::string detail) {
        log::warn(save_log_target, message, {{"path", path}, {"error", error}});
        record_fidelity_warning("preservacao_nao_aplicada", std::move(detail));
        return std::move(written);
    };
    auto preserved = extract_pptx_preserved_entries(std::move(opened));
    if (!preserved) {
        return give_up("save_pptx: falha ao extrair entries preservadas — escrevendo sem preservacao",
                       preserved.error().message(),
                       "Não foi possível ler os elementos não-modelados do arquivo original (comentários, mídia "
                       "incorporada, partes auxiliares) — o arquivo foi salvo sem eles.");
    }
    if (preserved->empty()) return written;
    auto merged = reinject_pptx_preserved_entries(written, *preserved, clock);
    if (!merged) {
        return give_up("save_pptx: falha ao mesclar entries preservadas — escrevendo sem preservacao",
                       merged.error().message(),
                       "Elementos não-modelados do arquivo original (comentários, mídia incorporada, partes "
                       "auxiliares) não puderam ser re-mesclados — o arquivo foi salvo sem eles.");
    }
    return std::move(*merged);
}

Result<std::string, SlidesError> build_pptx_bytes(const Presentation& presentation, const SavePaths& paths,
                                                  storage::sqlite::Connection* database, ImageStores& stores,
                                                  const time::Clock& clock) {
    const std::optional<std::string>& source_side = paths.source ? paths.source : paths.target;
    const std::optional<std::string>& target_side = paths.target ? paths.target : paths.source;

    SaveSource source{.path = source_side.value_or(""), .opened = nullptr, .index = std::nullopt, .archive = std::nullopt};
    if (source_side) {
        const auto key_before = content_index_key(*source_side);
        source.opened = read_opened(*source_side);
        // A file that changed while it was read gets no kept index.
        if (source.opened && key_before == content_index_key(*source_side)) source.index_key = key_before;
    }

    // The package whose masters, layouts and theme the saved file carries.
    std::shared_ptr<const std::string> origin = swap_template_origin(presentation, stores, source, clock);
    if (!origin) origin = source.opened;
    std::optional<MasterOverride> carried;
    if (origin) carried = extract_master_override(presentation, *origin, source.path);

    // The caller's presentation is copied only when the content type must change.
    const std::string_view wanted_type = main_content_type_for(target_side.value_or(""));
    std::optional<Presentation> retyped;
    if (presentation.main_part_content_type.value_or(std::string(presentation_main_content_type)) != wanted_type) {
        retyped = presentation;
        retyped->main_part_content_type = std::string(wanted_type);
    }
    const Presentation& effective = retyped ? *retyped : presentation;

    std::optional<Presentation> healed;
    if (carried && has_master_or_layout_parts(carried->parts)) {
        healed = heal_stamped_decorations(effective, origin, *carried, stores, source, clock);
    }
    const Presentation& to_write = healed ? *healed : effective;

    if (const std::size_t missing = count_missing_images(to_write, stores, source); missing > 0) {
        log::warn(save_log_target, "save_pptx: imagens sem bytes em cache — serão omitidas no arquivo gerado",
                  {{"path", target_side.value_or("")}, {"missing_count", static_cast<std::uint64_t>(missing)}});
        record_fidelity_warning("imagem_omitida_no_save",
                                std::to_string(missing) +
                                    " imagem(ns) da apresentação não têm dados disponíveis nesta sessão e foram "
                                    "omitidas do arquivo salvo.");
    }

    auto written = write_pptx(to_write, save_bytes_lookup(stores, source), clock);
    if (!written) return std::unexpected(SlidesError(std::move(written.error())));
    std::string package = std::move(*written);

    if (origin) package = merge_preserved_pptx_entries(std::move(package), origin, source.path, clock);
    if (origin && carried) {
        const UnhealedFallback fallback{healed ? &effective : nullptr, &stores, &source};
        package = apply_master_override(std::move(package), origin, std::move(*carried), source.path, fallback, clock);
    } else if (!origin && to_write.master_theme_edit) {
        package = apply_design_edit_to_written(std::move(package), to_write, clock);
    }

    package = declare_linked_chart_auto_update(std::move(package), clock);
    return with_document_properties(std::move(package), author_setting(database), slide_counts(effective), clock);
}

}  // namespace ondrel::slides::api

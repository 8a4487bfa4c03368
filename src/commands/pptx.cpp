// Handlers of the presentations: open, save, themes, layouts, images, media, ink, GIF export,
// presenter screens.
// Each handler is filled here with slots.fill(CommandArea::Slides, "<name>", body); see
// dispatcher.hpp.
#include "core/log/log.hpp"
#include "core/tasks/blocking_task.hpp"
#include "core/text/ascii.hpp"
#include "slides/api/insertion.hpp"
#include "slides/api/open_presentation.hpp"
#include "slides/api/save_presentation.hpp"
#include "slides/api/template_layouts.hpp"
#include "slides/media_probe.hpp"
#include "slides/theme/builtin_themes.hpp"
#include "slides/model/model_serde.hpp"
#include "src/commands/areas.hpp"
#include "src/commands/docs/docs_commands.hpp"
#include "src/commands/fidelity_answer.hpp"
#include "src/historico_de_versoes/captura.hpp"
#include "src/telas_da_apresentacao.hpp"
#include "storage/db_state.hpp"
#include "storage/recent_documents.hpp"
#include "storage/short_lived_connection.hpp"

namespace ondrel::app::commands {

using serde::Json;

namespace {

namespace slides_api = ondrel::slides::api;
using slides::Presentation;

Answer save_pptx(CommandCall& call) {
    auto path = call.record_arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto presentation = call.record_arg<Presentation>("presentation");
    if (!presentation) return std::unexpected(presentation.error());
    auto source = call.optional_record_arg<std::string>("sourcePath");
    if (!source) return std::unexpected(source.error());
    auto embed_fonts = call.optional_record_arg<slides::EmbedFontsOption>("embedFonts");
    if (!embed_fonts) return std::unexpected(embed_fonts.error());

    const historico::ContextoDoHistorico history{.pasta_de_dados = docs_area::data_folder(call),
                                                 .portatil = docs_area::portable_mode(call)};
    std::optional<std::filesystem::path> source_path;
    if (*source && !(*source)->empty()) source_path = std::filesystem::path(**source);
    return tasks::run_blocking_task([history, db = docs_area::shared_database(call),
                                     target = std::filesystem::path(std::move(*path)), source_path,
                                     presentation = std::move(*presentation),
                                     embed = *embed_fonts]() -> std::expected<Output, std::string> {
        using Warnings = std::vector<FidelityWarning>;
        const auto write_step = [&]() -> std::expected<Warnings, std::string> {
            return storage::with_short_lived_connection(
                history.pasta_de_dados, db,
                [&](storage::sqlite::Connection& connection) -> std::expected<Warnings, std::string> {
                    auto warnings = slides_api::save_pptx(target, source_path, presentation, connection, embed);
                    if (!warnings) return std::unexpected(warnings.error().message());
                    return std::move(*warnings);
                });
        };
        auto warnings = historico::salvar_com_historico(history, target, write_step);
        if (!warnings) return std::unexpected(std::move(warnings.error()));
        return Output(fidelity_warnings_answer(*warnings));
    });
}

Answer serialize_pptx_for_autosave(CommandCall& call) {
    // Required, but "" for a presentation that has no file yet.
    auto original = call.record_arg<std::string>("originalPath");
    if (!original) return std::unexpected(original.error());
    auto presentation = call.record_arg<Presentation>("presentation");
    if (!presentation) return std::unexpected(presentation.error());
    return tasks::run_blocking_task([presentation = std::move(*presentation),
                                     original = std::move(*original)]() -> std::expected<Output, std::string> {
        const std::optional<std::filesystem::path> source =
            original.empty() ? std::nullopt : std::optional<std::filesystem::path>(original);
        auto bytes = slides_api::serialize_pptx_for_autosave(presentation, source);
        if (!bytes) return std::unexpected(bytes.error().message());
        return Output::bytes(std::vector<unsigned char>(bytes->begin(), bytes->end()));
    });
}

// Only the recent-documents entry needs the database, so the file is read and parsed without the
// shared lock: a large presentation must not hold up every window's database commands. A lock
// that an earlier task left failed still refuses the open before anything is read.
Answer open_pptx(CommandCall& call) {
    auto path = call.record_arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    return tasks::run_blocking_task([db = *db, path = std::filesystem::path(std::move(*path))]() -> std::expected<Output, std::string> {
        if (db->is_poisoned()) return std::unexpected("lock DB: " + PoisonError{}.message());
        if (auto refused = slides_api::unsupported_pptx_extension(path)) return std::unexpected(refused->message());
        auto loaded = slides_api::load_pptx_file(path);
        if (!loaded) return std::unexpected(loaded.error().message());
        {
            auto connection = db->lock();
            if (!connection) return std::unexpected("lock DB: " + connection.error().message());
            storage::register_recent_document(**connection, path, storage::RecentDocumentKind::Pptx);
        }
        log::info("ondrel_slides::api", "open_pptx OK (D12: lazy images via cache)",
                  {{"path", ondrel::fs::display_path(path)}, {"slides", loaded->presentation.slides.size()}, {"images", loaded->image_count}});
        return Output::json_text(serde::to_json(loaded->presentation));
    });
}

Answer open_pptx_template(CommandCall& call) {
    auto path = call.record_arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    return tasks::run_blocking_task([path = std::filesystem::path(std::move(*path))]() -> std::expected<Output, std::string> {
        auto presentation = slides_api::open_pptx_template(path);
        if (!presentation) return std::unexpected(presentation.error().message());
        return Output::json_text(serde::to_json(*presentation));
    });
}

Answer change_slide_layout(CommandCall& call) {
    auto presentation = call.record_arg<Presentation>("presentation");
    if (!presentation) return std::unexpected(presentation.error());
    auto slide = call.record_arg<std::uint64_t>("slideIdx");
    if (!slide) return std::unexpected(slide.error());
    auto layout = call.record_arg<std::string>("layoutId");
    if (!layout) return std::unexpected(layout.error());
    auto changed = slides_api::change_slide_layout(*presentation, static_cast<std::size_t>(*slide), *layout);
    if (!changed) return std::unexpected(changed.error().message());
    return Output::null();
}

// A JSON array of byte values (0 to 255) as bytes.
std::expected<std::string, std::string> byte_arg(CommandCall& call, std::string_view key) {
    auto bytes = call.record_arg<std::vector<std::uint8_t>>(key);
    if (!bytes) return std::unexpected(bytes.error());
    return std::string(bytes->begin(), bytes->end());
}

std::expected<std::optional<std::string>, std::string> optional_byte_arg(CommandCall& call, std::string_view key) {
    auto bytes = call.optional_record_arg<std::vector<std::uint8_t>>(key);
    if (!bytes) return std::unexpected(bytes.error());
    if (!*bytes) return std::optional<std::string>();
    return std::optional<std::string>(std::string((*bytes)->begin(), (*bytes)->end()));
}

// The arguments every insertion takes around what it inserts.
struct InsertionTarget {
    Presentation presentation;
    std::string path;
    std::uint64_t slide = 0;
};

std::expected<InsertionTarget, std::string> insertion_target(CommandCall& call) {
    auto presentation = call.record_arg<Presentation>("presentation");
    if (!presentation) return std::unexpected(presentation.error());
    auto path = call.record_arg<std::string>("presentationPath");
    if (!path) return std::unexpected(path.error());
    auto slide = call.record_arg<std::uint64_t>("slideIdx");
    if (!slide) return std::unexpected(slide.error());
    return InsertionTarget{std::move(*presentation), std::move(*path), *slide};
}

std::expected<std::pair<std::int64_t, std::int64_t>, std::string> corner_args(CommandCall& call) {
    auto x = call.record_arg<std::int64_t>("xEmu");
    if (!x) return std::unexpected(x.error());
    auto y = call.record_arg<std::int64_t>("yEmu");
    if (!y) return std::unexpected(y.error());
    return std::pair{*x, *y};
}

Json image_id_answer(const std::pair<std::string, std::string>& image) {
    Json out = Json::object_as_written();
    out.push_member("image_id", image.first);
    out.push_member("mime_type", image.second);
    return out;
}

// Insertions answer what was created; the presentation they changed is the call's own copy.
template <class T>
Answer record_answer(const Result<T, slides::SlidesError>& result) {
    if (!result) return std::unexpected(result.error().message());
    return Output::json_text(serde::to_json(*result));
}

// The theme's placeholders carry the language of the locale's first two letters, any case:
// English, Spanish, or Portuguese for every other locale.
std::string_view theme_language(std::string_view locale) {
    const std::string prefix = text::ascii_lower(locale.substr(0, 2));
    if (prefix == "en") return "en-US";
    if (prefix == "es") return "es-ES";
    return "pt-BR";
}

Answer new_presentation_with_theme(CommandCall& call) {
    auto theme = call.record_arg<std::string>("themeId");
    if (!theme) return std::unexpected(theme.error());
    auto variant = call.record_arg<std::uint32_t>("variant");
    if (!variant) return std::unexpected(variant.error());
    auto locale = call.record_arg<std::string>("locale");
    if (!locale) return std::unexpected(locale.error());
    return tasks::run_blocking_task([theme = std::move(*theme), variant = *variant,
                                     language = std::string(theme_language(*locale))]() -> std::expected<Output, std::string> {
        auto presentation = slides::build_themed_presentation(theme, variant, language);
        if (!presentation) return std::unexpected(presentation.error().message());
        return Output::json_text(serde::to_json(*presentation));
    });
}

Answer new_presentation(CommandCall&) { return Output::json_text(serde::to_json(slides_api::new_presentation())); }

Answer add_pptx_slide(CommandCall& call) {
    auto presentation = call.record_arg<Presentation>("presentation");
    if (!presentation) return std::unexpected(presentation.error());
    auto layout = call.record_arg<std::string>("layoutId");
    if (!layout) return std::unexpected(layout.error());
    auto index = slides_api::add_pptx_slide(*presentation, *layout);
    if (!index) return std::unexpected(index.error().message());
    return Json(static_cast<std::uint64_t>(*index));
}

Answer insert_pptx_image(CommandCall& call) {
    auto target = insertion_target(call);
    if (!target) return std::unexpected(target.error());
    auto file = call.record_arg<std::string>("filePath");
    if (!file) return std::unexpected(file.error());
    auto corner = corner_args(call);
    if (!corner) return std::unexpected(corner.error());
    return record_answer(slides_api::insert_pptx_image(target->presentation, target->path, target->slide,
                                                       std::filesystem::path(*file), corner->first, corner->second));
}

Answer insert_pptx_image_bytes(CommandCall& call) {
    auto target = insertion_target(call);
    if (!target) return std::unexpected(target.error());
    auto bytes = byte_arg(call, "bytes");
    if (!bytes) return std::unexpected(bytes.error());
    auto corner = corner_args(call);
    if (!corner) return std::unexpected(corner.error());
    auto svg = optional_byte_arg(call, "svgBytes");
    if (!svg) return std::unexpected(svg.error());
    if (*svg) {
        return record_answer(slides_api::insert_pptx_svg_image_bytes(target->presentation, target->path, target->slide,
                                                                     std::move(*bytes), std::move(**svg), corner->first,
                                                                     corner->second));
    }
    return record_answer(slides_api::insert_pptx_image_bytes(target->presentation, target->path, target->slide,
                                                             std::move(*bytes), corner->first, corner->second));
}

Answer cache_pptx_image_bytes(CommandCall& call) {
    auto path = call.record_arg<std::string>("presentationPath");
    if (!path) return std::unexpected(path.error());
    auto bytes = byte_arg(call, "bytes");
    if (!bytes) return std::unexpected(bytes.error());
    auto cached = slides_api::cache_image_bytes(*path, std::move(*bytes));
    if (!cached) return std::unexpected(cached.error().message());
    return image_id_answer(*cached);
}

Answer replace_pptx_image(CommandCall& call) {
    auto path = call.record_arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto new_image = call.record_arg<std::string>("newImagePath");
    if (!new_image) return std::unexpected(new_image.error());
    // The new picture's bytes are kept for the whole session, so an oversized file is refused
    // from its size alone, before it is read.
    std::error_code size_error;
    const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(*new_image), size_error);
    if (!size_error && size > slides::max_image_bytes) {
        return std::unexpected(
            slides::SlidesError(slides::ImageValidationError{slides::ImageValidationError::TooLarge{size}}).message());
    }
    auto replaced = slides_api::replace_image_in_cache(*path, std::filesystem::path(*new_image));
    if (!replaced) return std::unexpected(replaced.error().message());
    return image_id_answer(*replaced);
}

Answer read_pptx_image(CommandCall& call) {
    auto path = call.record_arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto image_id = call.record_arg<std::string>("imageId");
    if (!image_id) return std::unexpected(image_id.error());
    auto bytes = slides_api::read_pptx_image_bytes(*path, *image_id);
    if (!bytes) return std::unexpected("imagem '" + *image_id + "' indisponível pra '" + *path + "'");
    return Output::bytes(std::vector<unsigned char>(bytes->begin(), bytes->end()));
}

// The text of an SVG file the user chose, refused when it could not be shown safely.
Answer read_pptx_svg_file(CommandCall& call) {
    auto path = call.record_arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto svg = slides::read_svg_file(std::filesystem::path(*path));
    if (!svg) return std::unexpected(svg.error().message());
    return Json(std::move(*svg));
}

Answer insert_pptx_media(CommandCall& call) {
    auto target = insertion_target(call);
    if (!target) return std::unexpected(target.error());
    auto file = call.record_arg<std::string>("filePath");
    if (!file) return std::unexpected(file.error());
    auto kind = call.record_arg<slides::MediaKind>("kind");
    if (!kind) return std::unexpected(kind.error());
    auto corner = corner_args(call);
    if (!corner) return std::unexpected(corner.error());
    return record_answer(slides_api::insert_media_file(target->presentation, target->path, target->slide,
                                                       std::filesystem::path(*file), *kind, corner->first, corner->second));
}

Answer insert_pptx_media_bytes(CommandCall& call) {
    auto target = insertion_target(call);
    if (!target) return std::unexpected(target.error());
    auto bytes = byte_arg(call, "bytes");
    if (!bytes) return std::unexpected(bytes.error());
    auto kind = call.record_arg<slides::MediaKind>("kind");
    if (!kind) return std::unexpected(kind.error());
    auto corner = corner_args(call);
    if (!corner) return std::unexpected(corner.error());
    auto extras = call.record_arg<slides::MediaInsertExtras>("extras");
    if (!extras) return std::unexpected(extras.error());
    return record_answer(slides_api::insert_media_bytes(target->presentation, target->path, target->slide, std::move(*bytes),
                                                        *kind, corner->first, corner->second, std::move(*extras)));
}

// Strokes are arrays of [x, y] points in EMU; an empty stroke is allowed.
std::expected<std::vector<slides::InkStroke>, std::string> strokes_arg(CommandCall& call) {
    auto found = call.record_value("strokes", false);
    if (!found) return std::unexpected(found.error());
    const Json* value = *found;
    const auto bad = [&call](std::string_view reason) { return std::unexpected(call.record_error("strokes", reason)); };
    if (!value->is_array()) return bad("esperado um array de traços");
    std::vector<slides::InkStroke> strokes;
    for (const Json& stroke : value->items()) {
        if (!stroke.is_array()) return bad("cada traço deve ser um array de pontos");
        slides::InkStroke points;
        for (const Json& point : stroke.items()) {
            if (!point.is_array() || point.size() != 2 || !point.items()[0].is_number() || !point.items()[1].is_number()) {
                return bad("cada ponto deve ser um par de números [x, y]");
            }
            points.emplace_back(point.items()[0].as_f64(), point.items()[1].as_f64());
        }
        strokes.push_back(std::move(points));
    }
    return strokes;
}

Answer build_pptx_ink(CommandCall& call) {
    auto path = call.record_arg<std::string>("presentationPath");
    if (!path) return std::unexpected(path.error());
    auto strokes = strokes_arg(call);
    if (!strokes) return std::unexpected(strokes.error());
    auto color = call.record_arg<std::string>("color");
    if (!color) return std::unexpected(color.error());
    auto width = call.record_arg<double>("widthEmu");
    if (!width) return std::unexpected(width.error());
    auto shape_id = call.record_arg<std::uint32_t>("shapeId");
    if (!shape_id) return std::unexpected(shape_id.error());
    auto fallback = optional_byte_arg(call, "fallbackPng");
    if (!fallback) return std::unexpected(fallback.error());
    auto ink = slides_api::build_ink_annotation(*path, *strokes, *color, *width, *shape_id, std::move(*fallback));
    if (!ink) return std::unexpected(ink.error().message());
    if (!*ink) return Output::null();
    return Output::json_text(serde::to_json(**ink));
}

std::expected<std::optional<MonitorKey>, std::string> monitor_preference(CommandCall& call, std::string_view key) {
    auto value = call.optional_arg<Json>(key);
    if (!value) return std::unexpected(value.error());
    if (!*value) return std::optional<MonitorKey>();
    auto parsed = monitor_key_from_json(**value);
    if (!parsed) return std::unexpected(call.argument_error(key, parsed.error()));
    return std::optional<MonitorKey>(std::move(*parsed));
}

Answer open_presenter_window(CommandCall& call) {
    auto label = open_presenter_view(call.host(), call.window_label());
    if (!label) return std::unexpected(label.error());
    return Json(*label);
}

Answer arrange_presentation_screens(CommandCall& call) {
    auto audience = monitor_preference(call, "audience");
    if (!audience) return std::unexpected(audience.error());
    auto presenter = monitor_preference(call, "presenter");
    if (!presenter) return std::unexpected(presenter.error());
    auto swap = call.arg<bool>("swap");
    if (!swap) return std::unexpected(swap.error());
    auto arranged = arrange_screens(call.host(), call.window_label(), *audience, *presenter, *swap);
    if (!arranged) return std::unexpected(arranged.error());
    if (!*arranged) return Output::null();
    return arrangement_json(**arranged);
}

Answer restore_presentation_screens(CommandCall& call) {
    auto x = call.arg<int32_t>("originX");
    if (!x) return std::unexpected(x.error());
    auto y = call.arg<int32_t>("originY");
    if (!y) return std::unexpected(y.error());
    auto maximized = call.arg<bool>("wasMaximized");
    if (!maximized) return std::unexpected(maximized.error());
    auto fullscreen = call.arg<bool>("wasFullscreen");
    if (!fullscreen) return std::unexpected(fullscreen.error());
    auto restored = restore_window_geometry(call.host(), call.window_label(), *x, *y, *maximized, *fullscreen);
    if (!restored) return std::unexpected(restored.error());
    return Output::null();
}

}  // namespace

void register_pptx_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Slides, "save_pptx", save_pptx);
    slots.fill(CommandArea::Slides, "serialize_pptx_for_autosave", serialize_pptx_for_autosave);
    slots.fill(CommandArea::Slides, "open_pptx", open_pptx);
    slots.fill(CommandArea::Slides, "open_pptx_template", open_pptx_template);
    slots.fill(CommandArea::Slides, "new_presentation_with_theme", new_presentation_with_theme);
    slots.fill(CommandArea::Slides, "change_slide_layout", change_slide_layout);
    slots.fill(CommandArea::Slides, "new_presentation", new_presentation);
    slots.fill(CommandArea::Slides, "add_pptx_slide", add_pptx_slide);
    slots.fill(CommandArea::Slides, "insert_pptx_image", insert_pptx_image);
    slots.fill(CommandArea::Slides, "insert_pptx_image_bytes", insert_pptx_image_bytes);
    slots.fill(CommandArea::Slides, "cache_pptx_image_bytes", cache_pptx_image_bytes);
    slots.fill(CommandArea::Slides, "replace_pptx_image", replace_pptx_image);
    slots.fill(CommandArea::Slides, "read_pptx_image", read_pptx_image);
    slots.fill(CommandArea::Slides, "read_pptx_svg_file", read_pptx_svg_file);
    slots.fill(CommandArea::Slides, "insert_pptx_media", insert_pptx_media);
    slots.fill(CommandArea::Slides, "insert_pptx_media_bytes", insert_pptx_media_bytes);
    slots.fill(CommandArea::Slides, "build_pptx_ink", build_pptx_ink);
    slots.fill(CommandArea::Slides, "open_presenter_window", open_presenter_window);
    slots.fill(CommandArea::Slides, "arrange_presentation_screens", arrange_presentation_screens);
    slots.fill(CommandArea::Slides, "restore_presentation_screens", restore_presentation_screens);
}

}  // namespace ondrel::app::commands

// Handlers of the presentations: open, save, themes, layouts, images, media, ink, GIF export,
// presenter screens.
// Each handler is filled here with slots.fill(CommandArea::Slides, "<name>", body); see
// dispatcher.hpp.
#include "core/tasks/blocking_task.hpp"
#include "slides/api/save_presentation.hpp"
#include "slides/api/template_layouts.hpp"
#include "slides/model/model_serde.hpp"
#include "src/commands/areas.hpp"
#include "src/commands/docs/docs_commands.hpp"
#include "src/historico_de_versoes/captura.hpp"
#include "src/telas_da_apresentacao.hpp"
#include "storage/short_lived_connection.hpp"

namespace ondrel::app::commands {

using serde::Json;

namespace {

namespace slides_api = ondrel::slides::api;
using slides::Presentation;

Json fidelity_warning_json(const FidelityWarning& warning) {
    Json out = Json::object_as_written();
    out.push_member("kind", warning.kind);
    out.push_member("detail", warning.detail);
    if (warning.location) out.push_member("location", *warning.location);
    return out;
}

Answer save_pptx(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto presentation = call.record_arg<Presentation>("presentation");
    if (!presentation) return std::unexpected(presentation.error());
    auto source = call.optional_arg<std::string>("sourcePath");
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
        Json list = Json::array();
        for (const FidelityWarning& warning : *warnings) list.push_back(fidelity_warning_json(warning));
        Json answer = Json::object_as_written();
        answer.push_member("warnings", std::move(list));
        return Output(std::move(answer));
    });
}

Answer serialize_pptx_for_autosave(CommandCall& call) {
    auto presentation = call.record_arg<Presentation>("presentation");
    if (!presentation) return std::unexpected(presentation.error());
    auto original = call.optional_arg<std::string>("originalPath");
    if (!original) return std::unexpected(original.error());
    return tasks::run_blocking_task([presentation = std::move(*presentation),
                                     original = original->value_or("")]() -> std::expected<Output, std::string> {
        const std::optional<std::filesystem::path> source =
            original.empty() ? std::nullopt : std::optional<std::filesystem::path>(original);
        auto bytes = slides_api::serialize_pptx_for_autosave(presentation, source);
        if (!bytes) return std::unexpected(bytes.error().message());
        return Output::bytes(std::vector<unsigned char>(bytes->begin(), bytes->end()));
    });
}

Answer open_pptx_template(CommandCall& call) {
    auto path = call.arg<std::string>("path");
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
    auto slide = call.arg<std::uint64_t>("slideIdx");
    if (!slide) return std::unexpected(slide.error());
    auto layout = call.arg<std::string>("layoutId");
    if (!layout) return std::unexpected(layout.error());
    auto changed = slides_api::change_slide_layout(*presentation, static_cast<std::size_t>(*slide), *layout);
    if (!changed) return std::unexpected(changed.error().message());
    return Output::null();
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
    slots.fill(CommandArea::Slides, "open_pptx_template", open_pptx_template);
    slots.fill(CommandArea::Slides, "change_slide_layout", change_slide_layout);
    slots.fill(CommandArea::Slides, "open_presenter_window", open_presenter_window);
    slots.fill(CommandArea::Slides, "arrange_presentation_screens", arrange_presentation_screens);
    slots.fill(CommandArea::Slides, "restore_presentation_screens", restore_presentation_screens);
}

}  // namespace ondrel::app::commands

// Handlers of the presentations: open, save, themes, layouts, images, media, ink, GIF export,
// presenter screens.
// Each handler is filled here with slots.fill(CommandArea::Slides, "<name>", body); see
// dispatcher.hpp.
#include "src/commands/areas.hpp"
#include "src/telas_da_apresentacao.hpp"

namespace ondrel::app::commands {

using serde::Json;

namespace {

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
    slots.fill(CommandArea::Slides, "open_presenter_window", open_presenter_window);
    slots.fill(CommandArea::Slides, "arrange_presentation_screens", arrange_presentation_screens);
    slots.fill(CommandArea::Slides, "restore_presentation_screens", restore_presentation_screens);
}

}  // namespace ondrel::app::commands

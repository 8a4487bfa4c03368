// Handlers of the commands answered inside the dispatcher itself: the presentation editor's image
// removal notice, the monitors for the presenter view and the system's font families.
// Each handler is filled here with slots.fill(CommandArea::Dispatch, "<name>", body); see
// dispatcher.hpp.
#include "core/log/log.hpp"
#include "src/commands/areas.hpp"
#include "src/commands/fonts/system_font_families.hpp"
#include "src/telas_da_apresentacao.hpp"

namespace ondrel::app::commands {

using serde::Json;

namespace {

// The presentation model lives in the front end, which removes the image itself: the back end
// only notes the call and touches nothing.
Answer delete_pptx_image(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto slide = call.arg<uint64_t>("slideIdx");
    if (!slide) return std::unexpected(slide.error());
    auto shape = call.arg<uint64_t>("shapeIdx");
    if (!shape) return std::unexpected(shape.error());
    log::info("ondrel_lib::commands::pptx", "delete_pptx_image: hook backend (no-op — AST mutação é frontend store)",
              {{"path", *path}, {"slide_idx", *slide}, {"shape_idx", *shape}});
    return Output::null();
}

Answer list_presentation_monitors(CommandCall& call) {
    auto survey = listar_monitores(call.host(), call.window_label());
    if (!survey) return std::unexpected(survey.error());
    Json monitors = Json::array();
    for (const MonitorInfo& m : survey->monitors) monitors.push_back(monitor_info_json(m));
    Json answer = Json::object_as_written();
    answer.push_member("monitors", std::move(monitors));
    answer.push_member("current", current_monitor_index(survey->monitors, survey->current));
    return answer;
}

Answer list_system_fonts(CommandCall&) {
    Json list = Json::array();
    for (const std::string& family : system_font_families()) list.push_back(Json(family));
    return list;
}

}  // namespace

void register_dispatch_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Dispatch, "delete_pptx_image", delete_pptx_image);
    slots.fill(CommandArea::Dispatch, "list_presentation_monitors", list_presentation_monitors);
    slots.fill(CommandArea::Dispatch, "list_system_fonts", list_system_fonts);
}

}  // namespace ondrel::app::commands

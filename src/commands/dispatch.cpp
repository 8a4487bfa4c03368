// Handlers of the commands answered inside the dispatcher itself: the presentation editor's image
// removal notice, the monitors for the presenter view, the system's font families, the local task
// list, the iCalendar attachment of an invitation and the mailbox overview.
// Each handler is filled here with slots.fill(CommandArea::Dispatch, "<name>", body); see
// dispatcher.hpp.
#include "core/log/log.hpp"
#include "src/commands/areas.hpp"
#include "src/commands/fonts/system_font_families.hpp"
#include "mail/calendar/ical_writer.hpp"
#include "mail/mailbox_commands.hpp"
#include "serde/serde.hpp"
#include "src/commands/shell/shell_commands.hpp"
#include "src/telas_da_apresentacao.hpp"
#include "storage/tasks.hpp"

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

// A task row with its optional keys left out when empty, never written as null.
Json task_json(const storage::TaskRow& row) {
    Json task = Json::object_as_written();
    auto optional = [&](std::string_view key, const std::optional<std::string>& value) {
        if (value) task.push_member(key, *value);
    };
    task.push_member("id", row.id);
    task.push_member("title", row.title);
    optional("due_date", row.due_date);
    task.push_member("completed", row.completed);
    optional("notes", row.notes);
    optional("start_date", row.start_date);
    task.push_member("status", row.status);
    task.push_member("percent_complete", row.percent_complete);
    optional("reminder_at", row.reminder_at);
    task.push_member("created_at", row.created_at);
    task.push_member("updated_at", row.updated_at);
    return task;
}

Answer tasks_list(CommandCall& call) {
    auto limit = call.arg<std::uint32_t>("limit");
    if (!limit) return std::unexpected(limit.error());
    // The storage query reads 0 as its default page; here 0 asks for nothing.
    if (*limit == 0) return Json::array();
    auto rows = with_database(call, [&](auto& db) { return storage::list_tasks(db, *limit); });
    if (!rows) return std::unexpected(rows.error());
    Json list = Json::array();
    for (const storage::TaskRow& row : *rows) list.push_back(task_json(row));
    return list;
}

Answer calendar_build_attachment_ics(CommandCall& call) {
    auto events = call.record_arg<std::vector<mail::calendar::CalendarEvent>>("events");
    if (!events) return std::unexpected(events.error());
    return Json(mail::calendar::write_vcalendar(*events));
}

Answer fetch_mailbox(CommandCall&) {
    return Output::json_text("{\"folders\":" + serde::to_json(mail::stub_mailbox()) + "}");
}

}  // namespace

void register_dispatch_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Dispatch, "delete_pptx_image", delete_pptx_image);
    slots.fill(CommandArea::Dispatch, "list_presentation_monitors", list_presentation_monitors);
    slots.fill(CommandArea::Dispatch, "list_system_fonts", list_system_fonts);
    slots.fill(CommandArea::Dispatch, "tasks_list", tasks_list);
    slots.fill(CommandArea::Dispatch, "calendar_build_attachment_ics", calendar_build_attachment_ics);
    slots.fill(CommandArea::Dispatch, "fetch_mailbox", fetch_mailbox);
}

}  // namespace ondrel::app::commands

// An invitation attachment opened as the event it describes, so the front end can show and answer
// it. Only the first complete event counts; nothing is stored and nothing leaves the machine.
#include "mail/calendar/event.hpp"
#include "mail/calendar/ical_reader.hpp"
#include "serde/serde.hpp"
#include "src/commands/organizador/frame.hpp"

namespace ondrel::app::commands::organizador {

namespace {

Answer mail_parse_invite_ics(CommandCall& call) {
    auto text = call.record_arg<std::string>("icsText");
    if (!text) return std::unexpected(text.error());
    auto events = mail::calendar::parse_ics_events(*text);
    if (events.empty()) return std::unexpected("anexo .ics não contém VEVENT válido (esperava UID + DTSTART)");
    return Output::json_text(serde::to_json(events.front()));
}

}  // namespace

void register_invite_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Organiser, "mail_parse_invite_ics", mail_parse_invite_ics);
}

}  // namespace ondrel::app::commands::organizador

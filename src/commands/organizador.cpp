// Handlers of the organiser: contacts, groups, calendar files, tasks, drafts, templates, quick
// parts, categories, search folders, scheduled mail.
// Each handler is filled here with slots.fill(CommandArea::Organiser, "<name>", body); see
// dispatcher.hpp.
#include "src/commands/areas.hpp"

namespace ondrel::app::commands {

void register_organizador_commands([[maybe_unused]] CommandSlots& slots) {}

}  // namespace ondrel::app::commands

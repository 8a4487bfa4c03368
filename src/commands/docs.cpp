// Handlers of the word processor: open, save, import, export, mail merge, compare, spelling, grammar, glossaries, autotext.
// Each handler is filled here with slots.fill(CommandArea::Docs, "<name>", body); see dispatcher.hpp.
#include "src/commands/areas.hpp"

namespace ondrel::app::commands {

void register_docs_commands([[maybe_unused]] CommandSlots& slots) {}

}  // namespace ondrel::app::commands

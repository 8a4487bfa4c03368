// Handlers of the word processor: open, save, import, export, mail merge, compare, spelling,
// grammar, glossaries, autotext.
// Each handler is filled here with slots.fill(CommandArea::Docs, "<name>", body); see
// dispatcher.hpp.
#include "src/commands/areas.hpp"
#include "src/commands/docs/importar_pdf.hpp"
#include "src/commands/shell/shell_commands.hpp"

namespace ondrel::app::commands {

void register_docs_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Docs, "autotexto_listar", autotexto_listar);
    slots.fill(CommandArea::Docs, "document_import_pdf", document_import_pdf);
}

}  // namespace ondrel::app::commands

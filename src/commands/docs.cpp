// Handlers of the word processor: open, save, import, export, mail merge, compare, spelling,
// grammar, glossaries, autotext. The handlers live in src/commands/docs/, one file per group;
// each group fills its slots with slots.fill(CommandArea::Docs, "<name>", body) (dispatcher.hpp).
#include "src/commands/areas.hpp"
#include "src/commands/docs/docs_commands.hpp"
#include "src/commands/docs/importar_pdf.hpp"
#include "src/commands/shell/shell_commands.hpp"

namespace ondrel::app::commands {

void register_docs_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Docs, "autotexto_listar", autotexto_listar);
    docs_area::register_open_commands(slots);
    docs_area::register_save_commands(slots);
    docs_area::register_file_commands(slots);
    docs_area::register_compare_merge_commands(slots);
    docs_area::register_conversion_commands(slots);
    slots.fill(CommandArea::Docs, "document_import_pdf", document_import_pdf);
}

}  // namespace ondrel::app::commands

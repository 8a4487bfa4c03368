// The CSV import dialog's first looks at a file: its measure (records, widest record, bytes),
// which the front end can watch and stop through the job registry, and its head for the preview.
// Both bodies run on the blocking pool; nothing is kept between calls.
#include "core/tasks/blocking_task.hpp"
#include "core/text/utf8.hpp"
#include "sheets/consulta/csv_dados.hpp"
#include "sheets/csv_import.hpp"
#include "src/commands/sheets_consulta/commands.hpp"
#include "src/commands/sheets_consulta/registry.hpp"

namespace ondrel::app::commands {

namespace {

using serde::Json;

// The one character of `delimiter`; anything else is an argument error.
std::expected<char32_t, std::string> delimiter_arg(const CommandCall& call) {
    auto text = call.arg<std::string>("delimiter");
    if (!text) return std::unexpected(std::move(text.error()));
    std::size_t at = 0;
    const char32_t c = text->empty() ? 0 : text::next_code_point(*text, at);
    if (text->empty() || at != text->size()) return std::unexpected(call.argument_error("delimiter", "esperado um único caractere"));
    return c;
}

Answer contar_linhas(CommandCall& call) {
    auto id = call.arg<std::string>("id");
    if (!id) return std::unexpected(std::move(id.error()));
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(std::move(path.error()));
    auto delimiter = delimiter_arg(call);
    if (!delimiter) return std::unexpected(std::move(delimiter.error()));
    auto counted = tasks::run_blocking_task(
        [id = std::move(*id), path = std::move(*path), delimiter = *delimiter]() -> std::expected<Json, std::string> {
            const auto job = sheets_consulta::registrar_consulta(id);
            auto count = sheets::consulta::contar_linhas_csv(path, delimiter, job.controle());
            if (!count) return std::unexpected(count.error().message());
            Json answer = Json::object_as_written();
            answer.push_member("registros", count->registros);
            answer.push_member("colunas", count->colunas);
            answer.push_member("bytes", count->bytes);
            return answer;
        });
    if (!counted) return std::unexpected(std::move(counted.error()));
    return std::move(*counted);
}

Answer read_csv_head(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(std::move(path.error()));
    auto encoding = call.record_arg<sheets::CsvEncoding>("encoding");
    if (!encoding) return std::unexpected(std::move(encoding.error()));
    auto max_bytes = call.optional_arg<std::uint64_t>("maxBytes");
    if (!max_bytes) return std::unexpected(std::move(max_bytes.error()));
    constexpr std::uint64_t kDefaultHead = 1048576;
    auto text = tasks::run_blocking_task([path = std::move(*path), encoding = *encoding,
                                          limit = max_bytes->value_or(kDefaultHead)]() {
        return sheets::read_csv_head(path, encoding, limit);
    });
    if (!text) return std::unexpected(std::move(text.error()));
    return Json(std::move(*text));
}

}  // namespace

void register_sheets_consulta_data_commands(CommandSlots& slots) {
    slots.fill(CommandArea::SheetsData, "sheets_csv_contar_linhas", contar_linhas);
    slots.fill(CommandArea::SheetsData, "sheets_read_csv_head", read_csv_head);
    register_sheets_consulta_query_commands(slots);
}

void register_sheets_consulta_service_commands(CommandSlots& slots) {
    slots.fill(CommandArea::SheetsServices, "sheets_consulta_progresso", [](CommandCall& call) -> Answer {
        auto id = call.arg<std::string>("id");
        if (!id) return std::unexpected(std::move(id.error()));
        const auto progress = sheets_consulta::progresso_da_consulta(*id);
        return progress ? Json(*progress) : Json();
    });
    slots.fill(CommandArea::SheetsServices, "sheets_consulta_cancelar", [](CommandCall& call) -> Answer {
        auto id = call.arg<std::string>("id");
        if (!id) return std::unexpected(std::move(id.error()));
        return Json(sheets_consulta::cancelar_consulta(*id));
    });
    register_sheets_consulta_release_command(slots);
}

}  // namespace ondrel::app::commands

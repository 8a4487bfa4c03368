// The data files that become one new sheet for the front end to insert: JSON files of records and
// Parquet files. Each import runs on the blocking pool and answers {"estado":"pronta","dados":…}
// or {"estado":"erro","erro":{"codigo":…}}; nothing stays behind on the back end. The database
// query command of this area answers that the feature is not available here.
#include "core/tasks/blocking_task.hpp"
#include "sheets/json_import.hpp"
#include "sheets/parquet_import.hpp"
#include "src/commands/sheets/commands.hpp"

namespace ondrel::app::commands {

namespace {

using serde::Json;
namespace erro_json = sheets::erro_json;

std::string ready_reply(const sheets::ResultadoDeImportacao& result) {
    return R"({"estado":"pronta","dados":)" + serde::to_json(result) + "}";
}

std::string error_reply(std::string error_json) { return R"({"estado":"erro","erro":)" + std::move(error_json) + "}"; }

std::expected<std::string, std::string> import_json_reply(const std::string& path, const std::string& sheet_name) {
    auto text = sheets::read_json_file(path);
    if (!text) {
        // Unreadable and oversized files are told as syntax errors at no position.
        return error_reply(serde::to_json(sheets::ErroDeImportacaoJson(erro_json::Sintaxe{0, 0, std::move(text.error())})));
    }
    auto result = sheets::json_to_sheet(*text, sheet_name, sheets::kLinhasDeDadosJson);
    if (!result) return error_reply(serde::to_json(result.error()));
    return ready_reply(*result);
}

std::expected<std::string, std::string> import_parquet_reply(const std::string& path, const std::string& sheet_name) {
    auto result = sheets::parquet_to_sheet(path, sheet_name, sheets::kLinhasDeDadosParquet);
    if (result) return ready_reply(*result);
    Json erro = Json::object_as_written();
    erro.push_member("codigo", std::string(result.error().codigo()));
    erro.push_member("mensagem", result.error().mensagem());
    return error_reply(serde::to_json_text(erro));
}

template <class Import>
Answer import_file(CommandCall& call, Import import) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(std::move(path.error()));
    auto sheet_name = call.arg<std::string>("nomeDaAba");
    if (!sheet_name) return std::unexpected(std::move(sheet_name.error()));
    auto reply = tasks::run_blocking_task(
        [path = std::move(*path), sheet_name = std::move(*sheet_name), import] { return import(path, sheet_name); });
    if (!reply) return std::unexpected(std::move(reply.error()));
    return Output::json_text(std::move(*reply));
}

}  // namespace

void register_sheets_import_commands(CommandSlots& slots) {
    slots.fill(CommandArea::SheetsData, "sheets_import_json",
               [](CommandCall& call) { return import_file(call, import_json_reply); });
    slots.fill(CommandArea::SheetsData, "sheets_import_parquet",
               [](CommandCall& call) { return import_file(call, import_parquet_reply); });
    // Any request, null included, is read and answered alike: no database connects from here.
    slots.fill(CommandArea::SheetsData, "sheets_db_query", [](CommandCall& call) -> Answer {
        auto pedido = call.arg_value("pedido");
        if (!pedido) return std::unexpected(std::move(pedido.error()));
        return Output::json_text(R"({"estado":"erro","erro":{"codigo":"indisponivel"}})");
    });
}

}  // namespace ondrel::app::commands

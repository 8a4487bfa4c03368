// The SQLite workbook commands. Their work's failures are ordinary replies, {"estado":"erro",
// "erro":{"codigo":…}}, beside {"estado":"pronto","resultado":…}; only the command frame's own
// failures (arguments, state, a failed background task) are error texts.
#include "src/commands/sheets_sqlite/commands.hpp"

#include "core/tasks/blocking_task.hpp"
#include "sheets/model/edit_records.hpp"
#include "src/commands/sheets_sqlite/livro.hpp"
#include "src/pasta_de_dados.hpp"

namespace ondrel::app::commands {

namespace {

namespace sqlite_file = sheets::sqlite_file;

template <class T>
std::string resposta_sqlite(const sheets_sqlite::ResultadoSqlite<T>& resultado) {
    if (resultado) return R"({"estado":"pronto","resultado":)" + serde::to_json(*resultado) + "}";
    return R"({"estado":"erro","erro":)" + serde::to_json(resultado.error().v) + "}";
}

Answer abrir(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(std::move(path.error()));
    auto pasta = call.state<AppDataDir>("pasta");
    if (!pasta) return std::unexpected(std::move(pasta.error()));
    auto cache = call.state<sheets_cache::WorkbookCache>("cache");
    if (!cache) return std::unexpected(std::move(cache.error()));
    auto resposta = tasks::block_in_place(
        [&] { return resposta_sqlite(sheets_sqlite::abrir_sqlite_como_livro((*pasta)->path, *path, **cache)); });
    return Output::json_text(std::move(resposta));
}

Answer salvar(CommandCall& call) {
    auto livro = call.record_arg<sheets::Workbook>("workbook");
    if (!livro) return std::unexpected(std::move(livro.error()));
    auto diferencas = call.optional_record_arg<std::vector<sqlite_file::DiferencaDaAba>>("diferencas");
    if (!diferencas) return std::unexpected(std::move(diferencas.error()));
    auto pasta = call.state<AppDataDir>("pasta");
    if (!pasta) return std::unexpected(std::move(pasta.error()));
    auto resposta = tasks::run_blocking_task(
        [pasta = (*pasta)->path, livro = std::move(*livro),
         diferencas = std::move(*diferencas)]() -> std::expected<std::string, std::string> {
            if (diferencas) return resposta_sqlite(sheets_sqlite::salvar_diferencas_sqlite(pasta, livro, *diferencas));
            return resposta_sqlite(sheets_sqlite::salvar_livro_sqlite(pasta, livro));
        });
    if (!resposta) return std::unexpected(std::move(resposta.error()));
    return Output::json_text(std::move(*resposta));
}

}  // namespace

void register_sheets_sqlite_data_commands(CommandSlots& slots) {
    slots.fill(CommandArea::SheetsData, "sheets_sqlite_abrir", abrir);
    slots.fill(CommandArea::SheetsData, "sheets_sqlite_salvar", salvar);
}

void register_sheets_sqlite_service_commands(CommandSlots& slots) {
    slots.fill(CommandArea::SheetsServices, "sheets_sqlite_fechar", [](CommandCall& call) -> Answer {
        auto caminho = call.arg<std::string>("caminho");
        if (!caminho) return std::unexpected(std::move(caminho.error()));
        sheets_sqlite::fechar_sqlite(*caminho);
        return Output::null();
    });
    // No password of a database connection is ever kept here: the value is read and let go.
    slots.fill(CommandArea::SheetsServices, "sheets_db_forget_password", [](CommandCall& call) -> Answer {
        auto conexao = call.arg_value("conexao");
        if (!conexao) return std::unexpected(std::move(conexao.error()));
        return Output::null();
    });
}

}  // namespace ondrel::app::commands

// The query command and the commands of CSV files opened as query data. A query's own failures
// (cancellation and exceeded limits included) are replies, {"estado":"erro","erro":{"codigo":…}},
// beside {"estado":"pronta","resultado":…}; a `base` outside the query cache folder, a failed load
// or release, and the command frame's failures are error texts.
#include "core/tasks/blocking_task.hpp"
#include "sheets/csv_import.hpp"
#include "src/commands/sheets_consulta/commands.hpp"
#include "src/commands/sheets_consulta/dados.hpp"
#include "src/pasta_de_dados.hpp"

namespace ondrel::app::commands {

namespace {

namespace fs = std::filesystem;
namespace consulta = sheets::consulta;

std::string resposta_dos_dados(const sheets_consulta::DadosAbertos& abertos) {
    std::string out = R"({"base":)";
    serde::append_json(out, abertos.base);
    out += R"(,"total_de_linhas":)";
    serde::append_json(out, abertos.dados.total_de_linhas);
    out += R"(,"colunas":)";
    serde::append_json(out, abertos.dados.colunas);
    out += R"(,"cabecalhos":)";
    serde::append_json(out, abertos.dados.cabecalhos);
    out += R"(,"previa":)";
    serde::append_json(out, abertos.dados.previa);
    out += "}";
    return out;
}

Answer abrir_como_dados(CommandCall& call) {
    auto id = call.arg<std::string>("id");
    if (!id) return std::unexpected(std::move(id.error()));
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(std::move(path.error()));
    auto encoding = call.record_arg<sheets::CsvEncoding>("encoding");
    if (!encoding) return std::unexpected(std::move(encoding.error()));
    auto opcoes = call.record_arg<sheets::CsvImportOptions>("options");
    if (!opcoes) return std::unexpected(std::move(opcoes.error()));
    auto pasta = call.state<AppDataDir>("pasta");
    if (!pasta) return std::unexpected(std::move(pasta.error()));
    auto resposta = tasks::run_blocking_task(
        [id = std::move(*id), pasta = (*pasta)->path, path = std::move(*path),
         windows_1252 = *encoding == sheets::CsvEncoding::windows_1252,
         opcoes = std::move(*opcoes)]() mutable -> std::expected<std::string, std::string> {
            auto abertos = sheets_consulta::abrir_csv_como_dados(std::move(id), pasta, path, windows_1252, opcoes);
            if (!abertos) return std::unexpected(std::move(abertos.error()));
            return resposta_dos_dados(*abertos);
        });
    if (!resposta) return std::unexpected(std::move(resposta.error()));
    return Output::json_text(std::move(*resposta));
}

Answer executar(CommandCall& call) {
    auto id = call.arg<std::string>("id");
    if (!id) return std::unexpected(std::move(id.error()));
    auto sql = call.arg<std::string>("sql");
    if (!sql) return std::unexpected(std::move(sql.error()));
    auto livro = call.record_arg<sheets::Workbook>("workbook");
    if (!livro) return std::unexpected(std::move(livro.error()));
    auto base = call.optional_arg<std::string>("base");
    if (!base) return std::unexpected(std::move(base.error()));
    auto fontes = call.optional_record_arg<std::vector<sheets::FonteDaConsulta>>("fontes");
    if (!fontes) return std::unexpected(std::move(fontes.error()));
    auto pasta_do_livro = call.optional_arg<std::string>("pastaDoLivro");
    if (!pasta_do_livro) return std::unexpected(std::move(pasta_do_livro.error()));
    auto pasta = call.state<AppDataDir>("pasta");
    if (!pasta) return std::unexpected(std::move(pasta.error()));

    std::optional<fs::path> base_aceita;
    if (*base) {
        auto validada = sheets_consulta::validar_banco_de_consulta((*pasta)->path, **base);
        if (!validada) return std::unexpected(std::move(validada.error()));
        base_aceita = std::move(*validada);
    }
    std::optional<fs::path> pasta_do_livro_aceita;
    if (*pasta_do_livro) pasta_do_livro_aceita = fs::path(**pasta_do_livro);
    auto resposta = tasks::run_blocking_task(
        [id = std::move(*id), sql = std::move(*sql), livro = std::move(*livro), base = std::move(base_aceita),
         fontes = fontes->value_or(std::vector<sheets::FonteDaConsulta>{}), pasta_do_livro = std::move(pasta_do_livro_aceita),
         pasta = (*pasta)->path]() mutable -> std::expected<std::string, std::string> {
            const auto resultado =
                sheets_consulta::executar_consulta(std::move(id), sql, livro, base, fontes, pasta_do_livro, pasta);
            if (resultado) return R"({"estado":"pronta","resultado":)" + serde::to_json(*resultado) + "}";
            return R"({"estado":"erro","erro":)" + serde::to_json(resultado.error()) + "}";
        });
    if (!resposta) return std::unexpected(std::move(resposta.error()));
    return Output::json_text(std::move(*resposta));
}

Answer fechar_dados(CommandCall& call) {
    auto base = call.arg<std::string>("base");
    if (!base) return std::unexpected(std::move(base.error()));
    auto pasta = call.state<AppDataDir>("pasta");
    if (!pasta) return std::unexpected(std::move(pasta.error()));
    if (auto liberado = sheets_consulta::liberar_dados_csv((*pasta)->path, *base); !liberado) {
        return std::unexpected(std::move(liberado.error()));
    }
    return Output::null();
}

}  // namespace

void register_sheets_consulta_query_commands(CommandSlots& slots) {
    slots.fill(CommandArea::SheetsData, "sheets_csv_abrir_como_dados", abrir_como_dados);
    slots.fill(CommandArea::SheetsData, "sheets_consulta_executar", executar);
}

void register_sheets_consulta_release_command(CommandSlots& slots) {
    slots.fill(CommandArea::SheetsServices, "sheets_csv_fechar_dados", fechar_dados);
}

}  // namespace ondrel::app::commands

#include "src/commands/sheets_consulta/dados.hpp"

#include "core/log/log.hpp"
#include "core/sync.hpp"
#include "sheets/consulta/fontes.hpp"
#include "sheets/consulta/mod.hpp"
#include "src/commands/sheets_consulta/registry.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <ctime>
#include <set>
#include <system_error>

namespace ondrel::app::sheets_consulta {

namespace {

namespace fs = std::filesystem;
namespace consulta = sheets::consulta;

constexpr std::string_view kLogTarget = "ondrel_lib::commands::sheets_consulta";

// The databases this process loaded and has not released, by path text.
Mutex<std::set<std::string>>& bases_abertas() {
    static auto* bases = new Mutex<std::set<std::string>>();  // never destroyed: workers may use it at exit
    return *bases;
}

bool base_aberta(const fs::path& caminho) {
    auto bases = bases_abertas().lock();
    return bases && (*bases)->contains(caminho.string());
}

// One fixed text per kind of file-system error.
std::string descricao_do_tipo(const std::error_code& ec) {
    return std::generic_category().message(ec.default_error_condition().value());
}

void remover_em_silencio(const fs::path& caminho) {
    std::error_code ignorado;
    fs::remove(caminho, ignorado);
}

}  // namespace

fs::path pasta_de_consultas(const fs::path& pasta_de_dados) { return consulta::pasta_do_cache_de_consultas(pasta_de_dados); }

std::string nome_do_banco_de_dados(long pid, std::chrono::system_clock::time_point agora) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(agora.time_since_epoch()).count();
    const std::time_t segundos = static_cast<std::time_t>(ns / 1'000'000'000 - (ns % 1'000'000'000 < 0 ? 1 : 0));
    const long long resto = ((ns % 1'000'000'000) + 1'000'000'000) % 1'000'000'000;
    std::tm utc{};
    ::gmtime_r(&segundos, &utc);
    return fmt::format("csv-{}-{:04}{:02}{:02}{:02}{:02}{:02}{:09}.sqlite", pid, utc.tm_year + 1900, utc.tm_mon + 1,
                       utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, resto);
}

void limpar_restos(const fs::path& pasta, fs::file_time_type agora) {
    std::error_code ec;
    fs::directory_iterator it(pasta, ec);
    if (ec) return;
    for (const fs::directory_iterator fim; it != fim; it.increment(ec)) {
        if (ec) return;
        const fs::path& caminho = it->path();
        const fs::path extensao = caminho.extension();
        if (extensao != ".sqlite" && extensao != ".parcial") continue;
        std::error_code sem_data;
        const auto modificado = it->last_write_time(sem_data);
        if (sem_data || modificado > agora || agora - modificado <= kIdadeDosRestos) continue;
        if (base_aberta(caminho)) continue;
        remover_em_silencio(caminho);
    }
}

std::expected<DadosAbertos, std::string> abrir_csv_como_dados(std::string id, const fs::path& pasta_de_dados,
                                                             const fs::path& csv, bool windows_1252,
                                                             const sheets::CsvImportOptions& opcoes,
                                                             std::uint64_t linhas_da_previa) {
    const fs::path pasta = pasta_de_consultas(pasta_de_dados);
    std::error_code ec;
    fs::create_directories(pasta, ec);
    if (ec) {
        log::warn(kLogTarget, "csv como dados: criar a pasta falhou", {{"pasta", pasta.string()}, {"erro", ec.message()}});
        return std::unexpected("não foi possível preparar os dados: " + descricao_do_tipo(ec));
    }
    limpar_restos(pasta, fs::file_time_type::clock::now());
    const fs::path base = pasta / nome_do_banco_de_dados(static_cast<long>(::getpid()), std::chrono::system_clock::now());
    const auto job = registrar_consulta(std::move(id));
    auto dados = consulta::csv_como_dados(csv, windows_1252, opcoes, base, linhas_da_previa, job.controle());
    if (!dados) {
        remover_em_silencio(base);
        return std::unexpected(dados.error().message());
    }
    if (auto bases = bases_abertas().lock()) (*bases)->insert(base.string());
    return DadosAbertos{base.string(), std::move(*dados)};
}

std::expected<fs::path, std::string> validar_banco_de_consulta(const fs::path& pasta_de_dados, std::string_view candidato) {
    const auto recusa = [&] { return std::unexpected("banco de consulta fora da pasta do app: " + std::string(candidato)); };
    const fs::path caminho{std::string(candidato)};
    if (!caminho.has_parent_path() || caminho.parent_path() != pasta_de_consultas(pasta_de_dados)) return recusa();
    if (caminho.extension() != ".sqlite") return recusa();
    if (candidato.find("..") != std::string_view::npos) return recusa();
    return caminho;
}

std::expected<void, std::string> liberar_dados_csv(const fs::path& pasta_de_dados, std::string_view base) {
    auto caminho = validar_banco_de_consulta(pasta_de_dados, base);
    if (!caminho) return std::unexpected(std::move(caminho.error()));
    std::error_code ec;
    fs::remove(*caminho, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        log::warn(kLogTarget, "csv como dados: apagar o banco temporário falhou",
                  {{"base", caminho->string()}, {"erro", ec.message()}});
        return std::unexpected("não foi possível liberar os dados temporários: " + descricao_do_tipo(ec));
    }
    if (auto bases = bases_abertas().lock()) (*bases)->erase(caminho->string());
    return {};
}

consulta::ResultadoOuErro<consulta::ResultadoDaConsulta> executar_consulta(
    std::string id, std::string_view sql, const sheets::Workbook& livro, const std::optional<fs::path>& base,
    std::span<const sheets::FonteDaConsulta> fontes, const std::optional<fs::path>& pasta_do_livro,
    const std::optional<fs::path>& pasta_de_dados) {
    const auto job = registrar_consulta(std::move(id));
    auto preparadas = consulta::preparar_fontes_do_comando(fontes, pasta_do_livro, pasta_de_dados, job.controle());
    if (!preparadas) return std::unexpected(std::move(preparadas.error()));
    consulta::OpcoesDaConsulta opcoes;
    opcoes.fontes = std::move(*preparadas);
    opcoes.base = base;
    opcoes.teto_de_leitura = consulta::kTetoDeLeitura;
    opcoes.teto_de_resultado = consulta::kTetoDeResultado;
    return consulta::run_query(livro, sql, opcoes, job.controle());
}

}  // namespace ondrel::app::sheets_consulta

// The writer of data databases shared by the CSV loader and the JSON and Parquet sources. The view
// keeps within SQLite's column limit: the letters always stay reachable and the aliases that do
// not fit are left out, so a file as wide as a table may be never fails on its header alone.
#include "sheets/consulta/banco_de_dados.hpp"

#include "sheets/api/construction.hpp"
#include "sheets/consulta/colunas.hpp"
#include "storage/sqlite/connection.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <system_error>
#include <type_traits>

namespace ondrel::sheets::consulta {

namespace {

using storage::sqlite::Connection;
using storage::sqlite::Statement;

CsvImportError erro_do_banco(const storage::sqlite::Error& e) {
    if (e.primary_code() == SQLITE_FULL) return CsvImportError{CsvImportError::DiskFull{}};
    return CsvImportError{CsvImportError::TempDatabase{e.message()}};
}

storage::sqlite::Result<void> ligar(Statement& insercao, int indice, const ValorSql& valor) {
    return std::visit(
        [&](const auto& v) -> storage::sqlite::Result<void> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return insercao.bind_null(indice);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return insercao.bind_int64(indice, v);
            } else if constexpr (std::is_same_v<T, double>) {
                return insercao.bind_double(indice, v);
            } else {
                // The value list outlives the step, so SQLite need not copy the text.
                const int rc = sqlite3_bind_text64(insercao.handle(), indice, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8);
                if (rc != SQLITE_OK) return std::unexpected(storage::sqlite::Error::from_code(rc));
                return {};
            }
        },
        valor);
}

}  // namespace

struct EscritorDeDados::Estado {
    Connection db;
    Statement insercao;
    std::uint64_t colunas = 1;
    std::uint64_t inseridas = 0;
    std::vector<ValorSql> valores;
    std::vector<std::string> cabecalhos;
};

EscritorDeDados::EscritorDeDados(std::unique_ptr<Estado> estado) : estado_(std::move(estado)) {}
EscritorDeDados::EscritorDeDados(EscritorDeDados&&) noexcept = default;
EscritorDeDados& EscritorDeDados::operator=(EscritorDeDados&&) noexcept = default;
EscritorDeDados::~EscritorDeDados() = default;

std::expected<EscritorDeDados, CsvImportError> EscritorDeDados::criar(const std::filesystem::path& destino,
                                                                      std::uint64_t colunas,
                                                                      const std::vector<CellValue>* cabecalho) {
    using Falha = std::unexpected<CsvImportError>;
    colunas = std::max<std::uint64_t>(colunas, 1);
    std::error_code ignorado;
    std::filesystem::remove(destino, ignorado);
    auto aberto = Connection::open(destino);
    if (!aberto) return Falha(erro_do_banco(aberto.error()));
    auto estado = std::make_unique<Estado>(Estado{std::move(*aberto), Statement(), colunas, 0, {}, {}});
    Connection& db = estado->db;
    const auto executar = [&](std::string_view sql) -> std::optional<CsvImportError> {
        if (auto feito = db.execute_batch(sql); !feito) return erro_do_banco(feito.error());
        return std::nullopt;
    };
    if (auto e = executar("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA temp_store = MEMORY;")) return Falha(*e);

    std::vector<std::string> letras;
    letras.reserve(colunas);
    for (std::uint64_t c = 0; c < colunas; ++c) letras.push_back(aspas_de_identificador(letras_da_coluna(c)));
    const std::string base = aspas_de_identificador("__dados_base");
    if (auto e = executar(fmt::format("CREATE TABLE {} ({});", base, fmt::join(letras, ", ")))) return Falha(*e);

    std::vector<std::string> selecao = letras;
    std::vector<NomeAmbiguo> ambiguos;
    if (cabecalho != nullptr) {
        // A data row of one number under the header: the plan then takes the first row as a
        // header whenever its cells are texts or empty and one text is not blank.
        Sheet cab = new_sheet("cab");
        const CellValue zero[] = {CellValue::number(0)};
        cab.rows = RowList(std::vector<Row>{row_from_values(*cabecalho), row_from_values(zero)});
        cab.max_col = colunas;
        ColunasDaFonte plano = colunas_da_fonte(cab.rows.get(), cab.max_col);
        const auto limite = static_cast<std::uint64_t>(std::max(db.limit(SQLITE_LIMIT_COLUMN, -1), 1));
        for (const Apelido& a : plano.apelidos) {
            if (a.serial || a.coluna >= colunas || selecao.size() >= limite) continue;
            selecao.push_back(fmt::format("{} AS {}", letras[a.coluna], aspas_de_identificador(a.nome)));
            estado->cabecalhos.push_back(a.nome);
        }
        ambiguos = std::move(plano.ambiguos);
    }
    if (auto e = executar(fmt::format("CREATE VIEW {} AS SELECT {} FROM {};\n         "
                                      "CREATE TABLE __ambiguos (nome TEXT, colunas TEXT);",
                                      aspas_de_identificador("dados"), fmt::join(selecao, ", "), base))) {
        return Falha(*e);
    }
    for (const NomeAmbiguo& a : ambiguos) {
        if (auto feito = db.execute("INSERT INTO __ambiguos VALUES (?1, ?2)", a.nome, fmt::format("{}", fmt::join(a.colunas, ",")));
            !feito) {
            return Falha(erro_do_banco(feito.error()));
        }
    }

    if (auto e = executar("BEGIN")) return Falha(*e);
    std::string marcadores;
    for (std::uint64_t c = 0; c < colunas; ++c) marcadores += c == 0 ? "?" : ", ?";
    auto insercao = db.prepare(fmt::format("INSERT INTO {} VALUES ({})", base, marcadores));
    if (!insercao) return Falha(erro_do_banco(insercao.error()));
    estado->insercao = std::move(*insercao);
    estado->valores.resize(colunas);
    return EscritorDeDados(std::move(estado));
}

std::expected<void, CsvImportError> EscritorDeDados::inserir(std::span<const CellValue> celulas,
                                                             const ControleDaConsulta& controle) {
    Estado& e = *estado_;
    if (e.inseridas % kIntervaloDoCancelamento == 0 && controle.cancelar->load()) {
        return std::unexpected(CsvImportError{CsvImportError::Cancelled{}});
    }
    if (celulas.empty()) return {};
    for (std::uint64_t c = 0; c < e.colunas; ++c) {
        e.valores[c] = c < celulas.size() ? valor_sql(celulas[c]) : ValorSql{};
        if (auto ligado = ligar(e.insercao, static_cast<int>(c + 1), e.valores[c]); !ligado) {
            return std::unexpected(erro_do_banco(ligado.error()));
        }
    }
    if (auto passo = e.insercao.step(); !passo) return std::unexpected(erro_do_banco(passo.error()));
    e.insercao.reset();
    ++e.inseridas;
    controle.progresso->store(e.inseridas);
    return {};
}

std::expected<void, CsvImportError> EscritorDeDados::concluir() {
    estado_->insercao = Statement();
    if (auto feito = estado_->db.execute_batch("COMMIT"); !feito) return std::unexpected(erro_do_banco(feito.error()));
    return {};
}

std::uint64_t EscritorDeDados::colunas() const { return estado_->colunas; }
std::uint64_t EscritorDeDados::inseridas() const { return estado_->inseridas; }
const std::vector<std::string>& EscritorDeDados::cabecalhos() const { return estado_->cabecalhos; }

}  // namespace ondrel::sheets::consulta

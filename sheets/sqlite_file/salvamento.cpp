#include "sheets/sqlite_file/salvamento.hpp"

#include "sheets/sqlite_file/conexao.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>

namespace ondrel::sheets::sqlite_file {

namespace {

using storage::sqlite::Connection;
using storage::sqlite::Error;
using storage::sqlite::Statement;

Error falha_de_parametros(std::size_t esperados, std::size_t dados) {
    return Error(SQLITE_RANGE, fmt::format("o comando espera {} valor(es) e recebeu {}", esperados, dados));
}

storage::sqlite::Result<void> vincular(Statement& stmt, int indice, const ValorSql& v) {
    if (std::holds_alternative<std::monostate>(v)) return stmt.bind_null(indice);
    if (const auto* i = std::get_if<std::int64_t>(&v)) return stmt.bind_int64(indice, *i);
    if (const auto* d = std::get_if<double>(&v)) return stmt.bind_double(indice, *d);
    return stmt.bind_text(indice, std::get<std::string>(v));
}

// Prepares, binds every value and runs one statement; the values must fill its parameters exactly.
storage::sqlite::Result<void> executar(Connection& db, const std::string& sql, const std::vector<const ValorSql*>& valores) {
    auto stmt = db.prepare(sql);
    if (!stmt) return std::unexpected(stmt.error());
    const auto esperados = static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt->handle()));
    if (esperados != valores.size()) return std::unexpected(falha_de_parametros(esperados, valores.size()));
    for (std::size_t i = 0; i < valores.size(); ++i) {
        if (auto ok = vincular(*stmt, static_cast<int>(i + 1), *valores[i]); !ok) return ok;
    }
    return stmt->run();
}

void anexar_valores_da_chave(std::vector<const ValorSql*>& valores, const ChaveDaLinha& chave) {
    for (const auto& par : chave) valores.push_back(&par.second);
}

std::string texto_do_valor(const ValorSql& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return "NULL";
            } else if constexpr (std::is_same_v<T, std::string>) {
                return x;
            } else {
                return fmt::format("{}", x);
            }
        },
        v);
}

std::string texto_da_chave_para_mensagem(const ChaveDaLinha& chave) {
    std::string out;
    for (const auto& [coluna, valor] : chave) {
        if (!out.empty()) out += ", ";
        out += texto_do_valor(valor);
    }
    return out;
}

// One write pass; each step gives its failure, if any, with the transaction still open.
class Escritor {
public:
    explicit Escritor(Connection& db) : db_(db) {}

    std::optional<SqliteSaveError> apagar(const Apagar& m) {
        std::vector<const ValorSql*> valores;
        anexar_valores_da_chave(valores, m.chave);
        const std::string sql = "DELETE FROM " + quote_sql_identifier(m.tabela) + " WHERE " + clausula_where(m.chave, 1);
        if (auto ok = executar(db_, sql, valores); !ok) return erro_do_banco(ok.error());
        ++resumo_.deletes;
        return std::nullopt;
    }

    std::optional<SqliteSaveError> atualizar(const Atualizar& m) {
        std::string atribuicoes;
        std::vector<const ValorSql*> valores;
        for (std::size_t i = 0; i < m.colunas.size(); ++i) {
            if (!atribuicoes.empty()) atribuicoes += ", ";
            atribuicoes += fmt::format("{} = ?{}", quote_sql_identifier(m.colunas[i]), i + 1);
            valores.push_back(i < m.valores.size() ? &m.valores[i] : &kNulo);
        }
        anexar_valores_da_chave(valores, m.chave);
        const std::string sql = "UPDATE " + quote_sql_identifier(m.tabela) + " SET " + atribuicoes + " WHERE " +
                                clausula_where(m.chave, static_cast<int>(m.colunas.size()) + 1);
        if (auto ok = executar(db_, sql, valores); !ok) return erro_do_banco(ok.error());
        // An edit of a record that another program removed since it was read would otherwise be
        // lost while the save reports success.
        if (db_.changes() == 0) {
            return SqliteSaveError{SqliteSaveError::Banco{
                fmt::format("o registro de chave {} de \"{}\" não existe mais no banco; nada foi gravado",
                            texto_da_chave_para_mensagem(m.chave), m.tabela)}};
        }
        ++resumo_.updates;
        return std::nullopt;
    }

    std::optional<SqliteSaveError> inserir(const Inserir& m) {
        std::string sql = "INSERT INTO " + quote_sql_identifier(m.tabela);
        std::vector<const ValorSql*> valores;
        if (m.colunas.empty()) {
            sql += " DEFAULT VALUES";
        } else {
            std::string marcas;
            for (std::size_t i = 0; i < m.colunas.size(); ++i) {
                marcas += i == 0 ? "?" : ", ?";
                valores.push_back(i < m.valores.size() ? &m.valores[i] : &kNulo);
            }
            sql += " (" + lista_de_identificadores(m.colunas) + ") VALUES (" + marcas + ")";
        }
        if (auto ok = executar(db_, sql, valores); !ok) return erro_do_banco(ok.error());
        ++resumo_.inserts;
        if (m.alvo_da_chave) {
            resumo_.chaves_atribuidas.push_back(
                {m.aba, m.alvo_da_chave->linha, m.alvo_da_chave->coluna_da_aba, db_.last_insert_rowid()});
        }
        return std::nullopt;
    }

    ResumoDoSalvamento resumo() && { return std::move(resumo_); }

private:
    static inline const ValorSql kNulo{};
    Connection& db_;
    ResumoDoSalvamento resumo_;
};

std::optional<SqliteSaveError> todas(Escritor& escritor, std::span<const MudancaDeLinha> mudancas) {
    for (const auto& m : mudancas) {
        if (const auto* del = std::get_if<Apagar>(&m)) {
            if (auto falha = escritor.apagar(*del)) return falha;
        }
    }
    for (const auto& m : mudancas) {
        if (const auto* upd = std::get_if<Atualizar>(&m)) {
            if (auto falha = escritor.atualizar(*upd)) return falha;
        } else if (const auto* ins = std::get_if<Inserir>(&m)) {
            if (auto falha = escritor.inserir(*ins)) return falha;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string clausula_where(const ChaveDaLinha& chave, int primeiro) {
    std::string out;
    int n = primeiro;
    for (const auto& par : chave) {
        if (!out.empty()) out += " AND ";
        out += fmt::format("{} IS ?{}", quote_sql_identifier(par.first), n++);
    }
    return out;
}

ResultadoSqlite<ResumoDoSalvamento> gravar_mudancas(Connection& db, std::span<const MudancaDeLinha> mudancas) {
    if (auto ok = db.execute_batch("BEGIN IMMEDIATE"); !ok) return std::unexpected(erro_do_banco(ok.error()));
    Escritor escritor(db);
    if (auto falha = todas(escritor, mudancas)) {
        (void)db.execute_batch("ROLLBACK");
        return std::unexpected(std::move(*falha));
    }
    if (auto ok = db.execute_batch("COMMIT"); !ok) {
        // A failed COMMIT can leave the transaction open; closing the connection abandons it,
        // and rolling back here makes that explicit for a caller that keeps the connection.
        if (db.in_transaction()) (void)db.execute_batch("ROLLBACK");
        return std::unexpected(erro_do_banco(ok.error()));
    }
    return std::move(escritor).resumo();
}

ResultadoSqlite<ResumoDoSalvamento> salvar_sqlite(const OrigemSqlite& origem, std::span<const Sheet> base,
                                                  std::span<const Sheet> editadas) {
    auto mudancas = calcular_mudancas(origem, base, editadas);
    if (!mudancas) return std::unexpected(mudancas.error());
    if (mudancas->empty()) return ResumoDoSalvamento{};
    const std::filesystem::path caminho(origem.caminho);
    const auto e_sqlite = e_arquivo_sqlite(caminho);
    if (!e_sqlite) return std::unexpected(e_sqlite.error());
    if (!*e_sqlite) return std::unexpected(SqliteSaveError{SqliteSaveError::NaoESqlite{origem.caminho}});
    auto db = abrir_para_escrita(caminho);
    if (!db) return std::unexpected(erro_do_banco(db.error()));
    return gravar_mudancas(*db, *mudancas);
}

std::vector<Sheet> aplicar_chaves_atribuidas(std::vector<Sheet> abas, std::span<const ChaveAtribuida> chaves) {
    for (const ChaveAtribuida& chave : chaves) {
        const auto aba = std::find_if(abas.begin(), abas.end(), [&](const Sheet& s) { return s.name == chave.aba; });
        if (aba == abas.end() || chave.linha >= aba->rows.size()) continue;
        auto& celulas = aba->rows.make_mut()[chave.linha].cells;
        if (celulas.size() <= chave.coluna) celulas.resize(chave.coluna + 1);
        celulas[chave.coluna] = Cell(CellValue::number(static_cast<double>(chave.valor)));
    }
    return abas;
}

std::vector<Sheet> base_depois_do_salvamento(const OrigemSqlite& origem, std::span<const Sheet> base,
                                             std::span<const Sheet> editadas) {
    std::vector<Sheet> nova;
    nova.reserve(editadas.size());
    for (const Sheet& editada : editadas) {
        if (editada.rows_loaded) {
            nova.push_back(editada);
            continue;
        }
        const auto da_base = std::find_if(base.begin(), base.end(), [&](const Sheet& b) { return b.name == editada.name; });
        if (da_base == base.end()) {
            nova.push_back(editada);
            continue;
        }
        const auto tabela = std::find_if(origem.tabelas.begin(), origem.tabelas.end(),
                                         [&](const TabelaDoSqlite& t) { return t.aba == editada.name; });
        if (tabela == origem.tabelas.end() || !tabela->linhas_carregadas) {
            nova.push_back(*da_base);
            continue;
        }
        const std::size_t k = static_cast<std::size_t>(
            std::min<std::uint64_t>({*tabela->linhas_carregadas, editada.rows.size(), da_base->rows.size()}));
        Sheet sheet = *da_base;
        std::vector<Row> linhas(editada.rows->begin(), editada.rows->begin() + static_cast<std::ptrdiff_t>(k));
        linhas.insert(linhas.end(), da_base->rows->begin() + static_cast<std::ptrdiff_t>(k), da_base->rows->end());
        sheet.rows = RowList(std::move(linhas));
        nova.push_back(std::move(sheet));
    }
    return nova;
}

}  // namespace ondrel::sheets::sqlite_file

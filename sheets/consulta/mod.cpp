#include "sheets/consulta/mod.hpp"

#include "core/text/utf8.hpp"
#include "sheets/consulta/agregados.hpp"
#include "sheets/consulta/colunas.hpp"
#include "sheets/consulta/erros.hpp"
#include "sheets/consulta/group_by.hpp"
#include "sheets/consulta/guarda.hpp"
#include "sheets/consulta/lexico.hpp"
#include "sheets/consulta/selecao.hpp"
#include "sheets/detail/ascii.hpp"
#include "storage/sqlite/connection.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <unordered_map>

namespace ondrel::sheets::consulta {

namespace {

using Clock = std::chrono::steady_clock;
using storage::sqlite::Connection;

constexpr int kPassosEntreChamadas = 10'000;
constexpr std::uint64_t kLinhasEntreVerificacoes = 1024;

ErroDaConsulta interno(const storage::sqlite::Error& e) { return erro::Interno{e.message()}; }

// The cancel flag, plus the run's own deadline when it has one.
class Parada {
public:
    Parada(const ControleDaConsulta& controle, const OpcoesDaConsulta& opcoes, Clock::time_point start)
        : cancelar_(controle.cancelar) {
        if (opcoes.prazo) deadline_ = start + *opcoes.prazo;
    }
    bool pedida() const {
        if (cancelar_->load(std::memory_order_relaxed)) return true;
        return deadline_ && Clock::now() >= *deadline_;
    }

private:
    std::shared_ptr<std::atomic<bool>> cancelar_;
    std::optional<Clock::time_point> deadline_;
};

std::uint64_t milissegundos_desde(Clock::time_point start) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

// A connection that runs user SQL trusts nothing its schema says and can load nothing.
ResultadoOuErro<void> endurecer(Connection& db, std::size_t fontes) {
    const std::pair<int, int> settings[] = {{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                                            {SQLITE_DBCONFIG_DEFENSIVE, 1},
                                            {SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0},
                                            {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0}};
    for (const auto& [option, value] : settings) {
        if (auto ok = db.configure(option, value); !ok) return std::unexpected(interno(ok.error()));
    }
    db.limit(SQLITE_LIMIT_ATTACHED, static_cast<int>(fontes));
    return {};
}

ResultadoOuErro<Connection> abrir(const OpcoesDaConsulta& opcoes) {
    if (!opcoes.base) {
        auto db = Connection::open_in_memory();
        if (!db) return std::unexpected(interno(db.error()));
        return std::move(*db);
    }
    if (opcoes.base->native().find('\0') != std::string::npos) {
        return std::unexpected(erro::Interno{"caminho do banco com caractere nulo"});
    }
    auto db = Connection::open_read_only_uri(uri_somente_leitura_do_arquivo(*opcoes.base));
    if (!db) return std::unexpected(interno(db.error()));
    return std::move(*db);
}

ResultadoOuErro<void> anexar_fontes(Connection& db, std::span<const FontePreparada> fontes) {
    for (std::size_t i = 0; i < fontes.size(); ++i) {
        const FontePreparada& f = fontes[i];
        const std::string schema = f.tabela ? "__fonte_externa_" + std::to_string(i) : f.nome;
        const auto invalid = [&](const storage::sqlite::Error& e) {
            return std::unexpected(ErroDaConsulta(erro::FonteInvalida{f.nome, e.message()}));
        };
        if (auto ok = db.execute("ATTACH DATABASE ?1 AS ?2", uri_somente_leitura_do_arquivo(f.arquivo), schema); !ok) {
            return invalid(ok.error());
        }
        if (f.tabela) {
            const std::string view = "CREATE TEMP VIEW " + aspas_de_identificador(f.nome) + " AS SELECT * FROM " +
                                     aspas_de_identificador(schema) + "." + aspas_de_identificador(*f.tabela) + ";";
            if (auto ok = db.execute_batch(view); !ok) return invalid(ok.error());
            continue;
        }
        auto stmt = db.prepare("SELECT COUNT(*) FROM " + aspas_de_identificador(schema) + ".sqlite_master");
        if (!stmt) return invalid(stmt.error());
        if (auto row = stmt->step(); !row) return invalid(row.error());
    }
    return {};
}

// Binds one cell; texts of the sheet are bound in place (the cell outlives the insert).
storage::sqlite::Result<void> vincular(storage::sqlite::Statement& stmt, int index, const ValorSql& v) {
    if (std::holds_alternative<std::monostate>(v)) return stmt.bind_null(index);
    if (const auto* i = std::get_if<std::int64_t>(&v)) return stmt.bind_int64(index, *i);
    if (const auto* d = std::get_if<double>(&v)) return stmt.bind_double(index, *d);
    return stmt.bind_text(index, std::get<std::string>(v));
}

struct Carregada {
    std::string nome;
    PlanoDeColunas plano;
    ApelidosDaVisao visao;
};

class Carregador {
public:
    Carregador(Connection& db, const Workbook& workbook, const OpcoesDaConsulta& opcoes,
               const ControleDaConsulta& controle, const Parada& parada, ResultadoDaConsulta& resultado)
        : db_(db), workbook_(workbook), opcoes_(opcoes), controle_(controle), parada_(parada), resultado_(resultado),
          orcamento_(opcoes.teto_de_leitura) {}

    ResultadoOuErro<Carregada> carregar(const EntradaDaConsulta& entrada, std::size_t n) {
        const Sheet& sheet = *entrada.aba;
        std::vector<AreaDeConsulta> areas;
        if (!entrada.de_tabela) {
            const std::string lower = detail::ascii_lower_copy(sheet.name);
            for (const AreaDeConsulta& a : opcoes_.areas) {
                if (detail::ascii_lower_copy(a.aba) == lower) areas.push_back(a);
            }
        }
        const auto& rows = sheet.rows.get();
        auto plano = plano_de_colunas(rows, sheet.max_col, areas, entrada.nome);
        if (!plano) return std::unexpected(erro::AbaLargaDemais{entrada.nome, plano.error()});
        // The view holds the physical columns and the aliases; SQLite reads at most its column
        // limit of them in one result.
        const int limit = db_.limit(SQLITE_LIMIT_COLUMN, -1);
        Carregada out{entrada.nome, std::move(*plano), {}};
        out.visao = apelidos_da_visao(out.plano, static_cast<std::uint64_t>(std::max(limit, 1)));
        const PlanoDeColunas& p = out.plano;

        const std::string table = aspas_de_identificador("__fonte_" + std::to_string(n));
        std::string columns;
        std::string select;
        std::string params;
        for (const std::string& c : p.colunas_fisicas) {
            if (!columns.empty()) {
                columns += ", ";
                params += ", ";
            }
            columns += aspas_de_identificador(c);
            params += '?';
        }
        select = columns;
        for (const auto& [source, alias] : out.visao.oferecidos) {
            select += ", " + aspas_de_identificador(source) + " AS " + aspas_de_identificador(alias);
        }
        if (auto ok = db_.execute_batch("CREATE TEMP TABLE " + table + " (" + columns + ");"); !ok) {
            return std::unexpected(interno(ok.error()));
        }
        if (auto ok = db_.execute_batch("CREATE TEMP VIEW " + aspas_de_identificador(entrada.nome) + " AS SELECT " +
                                        select + " FROM " + table + ";");
            !ok) {
            return std::unexpected(interno(ok.error()));
        }
        auto insert = db_.prepare("INSERT INTO " + table + " VALUES (" + params + ")");
        if (!insert) return std::unexpected(interno(insert.error()));

        const std::size_t first = p.cabecalho ? 1 : 0;
        std::uint64_t stored = 0;
        std::size_t r = first;
        for (; r < rows.size(); ++r) {
            if (stored >= orcamento_) break;
            if (stored % kLinhasEntreVerificacoes == 0 && parada_.pedida()) return std::unexpected(erro::Cancelada{});
            const Row& row = rows[r];
            if (!linha_tem_conteudo(row, r, p.largura, areas)) continue;
            int index = 1;
            const auto cell = [&](std::uint64_t c) -> const CellValue& {
                static const CellValue kVazia;
                if (c >= row.cells.size() || dentro_das_areas(areas, r, c)) return kVazia;
                return row.cells[c].value;
            };
            for (std::uint64_t c = 0; c < p.largura; ++c, ++index) {
                const CellValue& v = cell(c);
                auto ok = (v.is_string() || v.is_error()) ? insert->bind_text(index, v.text())
                                                          : vincular(*insert, index, valor_sql(v));
                if (!ok) return std::unexpected(interno(ok.error()));
            }
            for (const std::uint64_t c : p.colunas_com_data) {
                if (auto ok = vincular(*insert, index++, valor_serial(cell(c), workbook_.date1904)); !ok) {
                    return std::unexpected(interno(ok.error()));
                }
            }
            auto ran = insert->step();
            insert->reset();
            if (!ran) return std::unexpected(interno(ran.error()));
            ++stored;
            controle_.progresso->fetch_add(1, std::memory_order_relaxed);
        }
        const bool more = std::any_of(rows.begin() + static_cast<std::ptrdiff_t>(r), rows.end(), [&](const Row& row) {
            const std::uint64_t index = static_cast<std::uint64_t>(&row - rows.data());
            return linha_tem_conteudo(row, index, p.largura, areas);
        });
        if (r < rows.size() && more) {
            resultado_.avisos.push_back(AvisoDeTeto{"teto_de_linhas", entrada.nome, stored,
                                                    rows.size() - first, opcoes_.teto_de_leitura});
        }
        orcamento_ -= std::min(orcamento_, stored);
        return out;
    }

private:
    Connection& db_;
    const Workbook& workbook_;
    const OpcoesDaConsulta& opcoes_;
    const ControleDaConsulta& controle_;
    const Parada& parada_;
    ResultadoDaConsulta& resultado_;
    std::uint64_t orcamento_;
};

CellValue valor_do_resultado(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_NULL:
            return CellValue::empty();
        case SQLITE_INTEGER:
            return CellValue::number(static_cast<double>(sqlite3_column_int64(stmt, col)));
        case SQLITE_FLOAT:
            return CellValue::number(sqlite3_column_double(stmt, col));
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            const auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt, col));
            return texto_para_data_hora(ondrel::text::to_utf8_lossy(std::string_view(p, n)));
        }
        default:
            return CellValue::string("[blob]");
    }
}

FalhaSqlite falha_de(sqlite3* db) {
    const int offset = sqlite3_error_offset(db);
    FalhaSqlite out{sqlite3_extended_errcode(db), sqlite3_errmsg(db), std::nullopt};
    if (offset >= 0) out.deslocamento = static_cast<std::size_t>(offset);
    return out;
}

// Only white space, comments and semicolons may follow the statement SQLite prepared. The lexer
// and SQLite differ on a vertical tab, so this is checked on what SQLite left, not on tokens.
std::optional<std::size_t> resto_com_comando(std::string_view tail) {
    std::size_t i = 0;
    while (i < tail.size()) {
        const char c = tail[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ';') {
            ++i;
        } else if (tail.substr(i, 2) == "--") {
            const std::size_t nl = tail.find('\n', i);
            i = nl == std::string_view::npos ? tail.size() : nl;
        } else if (tail.substr(i, 2) == "/*") {
            const std::size_t end = tail.find("*/", i + 2);
            i = end == std::string_view::npos ? tail.size() : end + 2;
        } else {
            return i;
        }
    }
    return std::nullopt;
}

std::size_t comprimento_do_caractere(std::string_view s, std::size_t p) {
    std::size_t end = p + 1;
    while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
    return end - p;
}

struct StmtGuard {
    sqlite3_stmt* stmt = nullptr;
    ~StmtGuard() { sqlite3_finalize(stmt); }
};

}  // namespace

ResultadoOuErro<ResultadoDaConsulta> run_query(const Workbook& workbook, std::string_view sql,
                                               const OpcoesDaConsulta& opcoes, const ControleDaConsulta& controle) {
    const auto start = Clock::now();
    const Parada parada(controle, opcoes, start);
    if (ondrel::text::trim(sql).empty()) return std::unexpected(erro::Vazia{});

    auto lexed = lexico_sql(sql);
    if (!lexed) {
        const std::size_t p = lexed.error();
        std::optional<std::string> near;
        if (p < sql.size() && (static_cast<unsigned char>(sql[p]) & 0xC0) != 0x80) {
            near = std::string(sql.substr(p, comprimento_do_caractere(sql, p)));
        }
        return std::unexpected(erro::Sintaxe{near, "unterminated quote", posicao_em(sql, p, p + 1)});
    }
    const std::vector<TokenSql>& tokens = *lexed;
    if (tokens.empty()) return std::unexpected(erro::Vazia{});

    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].tipo != TipoDeToken::operador || tokens[i].texto != ";") continue;
        for (std::size_t j = i + 1; j < tokens.size(); ++j) {
            if (tokens[j].tipo == TipoDeToken::operador && tokens[j].texto == ";") continue;
            return std::unexpected(
                erro::MaisDeUmComando{posicao_em(sql, tokens[j].inicio, tokens[j].inicio + 1)});
        }
        break;
    }
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (eh_palavra_chave(tokens[i], "load_extension") && tokens[i + 1].tipo == TipoDeToken::operador &&
            tokens[i + 1].texto == "(") {
            return std::unexpected(erro::Proibido{"load_extension"});
        }
    }

    auto opened = abrir(opcoes);
    if (!opened) return std::unexpected(opened.error());
    Connection& db = *opened;
    if (auto ok = endurecer(db, opcoes.fontes.size()); !ok) return std::unexpected(ok.error());
    if (auto ok = db.execute_batch("PRAGMA temp_store = MEMORY;"); !ok) return std::unexpected(interno(ok.error()));
    if (auto ok = anexar_fontes(db, opcoes.fontes); !ok) return std::unexpected(ok.error());

    auto entradas = selecionar_abas_da_consulta(workbook.sheets, tokens, opcoes.fontes);
    if (!entradas) return std::unexpected(entradas.error());

    ResultadoDaConsulta resultado;
    if (auto ok = db.execute_batch("BEGIN;"); !ok) return std::unexpected(interno(ok.error()));
    Carregador carregador(db, workbook, opcoes, controle, parada, resultado);
    std::vector<Carregada> loaded;
    for (std::size_t n = 0; n < entradas->size(); ++n) {
        auto one = carregador.carregar((*entradas)[n], n);
        if (!one) return std::unexpected(one.error());
        resultado.abas_lidas.push_back(one->nome);
        loaded.push_back(std::move(*one));
    }
    if (auto ok = db.execute_batch("COMMIT;"); !ok) return std::unexpected(interno(ok.error()));

    std::vector<NomeAmbiguo> ambiguos;
    for (const Carregada& c : loaded) ambiguos.insert(ambiguos.end(), c.plano.ambiguos.begin(), c.plano.ambiguos.end());
    if (opcoes.base) {
        for (auto& [nome, colunas] : ler_ambiguos(db)) ambiguos.push_back({nome, "dados", std::move(colunas)});
    }
    for (const TokenSql& t : tokens) {
        if (t.tipo != TipoDeToken::palavra && t.tipo != TipoDeToken::identificador) continue;
        const std::string lower = detail::ascii_lower_copy(t.texto);
        for (const NomeAmbiguo& a : ambiguos) {
            if (a.nome == lower) {
                return std::unexpected(erro::NomeAmbiguo{a.nome, a.aba, a.colunas, posicao_em(sql, t.inicio, t.fim)});
            }
        }
        for (const Carregada& c : loaded) {
            const auto& left = c.visao.deixados;
            if (std::find(left.begin(), left.end(), lower) != left.end()) {
                return std::unexpected(erro::AbaLargaDemais{c.nome, c.plano.largura});
            }
        }
    }

    auto ignoradas = std::make_shared<std::atomic<std::uint64_t>>(0);
    if (auto ok = registrar_agregados(db, ignoradas); !ok) return std::unexpected(interno(ok.error()));
    db.set_progress_handler(kPassosEntreChamadas, [&parada] { return parada.pedida(); });
    const auto registro = instalar_guarda(db);

    if (auto achado = verificar_group_by(sql, tokens)) {
        return std::unexpected(erro::GroupBy{achado->coluna, posicao_em(sql, achado->inicio, achado->fim),
                                             achado->sugestao, achado->clausula_sugerida});
    }

    StmtGuard prepared;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &prepared.stmt, &tail) != SQLITE_OK) {
        return std::unexpected(traduzir_erro_sqlite(sql, falha_de(db.handle()), registro->acao()));
    }
    if (prepared.stmt == nullptr) return std::unexpected(erro::Vazia{});
    const auto consumed = static_cast<std::size_t>(tail - sql.data());
    if (const auto extra = resto_com_comando(sql.substr(consumed))) {
        const std::size_t at = consumed + *extra;
        return std::unexpected(erro::MaisDeUmComando{posicao_em(sql, at, at + 1)});
    }
    sqlite3_stmt* stmt = prepared.stmt;
    if (sqlite3_stmt_readonly(stmt) == 0) {
        // VACUUM INTO writes a copy of the database to any path the text names.
        const bool vacuum_into = eh_palavra_chave(tokens.front(), "vacuum") &&
                                 std::any_of(tokens.begin(), tokens.end(), [](const TokenSql& t) { return eh_palavra_chave(t, "into"); });
        if (vacuum_into) return std::unexpected(erro::Proibido{"vacuum_into"});
        return std::unexpected(erro::Proibido{detail::ascii_upper_copy(tokens.front().texto)});
    }
    if (const int params = sqlite3_bind_parameter_count(stmt); params > 0) {
        const FalhaSqlite falha{SQLITE_RANGE,
                                "wrong number of parameters: the query has " + std::to_string(params) + ", none given",
                                std::nullopt};
        return std::unexpected(traduzir_erro_sqlite(sql, falha, registro->acao()));
    }

    const int ncols = sqlite3_column_count(stmt);
    for (int c = 0; c < ncols; ++c) {
        const char* name = sqlite3_column_name(stmt, c);
        resultado.colunas.emplace_back(name == nullptr ? "" : name);
    }
    std::uint64_t count = 0;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) return std::unexpected(traduzir_erro_sqlite(sql, falha_de(db.handle()), registro->acao()));
        ++count;
        if (count <= opcoes.teto_de_resultado) {
            std::vector<CellValue> row;
            row.reserve(static_cast<std::size_t>(ncols));
            for (int c = 0; c < ncols; ++c) row.push_back(valor_do_resultado(stmt, c));
            resultado.linhas.push_back(std::move(row));
            controle.progresso->fetch_add(1, std::memory_order_relaxed);
        } else if (parada.pedida()) {
            return std::unexpected(erro::Cancelada{});
        }
    }
    if (count > opcoes.teto_de_resultado) {
        return std::unexpected(erro::ResultadoGrandeDemais{count, opcoes.teto_de_resultado});
    }
    resultado.total_de_linhas = count;
    resultado.celulas_ignoradas = ignoradas->load();
    resultado.milissegundos = milissegundos_desde(start);
    return resultado;
}

}  // namespace ondrel::sheets::consulta

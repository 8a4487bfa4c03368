#include "sheets/sqlite_file/abertura.hpp"

#include "core/log/log.hpp"
#include "core/text/case_mapping.hpp"
#include "core/text/utf8.hpp"
#include "core/time/civil.hpp"
#include "core/time/format.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/sqlite_file/conexao.hpp"
#include "sheets/sqlite_file/texto_de_data.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <variant>

namespace ondrel::sheets::sqlite_file {

namespace {

using storage::sqlite::Connection;
using storage::sqlite::Statement;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kAmostraDeDatas = 1000;
constexpr int kPassosEntreVerificacoes = 10'000;
// Integers beyond this magnitude do not survive the trip through a sheet's doubles.
constexpr std::int64_t kMaiorInteiroExato = std::int64_t{1} << 53;

bool contem(std::string_view s, std::string_view parte) { return s.find(parte) != std::string_view::npos; }

bool sem_rowid_no_sql(std::string_view sql) {
    std::string norm;
    norm.reserve(sql.size());
    bool em_branco = false;
    for (const char c : sheets::detail::ascii_upper_copy(sql)) {
        if (std::strchr(" \t\n\r\f\v", c) != nullptr && c != '\0') {
            em_branco = true;
            continue;
        }
        if (em_branco) norm += ' ';
        em_branco = false;
        norm += c;
    }
    return contem(norm, "WITHOUT ROWID");
}

// A value as SQLite handed it over; blobs are kept only as their size.
struct TamanhoDeBlob {
    std::size_t bytes = 0;
};
using Lido = std::variant<std::monostate, std::int64_t, double, std::string, TamanhoDeBlob>;

Lido ler_valor(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_INTEGER: return sqlite3_column_int64(stmt, col);
        case SQLITE_FLOAT: return sqlite3_column_double(stmt, col);
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            const std::string_view bytes(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, col)));
            return text::is_valid_utf8(bytes) ? std::string(bytes) : text::to_utf8_lossy(bytes);
        }
        case SQLITE_BLOB: return TamanhoDeBlob{static_cast<std::size_t>(sqlite3_column_bytes(stmt, col))};
        default: return std::monostate{};
    }
}

// The encoding one stored value shows, for the date detection of a column of kind `data`.
std::optional<FormatoDeData> formato_do_valor(const Lido& v, TipoDaColuna tipo) {
    if (const auto* s = std::get_if<std::string>(&v)) return formato_de_data_do_texto(*s);
    if (tipo != TipoDaColuna::data) return std::nullopt;
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        if (*i >= 315'532'800 && *i <= 7'258'118'400) return FormatoDeData::epoch;
        return std::nullopt;
    }
    if (const auto* d = std::get_if<double>(&v)) {
        if (*d >= 2'440'587.5 && *d <= 2'524'593.5) return FormatoDeData::juliano;
    }
    return std::nullopt;
}

void detectar_datas(std::vector<ColunaDoSqlite>& colunas, const std::vector<std::vector<Lido>>& amostra) {
    for (std::size_t c = 0; c < colunas.size(); ++c) {
        ColunaDoSqlite& col = colunas[c];
        if (col.tipo != TipoDaColuna::texto && col.tipo != TipoDaColuna::data) continue;
        std::optional<FormatoDeData> achado;
        bool unico = true;
        for (const auto& linha : amostra) {
            if (c >= linha.size() || std::holds_alternative<std::monostate>(linha[c])) continue;
            const auto f = formato_do_valor(linha[c], col.tipo);
            if (!f || (achado && *achado != *f)) {
                unico = false;
                break;
            }
            achado = f;
        }
        if (!unico || !achado) continue;
        col.tipo = TipoDaColuna::data;
        col.formato_de_data = achado;
    }
}

// An instant as the sheet's date-time text; a number when the calendar cannot show it.
CellValue data_hora_ou_numero(std::int64_t segundos, double como_numero) {
    const std::int64_t dias = segundos >= 0 ? segundos / 86'400 : -((-(segundos + 1)) / 86'400) - 1;
    if (!time::civil_from_days(dias)) return CellValue::number(como_numero);
    return CellValue::datetime(time::format_utc(time::UtcTime{segundos, 0}, "%Y-%m-%dT%H:%M:%S"));
}

std::int64_t segundos_do_juliano(double v) {
    if (std::isnan(v)) return 0;
    const double s = std::round((v - 2'440'587.5) * 86'400.0);
    if (s >= 9.223372036854775807e18) return std::numeric_limits<std::int64_t>::max();
    if (s <= -9.223372036854775808e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(s);
}

CellValue celula_do_valor(Lido&& v, const ColunaDoSqlite& col) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        if (col.tipo == TipoDaColuna::sim_nao && (*i == 0 || *i == 1)) return CellValue::boolean(*i == 1);
        if (col.formato_de_data == FormatoDeData::epoch) return data_hora_ou_numero(*i, static_cast<double>(*i));
        return CellValue::number(static_cast<double>(*i));
    }
    if (const auto* d = std::get_if<double>(&v)) {
        if (col.formato_de_data == FormatoDeData::juliano) return data_hora_ou_numero(segundos_do_juliano(*d), *d);
        return CellValue::number(*d);
    }
    if (auto* s = std::get_if<std::string>(&v)) {
        const auto forma = col.formato_de_data;
        if (forma && *forma != FormatoDeData::juliano && *forma != FormatoDeData::epoch &&
            formato_de_data_do_texto(*s) == forma) {
            if (*forma == FormatoDeData::iso_data) return CellValue::datetime(*s + "T00:00:00");
            return CellValue::datetime(s->substr(0, 10) + "T" + s->substr(11));
        }
        return CellValue::string(std::move(*s));
    }
    if (const auto* b = std::get_if<TamanhoDeBlob>(&v)) {
        return CellValue::string(fmt::format("Binário ({} bytes)", b->bytes));
    }
    return CellValue::empty();
}

Row linha_de_celulas(std::vector<Lido>&& valores, const std::vector<ColunaDoSqlite>& colunas) {
    Row row;
    row.cells.reserve(valores.size());
    static const ColunaDoSqlite kSemColuna{};
    for (std::size_t c = 0; c < valores.size(); ++c) {
        row.cells.emplace_back(celula_do_valor(std::move(valores[c]), c < colunas.size() ? colunas[c] : kSemColuna));
    }
    return row;
}

// Runs the statements of one opening under a deadline per statement, naming the object being
// read when the deadline passes.
class Leitor {
public:
    Leitor(Connection& db, std::chrono::milliseconds prazo) : db_(db), prazo_(prazo) {
        db_.set_progress_handler(kPassosEntreVerificacoes, [this] { return Clock::now() >= limite_; });
    }
    ~Leitor() { db_.set_progress_handler(0, {}); }
    Leitor(const Leitor&) = delete;
    Leitor& operator=(const Leitor&) = delete;

    void comecar(std::string_view objeto) {
        objeto_ = objeto;
        limite_ = Clock::now() + prazo_;
    }

    SqliteSaveError erro(const storage::sqlite::Error& e) const {
        if (e.primary_code() == SQLITE_INTERRUPT && Clock::now() >= limite_) {
            const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(prazo_).count();
            return {SqliteSaveError::Banco{fmt::format("a leitura de \"{}\" passou de {} s", objeto_, segundos)}};
        }
        return erro_do_banco(e);
    }

    ResultadoSqlite<Statement> preparar(std::string_view sql) {
        auto stmt = db_.prepare(sql);
        if (!stmt) return std::unexpected(erro(stmt.error()));
        return std::move(*stmt);
    }

    // Steps once; true when a row is ready.
    ResultadoSqlite<bool> passo(Statement& stmt) {
        auto more = stmt.step();
        if (!more) return std::unexpected(erro(more.error()));
        return *more;
    }

private:
    Connection& db_;
    std::chrono::milliseconds prazo_;
    Clock::time_point limite_ = Clock::now();
    std::string objeto_;
};

struct Objeto {
    bool visao = false;
    std::string nome;
    std::string sql;
};

ResultadoSqlite<std::vector<Objeto>> listar_objetos(Leitor& leitor) {
    leitor.comecar("sqlite_master");
    auto stmt = leitor.preparar(
        "SELECT type, name, COALESCE(sql, '') FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT "
        "LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
    if (!stmt) return std::unexpected(stmt.error());
    std::vector<Objeto> objetos;
    for (;;) {
        auto more = leitor.passo(*stmt);
        if (!more) return std::unexpected(more.error());
        if (!*more) return objetos;
        auto tipo = stmt->text(0);
        auto nome = stmt->text(1);
        auto sql = stmt->text(2);
        if (!tipo || !nome || !sql) return std::unexpected(erro_do_banco(!tipo ? tipo.error() : !nome ? nome.error() : sql.error()));
        objetos.push_back({*tipo == "view", std::move(*nome), std::move(*sql)});
    }
}

ResultadoSqlite<std::vector<ColunaDoSqlite>> ler_colunas(Leitor& leitor, const std::string& objeto) {
    leitor.comecar(objeto);
    auto stmt = leitor.preparar("SELECT name, type, pk FROM pragma_table_info(?1)");
    if (!stmt) return std::unexpected(stmt.error());
    if (auto ok = stmt->bind_text(1, objeto); !ok) return std::unexpected(erro_do_banco(ok.error()));
    std::vector<ColunaDoSqlite> colunas;
    for (;;) {
        auto more = leitor.passo(*stmt);
        if (!more) return std::unexpected(more.error());
        if (!*more) return colunas;
        auto nome = stmt->text(0);
        auto declarado = stmt->optional_text(1);
        auto pk = stmt->int64(2);
        if (!nome || !declarado || !pk) {
            return std::unexpected(erro_do_banco(!nome ? nome.error() : !declarado ? declarado.error() : pk.error()));
        }
        ColunaDoSqlite col;
        col.nome = std::move(*nome);
        col.declarado = declarado->value_or("");
        col.chave = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*pk, 0, std::numeric_limits<std::uint32_t>::max()));
        col.tipo = tipo_do_declarado(col.declarado);
        colunas.push_back(std::move(col));
    }
}

ResultadoSqlite<std::uint64_t> contar(Leitor& leitor, const std::string& objeto) {
    leitor.comecar(objeto);
    auto stmt = leitor.preparar("SELECT COUNT(*) FROM " + quote_sql_identifier(objeto));
    if (!stmt) return std::unexpected(stmt.error());
    auto more = leitor.passo(*stmt);
    if (!more) return std::unexpected(more.error());
    if (!*more) return std::uint64_t{0};
    auto n = stmt->int64(0);
    if (!n) return std::unexpected(erro_do_banco(n.error()));
    return *n < 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(*n);
}

std::string clausula_de_ordem(bool visao, bool sem_rowid, const std::vector<ColunaDoSqlite>& colunas) {
    if (visao) return "";
    const auto chave = colunas_da_chave(colunas);
    if (!sem_rowid || chave.empty()) return " ORDER BY rowid";
    std::vector<std::string> nomes;
    for (const std::size_t i : chave) nomes.push_back(colunas[i].nome);
    return " ORDER BY " + lista_de_identificadores(nomes);
}

// The first key column holding an integer a double cannot carry exactly, if any.
ResultadoSqlite<std::optional<std::string>> chave_grande_demais(Leitor& leitor, const std::string& objeto,
                                                                const std::vector<ColunaDoSqlite>& colunas) {
    const auto chave = colunas_da_chave(colunas);
    if (chave.empty()) return std::optional<std::string>();
    std::string casos;
    std::string onde;
    for (std::size_t k = 0; k < chave.size(); ++k) {
        const std::string q = quote_sql_identifier(colunas[chave[k]].nome);
        const std::string teste = fmt::format("(typeof({0}) = 'integer' AND ({0} > {1} OR {0} < -{1}))", q,
                                              kMaiorInteiroExato);
        casos += fmt::format(" WHEN {} THEN {}", teste, k);
        onde += (onde.empty() ? "" : " OR ") + teste;
    }
    leitor.comecar(objeto);
    auto stmt = leitor.preparar(fmt::format("SELECT CASE{} END FROM {} WHERE {} LIMIT 1", casos,
                                            quote_sql_identifier(objeto), onde));
    if (!stmt) return std::unexpected(stmt.error());
    auto more = leitor.passo(*stmt);
    if (!more) return std::unexpected(more.error());
    if (!*more) return std::optional<std::string>();
    const auto k = stmt->int64(0);
    const std::size_t indice = k && *k >= 0 && static_cast<std::size_t>(*k) < chave.size() ? static_cast<std::size_t>(*k) : 0;
    return std::optional<std::string>(colunas[chave[indice]].nome);
}

ResultadoSqlite<std::vector<Row>> ler_linhas(Leitor& leitor, const Objeto& objeto, bool sem_rowid,
                                             std::vector<ColunaDoSqlite>& colunas, std::uint64_t limite) {
    std::vector<std::string> nomes;
    for (const auto& c : colunas) nomes.push_back(c.nome);
    const std::string lista = colunas.empty() ? "*" : lista_de_identificadores(nomes);
    const std::string sql = "SELECT " + lista + " FROM " + quote_sql_identifier(objeto.nome) +
                            clausula_de_ordem(objeto.visao, sem_rowid, colunas) + " LIMIT ?1";
    leitor.comecar(objeto.nome);
    auto stmt = leitor.preparar(sql);
    if (!stmt) return std::unexpected(stmt.error());
    const auto teto = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (auto ok = stmt->bind_int64(1, static_cast<std::int64_t>(std::min(limite, teto))); !ok) {
        return std::unexpected(erro_do_banco(ok.error()));
    }
    sqlite3_stmt* h = stmt->handle();
    const int n = sqlite3_column_count(h);
    std::vector<Row> linhas;
    std::vector<std::vector<Lido>> amostra;
    bool detectado = false;
    const auto detectar = [&] {
        detectar_datas(colunas, amostra);
        for (auto& valores : amostra) linhas.push_back(linha_de_celulas(std::move(valores), colunas));
        amostra.clear();
        detectado = true;
    };
    for (;;) {
        auto more = leitor.passo(*stmt);
        if (!more) return std::unexpected(more.error());
        if (!*more) break;
        std::vector<Lido> valores;
        valores.reserve(static_cast<std::size_t>(n));
        for (int c = 0; c < n; ++c) valores.push_back(ler_valor(h, c));
        if (detectado) {
            linhas.push_back(linha_de_celulas(std::move(valores), colunas));
            continue;
        }
        amostra.push_back(std::move(valores));
        if (amostra.size() == kAmostraDeDatas) detectar();
    }
    if (!detectado) detectar();
    return linhas;
}

ResultadoSqlite<void> ler_objeto(Leitor& leitor, const Objeto& objeto, std::uint64_t limite_da_grade,
                                 std::uint64_t limite_de_linhas, std::unordered_set<std::string>& usadas,
                                 Workbook& livro, OrigemSqlite& origem) {
    auto colunas = ler_colunas(leitor, objeto.nome);
    if (!colunas) return std::unexpected(colunas.error());
    const bool sem_rowid = !objeto.visao && sem_rowid_no_sql(objeto.sql);
    const auto total = contar(leitor, objeto.nome);
    if (!total) return std::unexpected(total.error());
    auto linhas = ler_linhas(leitor, objeto, sem_rowid, *colunas, limite_de_linhas);
    if (!linhas) return std::unexpected(linhas.error());

    Sheet sheet = new_sheet_owned(nome_de_aba_unico(objeto.nome, usadas));
    Row cabecalho;
    for (const auto& c : *colunas) cabecalho.cells.emplace_back(CellValue::string(c.nome));
    linhas->insert(linhas->begin(), std::move(cabecalho));
    sheet.rows = RowList(std::move(*linhas));
    sheet.max_col = std::max<std::uint64_t>(colunas->size(), 1);

    std::optional<SomenteLeitura> somente;
    if (objeto.visao) {
        somente = SomenteLeitura::visao();
    } else if (*total > limite_da_grade) {
        somente = SomenteLeitura(AcimaDaGrade{*total});
    } else if (colunas_da_chave(*colunas).empty()) {
        somente = SomenteLeitura::sem_chave();
    } else {
        auto grande = chave_grande_demais(leitor, objeto.nome, *colunas);
        if (!grande) return std::unexpected(grande.error());
        if (*grande) {
            // Such a key would come back from the sheet as a neighbouring integer: an update
            // would miss its record and a delete could hit another one.
            log::warn("ondrel_sheets::sqlite_file", "tabela aberta só para leitura: chave acima de 2^53",
                      {{"tabela", objeto.nome}, {"coluna", **grande}});
            somente = SomenteLeitura::sem_chave();
        }
    }
    origem.tabelas.push_back(TabelaDoSqlite{sheet.name, objeto.nome, objeto.visao, sem_rowid, std::move(*colunas),
                                            somente, *total, std::nullopt});
    livro.sheets.push_back(std::move(sheet));
    return {};
}

}  // namespace

ResultadoSqlite<bool> e_arquivo_sqlite(const std::filesystem::path& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in) return std::unexpected(SqliteSaveError{SqliteSaveError::Io{std::strerror(errno)}});
    std::array<char, 16> cabecalho{};
    in.read(cabecalho.data(), cabecalho.size());
    if (in.bad()) return std::unexpected(SqliteSaveError{SqliteSaveError::Io{std::strerror(errno)}});
    if (in.gcount() < 16) return false;
    static constexpr char kAssinatura[16] = "SQLite format 3";  // with its closing zero byte
    return std::memcmp(cabecalho.data(), kAssinatura, 16) == 0;
}

SqliteSaveError erro_do_banco(const storage::sqlite::Error& erro) {
    if (erro.is_busy_or_locked()) return {SqliteSaveError::Ocupado{}};
    return {SqliteSaveError::Banco{erro.message()}};
}

std::string nome_de_aba_unico(std::string_view tabela, std::unordered_set<std::string>& usadas) {
    std::string nome(tabela);
    for (char& c : nome) {
        if (std::strchr("*/:?[\\]", c) != nullptr && c != '\0') c = '_';
    }
    // Apostrophes and blanks go from both ends until neither is left there: a sheet name may not
    // start or end with an apostrophe, and a name of only apostrophes and blanks is no name.
    std::string_view aparado = nome;
    for (std::size_t antes = aparado.size() + 1; antes != aparado.size();) {
        antes = aparado.size();
        while (!aparado.empty() && aparado.front() == '\'') aparado.remove_prefix(1);
        while (!aparado.empty() && aparado.back() == '\'') aparado.remove_suffix(1);
        aparado = text::trim(aparado);
    }
    const std::string limpo = aparado.empty() ? std::string("Tabela") : std::string(aparado);

    std::vector<char32_t> letras;
    for (std::size_t at = 0; at < limpo.size();) letras.push_back(text::next_code_point(limpo, at));
    const auto prefixo = [&](std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < std::min(n, letras.size()); ++i) text::append_utf8(out, letras[i]);
        return out;
    };
    std::string candidato = prefixo(31);
    for (unsigned n = 2; usadas.contains(text::to_lower(candidato)); ++n) {
        const std::string sufixo = fmt::format(" ({})", n);
        candidato = prefixo(31 - sufixo.size()) + sufixo;
    }
    usadas.insert(text::to_lower(candidato));
    return candidato;
}

std::optional<FormatoDeData> formato_de_data_do_texto(std::string_view texto) {
    if (!data_do_texto(texto)) return std::nullopt;
    if (texto.size() == 10) return FormatoDeData::iso_data;
    if (texto.size() != 19 || !hora_do_texto(texto.substr(11))) return std::nullopt;
    if (texto[10] == ' ') return FormatoDeData::iso_data_hora;
    if (texto[10] == 'T') return FormatoDeData::iso_data_hora_t;
    return std::nullopt;
}

TipoDaColuna tipo_do_declarado(std::string_view declarado) {
    const std::string t = sheets::detail::ascii_upper_copy(declarado);
    if (contem(t, "BOOL")) return TipoDaColuna::sim_nao;
    if (contem(t, "INT")) return TipoDaColuna::inteiro;
    if (contem(t, "CHAR") || contem(t, "CLOB") || contem(t, "TEXT")) return TipoDaColuna::texto;
    if (contem(t, "BLOB")) return TipoDaColuna::binario;
    if (text::trim(t).empty()) return TipoDaColuna::texto;
    if (contem(t, "REAL") || contem(t, "FLOA") || contem(t, "DOUB")) return TipoDaColuna::numero;
    if (contem(t, "DATE") || contem(t, "TIME")) return TipoDaColuna::data;
    return TipoDaColuna::numero;
}

std::vector<const ColunaDoSqlite*> key_columns(std::span<const ColunaDoSqlite> colunas) {
    std::vector<const ColunaDoSqlite*> out;
    for (const auto& c : colunas) {
        if (c.chave != 0) out.push_back(&c);
    }
    return out;
}

std::string quote_sql_identifier(std::string_view nome) {
    std::string out = "\"";
    for (const char c : nome) {
        out += c;
        if (c == '"') out += '"';
    }
    out += '"';
    return out;
}

std::vector<std::string> quote_sql_identifiers(std::span<const std::string> nomes) {
    std::vector<std::string> out;
    out.reserve(nomes.size());
    for (const auto& n : nomes) out.push_back(quote_sql_identifier(n));
    return out;
}

std::string lista_de_identificadores(std::span<const std::string> nomes) {
    std::string out;
    for (const auto& n : nomes) {
        if (!out.empty()) out += ", ";
        out += quote_sql_identifier(n);
    }
    return out;
}

std::vector<std::size_t> colunas_da_chave(std::span<const ColunaDoSqlite> colunas) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < colunas.size(); ++i) {
        if (colunas[i].chave != 0) out.push_back(i);
    }
    std::stable_sort(out.begin(), out.end(), [&](std::size_t a, std::size_t b) { return colunas[a].chave < colunas[b].chave; });
    return out;
}

namespace detail {

ResultadoSqlite<Workbook> abrir_sqlite(const std::filesystem::path& caminho, std::uint64_t limite_da_grade,
                                       std::uint64_t limite_de_linhas, std::chrono::milliseconds prazo) {
    const auto e_sqlite = e_arquivo_sqlite(caminho);
    if (!e_sqlite) return std::unexpected(e_sqlite.error());
    if (!*e_sqlite) return std::unexpected(SqliteSaveError{SqliteSaveError::NaoESqlite{caminho.string()}});
    auto db = abrir_para_leitura(caminho);
    if (!db) return std::unexpected(erro_do_banco(db.error()));

    Leitor leitor(*db, prazo);
    auto objetos = listar_objetos(leitor);
    if (!objetos) return std::unexpected(objetos.error());
    Workbook livro;
    OrigemSqlite origem{caminho.string(), {}};
    std::unordered_set<std::string> usadas;
    for (const auto& objeto : *objetos) {
        if (auto ok = ler_objeto(leitor, objeto, limite_da_grade, limite_de_linhas, usadas, livro, origem); !ok) {
            return std::unexpected(ok.error());
        }
    }
    if (livro.sheets.empty()) livro.sheets.push_back(new_sheet("Plan1"));
    livro.origem_sqlite = std::move(origem);
    return livro;
}

}  // namespace detail

ResultadoSqlite<Workbook> abrir_sqlite(const std::filesystem::path& caminho, std::uint64_t limite_da_grade,
                                       std::uint64_t limite_de_linhas) {
    return detail::abrir_sqlite(caminho, limite_da_grade, limite_de_linhas, kPrazoDaLeitura);
}

ResultadoSqlite<PreviaDoSqlite> abrir_sqlite_previa(const std::filesystem::path& caminho,
                                                    std::uint64_t limite_da_grade, std::uint64_t linhas_da_previa) {
    const std::uint64_t limite = std::min(limite_da_grade, std::max<std::uint64_t>(linhas_da_previa, kAmostraDeDatas));
    auto livro = abrir_sqlite(caminho, limite_da_grade, limite);
    if (!livro) return std::unexpected(livro.error());
    std::uint64_t contagem = 0;
    if (livro->origem_sqlite && !livro->origem_sqlite->tabelas.empty()) {
        contagem = std::min(limite_da_grade, livro->origem_sqlite->tabelas.front().total_de_linhas) + 1;
    } else if (!livro->sheets.empty()) {
        contagem = livro->sheets.front().rows.size();
    }
    for (Sheet& sheet : livro->sheets) {
        if (sheet.rows.size() > linhas_da_previa) {
            auto& rows = sheet.rows.make_mut();
            rows.resize(static_cast<std::size_t>(linhas_da_previa));
        }
        sheet.rows_loaded = false;
    }
    const auto linhas = static_cast<std::uint32_t>(std::min<std::uint64_t>(contagem, std::numeric_limits<std::uint32_t>::max()));
    return PreviaDoSqlite{std::move(*livro), linhas};
}

}  // namespace ondrel::sheets::sqlite_file

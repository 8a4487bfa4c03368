#include "sheets/sqlite_file/mudancas.hpp"

#include "core/time/civil.hpp"
#include "core/time/format.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/sqlite_file/texto_de_data.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <iterator>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace ondrel::sheets::sqlite_file {

namespace {

constexpr double kMaiorInteiroDaCelula = 9'000'000'000'000'000.0;

const Cell* celula_em(const Row& row, std::size_t col) {
    return col < row.cells.size() ? &row.cells[col] : nullptr;
}

bool vazia(const Cell* c) { return c == nullptr || c->value.is_empty(); }

bool celulas_iguais(const Cell* a, const Cell* b) {
    static const CellValue kVazio;
    const CellValue& x = a != nullptr ? a->value : kVazio;
    const CellValue& y = b != nullptr ? b->value : kVazio;
    if (x.kind() != y.kind()) return false;
    switch (x.kind()) {
        case CellValueKind::number: return x.as_number() == y.as_number();
        case CellValueKind::boolean: return x.as_bool() == y.as_bool();
        case CellValueKind::empty: return true;
        default: return x.text() == y.text();
    }
}

std::string_view texto_do_cabecalho(const Cell& c) {
    if (c.value.is_string() || c.value.is_error() || c.value.is_datetime()) return c.value.text();
    return {};
}

// A date-time cell's text as whole seconds since 1970 (fractions dropped), and whether it was
// exactly midnight; "AAAA-MM-DDTHH:MM:SS" with an optional fraction, else its first ten bytes
// as a date.
std::optional<std::pair<std::int64_t, bool>> ler_data_hora(std::string_view s) {
    const auto data = data_do_texto(s);
    if (!data) return std::nullopt;
    const std::int64_t dia = time::days_from_civil(*data) * 86'400;
    if (s.size() < 19 || s[10] != 'T') return std::pair{dia, true};
    const auto hora = hora_do_texto(s.substr(11, 8), true);
    const std::string_view resto = s.substr(19);
    const bool fracao_valida = resto.empty() || (resto[0] == '.' && resto.substr(1).find_first_not_of("0123456789") == std::string_view::npos);
    if (!hora || !fracao_valida) return std::pair{dia, true};
    const bool fracao = resto.size() > 1 && resto.substr(1).find_first_not_of('0') != std::string_view::npos;
    const bool meia_noite = hora->hora == 0 && hora->minuto == 0 && hora->segundo == 0 && !fracao;
    return std::pair{dia + hora->hora * 3600 + hora->minuto * 60 + hora->segundo, meia_noite};
}

ValorSql valor_da_data_hora(const std::string& texto, const std::optional<FormatoDeData>& formato) {
    const auto lida = ler_data_hora(texto);
    if (!lida) return texto;
    const auto [segundos, meia_noite] = *lida;
    const time::UtcTime t{segundos, 0};
    if (!formato) return time::format_utc(t, meia_noite ? "%Y-%m-%d" : "%Y-%m-%d %H:%M:%S");
    switch (*formato) {
        case FormatoDeData::iso_data: return time::format_utc(t, "%Y-%m-%d");
        case FormatoDeData::iso_data_hora: return time::format_utc(t, "%Y-%m-%d %H:%M:%S");
        case FormatoDeData::iso_data_hora_t: return time::format_utc(t, "%Y-%m-%dT%H:%M:%S");
        case FormatoDeData::juliano: return static_cast<double>(segundos) / 86'400.0 + 2'440'587.5;
        case FormatoDeData::epoch: return segundos;
    }
    return texto;
}

void anexar_chave(std::string& out, const ValorSql& v) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out += "n;";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                fmt::format_to(std::back_inserter(out), "i{};", x);
            } else if constexpr (std::is_same_v<T, double>) {
                // Equal doubles have equal bits except for the two zeros.
                fmt::format_to(std::back_inserter(out), "r{:x};", std::bit_cast<std::uint64_t>(x == 0.0 ? 0.0 : x));
            } else {
                fmt::format_to(std::back_inserter(out), "t{}:", x.size());
                out += x;
            }
        },
        v);
}

struct Contexto {
    const TabelaDoSqlite& tabela;
    std::vector<std::size_t> chave;    // table columns of the key, by key position
    std::vector<std::size_t> escritas; // table columns written (every one but blobs)
};

std::vector<std::string> nomes_das(const Contexto& ctx, std::span<const std::size_t> cols) {
    std::vector<std::string> out;
    out.reserve(cols.size());
    for (const std::size_t c : cols) out.push_back(ctx.tabela.colunas[c].nome);
    return out;
}

bool chave_atribuida_pelo_banco(const TabelaDoSqlite& t, std::span<const std::size_t> chave) {
    if (chave.size() != 1 || t.sem_rowid) return false;
    const ColunaDoSqlite& c = t.colunas[chave[0]];
    return c.tipo == TipoDaColuna::inteiro && sheets::detail::ascii_iequals(c.declarado, "INTEGER");
}

}  // namespace

ResultadoSqlite<std::vector<std::size_t>> mapear_colunas(const TabelaDoSqlite& tabela, const std::vector<Row>& linhas) {
    std::vector<std::string_view> cabecalho;
    if (!linhas.empty()) {
        for (const Cell& c : linhas.front().cells) cabecalho.push_back(texto_do_cabecalho(c));
    }
    std::vector<std::size_t> mapa;
    std::vector<std::string> faltando;
    for (const auto& col : tabela.colunas) {
        const auto it = std::find(cabecalho.begin(), cabecalho.end(), col.nome);
        if (it == cabecalho.end()) {
            faltando.push_back(col.nome);
            continue;
        }
        mapa.push_back(static_cast<std::size_t>(it - cabecalho.begin()));
    }
    std::vector<std::string> sobrando;
    for (const auto nome : cabecalho) {
        const bool da_tabela = std::any_of(tabela.colunas.begin(), tabela.colunas.end(),
                                           [&](const ColunaDoSqlite& c) { return c.nome == nome; });
        if (!nome.empty() && !da_tabela) sobrando.emplace_back(nome);
    }
    if (faltando.empty() && sobrando.empty()) return mapa;
    return std::unexpected(
        SqliteSaveError{SqliteSaveError::ColunasMudaram{tabela.aba, std::move(faltando), std::move(sobrando)}});
}

ValorSql valor_sql_da_celula(const Cell* celula, const ColunaDoSqlite& coluna) {
    if (celula == nullptr) return std::monostate{};
    const CellValue& v = celula->value;
    switch (v.kind()) {
        case CellValueKind::empty: return std::monostate{};
        case CellValueKind::boolean: return std::int64_t{v.as_bool() ? 1 : 0};
        case CellValueKind::number: {
            const double x = v.as_number();
            if (coluna.formato_de_data != FormatoDeData::juliano && std::trunc(x) == x &&
                std::fabs(x) < kMaiorInteiroDaCelula) {
                return static_cast<std::int64_t>(x);
            }
            return x;
        }
        case CellValueKind::datetime: return valor_da_data_hora(v.text(), coluna.formato_de_data);
        default: return v.text();
    }
}

std::string texto_da_chave(std::span<const Cell* const> celulas, std::span<const std::size_t> chave,
                           std::span<const ColunaDoSqlite> colunas) {
    std::string out;
    for (const std::size_t c : chave) {
        anexar_chave(out, valor_sql_da_celula(c < celulas.size() ? celulas[c] : nullptr, colunas[c]));
    }
    return out;
}

ResultadoSqlite<void> mudancas_da_tabela(const TabelaDoSqlite& tabela, const Sheet& base, const Sheet& editada,
                                         std::optional<std::uint64_t> limite, std::vector<MudancaDeLinha>& saida) {
    const auto& linhas_base = base.rows.get();
    const auto& linhas_editadas = editada.rows.get();
    const auto fim = [&](const std::vector<Row>& rows) {
        return static_cast<std::size_t>(limite ? std::min<std::uint64_t>(*limite, rows.size()) : rows.size());
    };
    auto mapa = mapear_colunas(tabela, linhas_editadas);
    if (!mapa) return std::unexpected(mapa.error());
    Contexto ctx{tabela, colunas_da_chave(tabela.colunas), {}};
    for (std::size_t c = 0; c < tabela.colunas.size(); ++c) {
        if (tabela.colunas[c].tipo != TipoDaColuna::binario) ctx.escritas.push_back(c);
    }
    const bool atribuida = chave_atribuida_pelo_banco(tabela, ctx.chave);
    const std::size_t n_colunas = tabela.colunas.size();

    std::unordered_map<std::string, std::size_t> indice;
    std::vector<const Cell*> celulas(n_colunas);
    const std::size_t fim_base = fim(linhas_base);
    indice.reserve(fim_base);
    for (std::size_t r = 1; r < fim_base; ++r) {
        for (const std::size_t c : ctx.chave) celulas[c] = celula_em(linhas_base[r], c);
        indice[texto_da_chave(celulas, ctx.chave, tabela.colunas)] = r;
    }

    std::unordered_set<std::string> vistas;
    const std::size_t fim_editada = fim(linhas_editadas);
    vistas.reserve(fim_editada);
    for (std::size_t r = 1; r < fim_editada; ++r) {
        const Row& row = linhas_editadas[r];
        bool toda_vazia = true;
        for (std::size_t c = 0; c < n_colunas; ++c) {
            celulas[c] = celula_em(row, (*mapa)[c]);
            toda_vazia = toda_vazia && vazia(celulas[c]);
        }
        if (toda_vazia) continue;
        const bool chave_nula = std::any_of(ctx.chave.begin(), ctx.chave.end(), [&](std::size_t c) {
            return std::holds_alternative<std::monostate>(valor_sql_da_celula(celulas[c], tabela.colunas[c]));
        });
        if (chave_nula) {
            if (!atribuida) return std::unexpected(SqliteSaveError{SqliteSaveError::ChaveVazia{tabela.aba, r}});
            Inserir ins{tabela.tabela, tabela.aba, {}, {}, AlvoDaChave{tabela.colunas[ctx.chave[0]].nome, r, (*mapa)[ctx.chave[0]]}};
            for (const std::size_t c : ctx.escritas) {
                if (c == ctx.chave[0]) continue;
                ins.colunas.push_back(tabela.colunas[c].nome);
                ins.valores.push_back(valor_sql_da_celula(celulas[c], tabela.colunas[c]));
            }
            saida.emplace_back(std::move(ins));
            continue;
        }
        std::string chave = texto_da_chave(celulas, ctx.chave, tabela.colunas);
        const auto na_base = indice.find(chave);
        if (!vistas.insert(std::move(chave)).second) {
            return std::unexpected(SqliteSaveError{SqliteSaveError::ChaveDuplicada{tabela.aba, r}});
        }
        if (na_base == indice.end()) {
            Inserir ins{tabela.tabela, tabela.aba, nomes_das(ctx, ctx.escritas), {}, std::nullopt};
            for (const std::size_t c : ctx.escritas) ins.valores.push_back(valor_sql_da_celula(celulas[c], tabela.colunas[c]));
            saida.emplace_back(std::move(ins));
            continue;
        }
        const Row& antes = linhas_base[na_base->second];
        Atualizar upd{tabela.tabela, {}, {}, {}};
        for (const std::size_t c : ctx.escritas) {
            if (celulas_iguais(celula_em(antes, c), celulas[c])) continue;
            upd.colunas.push_back(tabela.colunas[c].nome);
            upd.valores.push_back(valor_sql_da_celula(celulas[c], tabela.colunas[c]));
        }
        if (upd.colunas.empty()) continue;
        for (const std::size_t c : ctx.chave) {
            upd.chave.emplace_back(tabela.colunas[c].nome, valor_sql_da_celula(celulas[c], tabela.colunas[c]));
        }
        saida.emplace_back(std::move(upd));
    }

    std::vector<std::size_t> apagadas;
    for (const auto& [chave, r] : indice) {
        if (!vistas.contains(chave)) apagadas.push_back(r);
    }
    std::sort(apagadas.begin(), apagadas.end());
    for (const std::size_t r : apagadas) {
        Apagar del{tabela.tabela, {}};
        for (const std::size_t c : ctx.chave) {
            del.chave.emplace_back(tabela.colunas[c].nome, valor_sql_da_celula(celula_em(linhas_base[r], c), tabela.colunas[c]));
        }
        saida.emplace_back(std::move(del));
    }
    return {};
}

ResultadoSqlite<std::vector<MudancaDeLinha>> calcular_mudancas(const OrigemSqlite& origem, std::span<const Sheet> base,
                                                               std::span<const Sheet> editadas) {
    const auto achar = [](std::span<const Sheet> sheets, const std::string& nome) -> const Sheet* {
        const auto it = std::find_if(sheets.begin(), sheets.end(), [&](const Sheet& s) { return s.name == nome; });
        return it == sheets.end() ? nullptr : &*it;
    };
    std::vector<MudancaDeLinha> saida;
    for (const TabelaDoSqlite& tabela : origem.tabelas) {
        if (tabela.somente_leitura) continue;
        const Sheet* b = achar(base, tabela.aba);
        const Sheet* e = achar(editadas, tabela.aba);
        if (b == nullptr || e == nullptr) continue;
        std::optional<std::uint64_t> limite;
        if (!e->rows_loaded) {
            if (!tabela.linhas_carregadas) continue;
            limite = std::min<std::uint64_t>(e->rows.size(), *tabela.linhas_carregadas);
        }
        if (auto ok = mudancas_da_tabela(tabela, *b, *e, limite, saida); !ok) return std::unexpected(ok.error());
    }
    return saida;
}

}  // namespace ondrel::sheets::sqlite_file

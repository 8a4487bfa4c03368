#include "sheets/consulta/erros.hpp"

#include "sheets/consulta/lexico.hpp"
#include "sheets/detail/ascii.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <array>

namespace ondrel::sheets::consulta {

namespace {

constexpr std::array<std::string_view, 18> kComandosDeEscrita{
    "INSERT", "UPDATE", "DELETE", "REPLACE", "CREATE",  "DROP",     "ALTER",     "ATTACH",  "DETACH",
    "PRAGMA", "VACUUM", "REINDEX", "ANALYZE", "BEGIN",  "COMMIT",   "ROLLBACK",  "SAVEPOINT", "RELEASE"};

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string acao_do_texto(std::string_view sql) {
    const auto tokens = lexico_sql(sql);
    if (!tokens) return "?";
    for (const TokenSql& t : *tokens) {
        if (t.tipo != TipoDeToken::palavra || t.texto.size() > 15) continue;
        for (std::string_view word : kComandosDeEscrita) {
            if (detail::ascii_iequals(t.texto, word)) return std::string(word);
        }
    }
    return "?";
}

std::string_view strip_repeated(std::string_view text, std::string_view prefix) {
    while (text.starts_with(prefix)) text.remove_prefix(prefix.size());
    return text;
}

}  // namespace

std::pair<std::uint64_t, std::uint64_t> linha_e_coluna(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    while (offset > 0 && offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) --offset;
    std::uint64_t linha = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++linha;
            line_start = i + 1;
        }
    }
    std::uint64_t coluna = 1;
    for (std::size_t i = line_start; i < offset; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++coluna;
    }
    return {linha, coluna};
}

PosicaoDoErro posicao_em(std::string_view sql, std::size_t inicio, std::size_t fim) {
    const auto [linha, coluna] = linha_e_coluna(sql, inicio);
    return PosicaoDoErro{inicio, fim, linha, coluna};
}

std::optional<PosicaoDoErro> posicao_do_nome(std::string_view sql, std::optional<std::size_t> deslocamento,
                                             std::string_view nome) {
    const std::optional<std::size_t> inicio = deslocamento ? deslocamento : sql_tem_palavra(sql, nome);
    if (!inicio) return std::nullopt;
    return posicao_em(sql, *inicio, *inicio + std::max<std::size_t>(nome.size(), 1));
}

ErroDaConsulta traduzir_erro_sqlite(std::string_view sql, const FalhaSqlite& falha,
                                    const std::optional<std::string>& acao_negada) {
    if (acao_negada) return erro::Proibido{*acao_negada};
    if ((falha.codigo & 0xFF) == SQLITE_INTERRUPT) return erro::Cancelada{};
    const std::string_view m = falha.mensagem;
    if (contains(m, "not authorized") || contains(m, "cannot modify") || contains(m, "readonly")) {
        return erro::Proibido{acao_do_texto(sql)};
    }
    if (contains(m, "interrupted")) return erro::Cancelada{};
    if (constexpr std::string_view p = "no such table: "; m.starts_with(p)) {
        const std::string nome(strip_repeated(strip_repeated(m.substr(p.size()), "main."), "temp."));
        return erro::TabelaDesconhecida{nome, posicao_do_nome(sql, falha.deslocamento, nome)};
    }
    if (constexpr std::string_view p = "no such column: "; m.starts_with(p)) {
        const std::string nome(m.substr(p.size()));
        return erro::ColunaDesconhecida{nome, posicao_do_nome(sql, falha.deslocamento, nome)};
    }
    if (constexpr std::string_view p = "ambiguous column name: "; m.starts_with(p)) {
        const std::string nome(m.substr(p.size()));
        return erro::ColunaAmbiguaNoJoin{nome, posicao_do_nome(sql, falha.deslocamento, nome)};
    }
    if (m.starts_with("near \"")) {
        const std::string_view rest = m.substr(6);
        const std::string perto(rest.substr(0, rest.find("\":")));
        return erro::Sintaxe{perto, std::string(m), posicao_do_nome(sql, falha.deslocamento, perto)};
    }
    if (contains(m, "incomplete input") || contains(m, "syntax error")) {
        std::size_t inicio = 0;
        std::size_t fim = 0;
        if (falha.deslocamento) {
            inicio = *falha.deslocamento;
            fim = inicio + 1;
        } else {
            std::size_t end = sql.size();
            while (end > 0 && std::string_view(" \t\n\r\f\v").find(sql[end - 1]) != std::string_view::npos) --end;
            inicio = fim = end;
        }
        return erro::Sintaxe{std::nullopt, std::string(m), posicao_em(sql, inicio, fim)};
    }
    return erro::Interno{std::string(m)};
}

}  // namespace ondrel::sheets::consulta

#include "sheets/sqlite_file/diferencas.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace ondrel::sheets::sqlite_file {

namespace {

std::vector<Row> uma_linha(const std::vector<Cell>& celulas) { return {Row{celulas}}; }

// The cells of a client row in table column order; a column beyond the row's end is empty.
std::vector<Cell> na_ordem_da_tabela(const std::vector<Cell>& linha, const std::vector<std::size_t>& mapa) {
    std::vector<Cell> out;
    out.reserve(mapa.size());
    for (const std::size_t c : mapa) out.push_back(c < linha.size() ? linha[c] : Cell{});
    return out;
}

std::string chave_de(std::span<const Cell> celulas, const TabelaDoSqlite& tabela, std::span<const std::size_t> chave) {
    std::vector<const Cell*> ptrs;
    ptrs.reserve(celulas.size());
    for (const Cell& c : celulas) ptrs.push_back(&c);
    return texto_da_chave(ptrs, chave, tabela.colunas);
}

}  // namespace

ResultadoSqlite<AbaMesclada> aplicar_diferencas(const TabelaDoSqlite& tabela, const Sheet& base,
                                                const std::vector<LinhaAlterada>& alteradas,
                                                const std::vector<std::vector<Cell>>& removidas,
                                                const std::optional<std::vector<Cell>>& cabecalho_das_removidas) {
    const auto& linhas_base = base.rows.get();
    std::vector<Cell> cabecalho;
    const auto com_cabecalho = std::find_if(alteradas.begin(), alteradas.end(), [](const LinhaAlterada& l) { return l.indice == 0; });
    if (com_cabecalho != alteradas.end()) {
        cabecalho = com_cabecalho->linha;
    } else if (!linhas_base.empty()) {
        cabecalho = linhas_base.front().cells;
    }
    auto mapa = mapear_colunas(tabela, uma_linha(cabecalho));
    if (!mapa) return std::unexpected(mapa.error());
    const auto chave = colunas_da_chave(tabela.colunas);
    auto mapa_removidas = cabecalho_das_removidas ? mapear_colunas(tabela, uma_linha(*cabecalho_das_removidas)) : mapa;
    if (!mapa_removidas) return std::unexpected(mapa_removidas.error());

    std::unordered_set<std::string> chaves_removidas;
    for (const auto& linha : removidas) {
        chaves_removidas.insert(chave_de(na_ordem_da_tabela(linha, *mapa_removidas), tabela, chave));
    }

    AbaMesclada out{base, {}, *mapa};
    std::vector<Row> linhas;
    if (!linhas_base.empty()) {
        linhas.push_back(linhas_base.front());
        out.origens.emplace_back();
    }
    for (std::size_t r = 1; r < linhas_base.size(); ++r) {
        if (!chaves_removidas.empty() && chaves_removidas.contains(chave_de(linhas_base[r].cells, tabela, chave))) {
            continue;
        }
        linhas.push_back(linhas_base[r]);
        out.origens.emplace_back();
    }
    for (const auto& alterada : alteradas) {
        if (alterada.indice == 0) continue;
        linhas.push_back(Row{na_ordem_da_tabela(alterada.linha, *mapa)});
        out.origens.emplace_back(alterada.indice);
    }
    out.aba.rows = RowList(std::move(linhas));
    out.aba.rows_loaded = true;
    return out;
}

SqliteSaveError recusa_de_aba_carregando(std::string_view aba, std::size_t removidas, std::size_t alteradas) {
    return {SqliteSaveError::Banco{fmt::format(
        "a aba \"{}\" ainda está carregando e a diferença apagaria {} linha(s) para {} alterada(s); nada foi gravado",
        aba, removidas, alteradas)}};
}

ResultadoSqlite<SalvamentoComDiferencas> salvar_sqlite_com_diferencas(const OrigemSqlite& origem,
                                                                      std::span<const Sheet> base,
                                                                      std::vector<Sheet> editadas,
                                                                      std::span<const DiferencaDaAba> diferencas) {
    struct Traducao {
        std::vector<std::optional<std::uint64_t>> origens;
        std::vector<std::size_t> mapa;
    };
    std::unordered_map<std::string, Traducao> traducoes;
    for (Sheet& sheet : editadas) {
        const auto tabela = std::find_if(origem.tabelas.begin(), origem.tabelas.end(),
                                         [&](const TabelaDoSqlite& t) { return t.aba == sheet.name; });
        const auto base_da_aba = std::find_if(base.begin(), base.end(), [&](const Sheet& b) { return b.name == sheet.name; });
        if (tabela == origem.tabelas.end() || base_da_aba == base.end()) continue;
        const auto diferenca = std::find_if(diferencas.begin(), diferencas.end(),
                                            [&](const DiferencaDaAba& d) { return d.aba == sheet.name; });
        if (diferenca == diferencas.end()) {
            // The client changed nothing here: whatever part of the sheet it holds, the file's
            // rows stay as they are.
            sheet = *base_da_aba;
            sheet.rows_loaded = true;
            continue;
        }
        if (!sheet.rows_loaded && diferenca->removidas.size() > diferenca->alteradas.size()) {
            return std::unexpected(
                recusa_de_aba_carregando(sheet.name, diferenca->removidas.size(), diferenca->alteradas.size()));
        }
        auto mesclada = aplicar_diferencas(*tabela, *base_da_aba, diferenca->alteradas, diferenca->removidas,
                                           diferenca->cabecalho_das_removidas);
        if (!mesclada) return std::unexpected(mesclada.error());
        sheet = std::move(mesclada->aba);
        traducoes[sheet.name] = {std::move(mesclada->origens), std::move(mesclada->mapa)};
    }
    auto resumo = salvar_sqlite(origem, base, editadas);
    if (!resumo) return std::unexpected(resumo.error());
    SalvamentoComDiferencas out{std::move(*resumo), {}};
    out.gravadas = aplicar_chaves_atribuidas(std::move(editadas), out.resumo.chaves_atribuidas);
    for (ChaveAtribuida& chave : out.resumo.chaves_atribuidas) {
        const auto t = traducoes.find(chave.aba);
        if (t == traducoes.end()) continue;
        if (chave.linha < t->second.origens.size() && t->second.origens[chave.linha]) {
            chave.linha = *t->second.origens[chave.linha];
        }
        if (chave.coluna < t->second.mapa.size()) chave.coluna = t->second.mapa[chave.coluna];
    }
    return out;
}

}  // namespace ondrel::sheets::sqlite_file

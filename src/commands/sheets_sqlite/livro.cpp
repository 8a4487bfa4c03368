#include "src/commands/sheets_sqlite/livro.hpp"

#include "sheets/sqlite_file/pasta_do_app.hpp"
#include "src/commands/sheets_sqlite/bases.hpp"

namespace ondrel::app::sheets_sqlite {

namespace {

namespace sqlite_file = sheets::sqlite_file;
using sheets::SqliteSaveError;

// The origin of a workbook to save, refused when it has none or its file is the application's.
ResultadoSqlite<const sheets::OrigemSqlite*> origem_gravavel(const std::filesystem::path& pasta_de_dados,
                                                             const sheets::Workbook& livro) {
    if (!livro.origem_sqlite) return std::unexpected(SqliteSaveError{SqliteSaveError::Banco{"o livro não veio de um banco"}});
    if (sqlite_file::dentro_da_pasta(pasta_de_dados, livro.origem_sqlite->caminho)) {
        return std::unexpected(SqliteSaveError{SqliteSaveError::ArquivoDoApp{}});
    }
    return &*livro.origem_sqlite;
}

// The database's sheets as last read or written; read whole from the file when none is kept.
ResultadoSqlite<std::vector<sheets::Sheet>> base_de(const sheets::OrigemSqlite& origem) {
    if (auto base = bases_do_sqlite().ler_base(origem.caminho)) return std::move(*base);
    auto lido = sqlite_file::abrir_sqlite(origem.caminho, sqlite_file::kLinhasDaGrade, sqlite_file::kLinhasDaGrade);
    if (!lido) return std::unexpected(lido.error());
    return std::move(lido->sheets);
}

}  // namespace

ResultadoSqlite<sheets::WorkbookPreview> abrir_sqlite_como_livro(const std::filesystem::path& pasta_de_dados,
                                                                 std::string_view caminho,
                                                                 sheets_cache::WorkbookCache& cache) {
    const std::filesystem::path arquivo{std::string(caminho)};
    if (sqlite_file::dentro_da_pasta(pasta_de_dados, arquivo)) {
        return std::unexpected(SqliteSaveError{SqliteSaveError::ArquivoDoApp{}});
    }
    auto previa = sqlite_file::abrir_sqlite_previa(arquivo, sqlite_file::kLinhasDaGrade, kLinhasDaPrevia);
    if (!previa) return std::unexpected(previa.error());
    sheets::Workbook& livro = previa->livro;
    if (livro.origem_sqlite) {
        bases_do_sqlite().remover_base(livro.origem_sqlite->caminho);
        cache.remove(livro.origem_sqlite->caminho);
    }
    for (sheets::Sheet& sheet : livro.sheets) sheet.rows_loaded = false;
    if (sheets::format_table_enabled()) sheets::build_wire_cell_formats(livro);
    return sheets::WorkbookPreview{std::move(livro), 0, previa->linhas_da_primeira, 0};
}

void fechar_sqlite(std::string_view caminho) { bases_do_sqlite().remover_base(caminho); }

ResultadoSqlite<ResumoDoSalvamento> salvar_livro_sqlite(const std::filesystem::path& pasta_de_dados,
                                                        const sheets::Workbook& livro) {
    auto origem = origem_gravavel(pasta_de_dados, livro);
    if (!origem) return std::unexpected(origem.error());
    auto base = base_de(**origem);
    if (!base) return std::unexpected(base.error());
    auto resumo = sqlite_file::salvar_sqlite(**origem, *base, livro.sheets);
    if (!resumo) return resumo;
    auto nova = sqlite_file::base_depois_do_salvamento(**origem, *base, livro.sheets);
    bases_do_sqlite().substituir_base((*origem)->caminho,
                                      sqlite_file::aplicar_chaves_atribuidas(std::move(nova), resumo->chaves_atribuidas));
    return resumo;
}

ResultadoSqlite<ResumoDoSalvamento> salvar_diferencas_sqlite(
    const std::filesystem::path& pasta_de_dados, const sheets::Workbook& livro,
    std::span<const sheets::sqlite_file::DiferencaDaAba> diferencas) {
    auto origem = origem_gravavel(pasta_de_dados, livro);
    if (!origem) return std::unexpected(origem.error());
    auto base = base_de(**origem);
    if (!base) return std::unexpected(base.error());
    auto salvo = sqlite_file::salvar_sqlite_com_diferencas(**origem, *base, livro.sheets, diferencas);
    if (!salvo) return std::unexpected(salvo.error());
    bases_do_sqlite().substituir_base((*origem)->caminho, std::move(salvo->gravadas));
    return std::move(salvo->resumo);
}

}  // namespace ondrel::app::sheets_sqlite

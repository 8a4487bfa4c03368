#include "sheets/errors.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets {
namespace {

TEST(Errors, QuotedValuesEscapeLikeTheirDebugForm) {
    EXPECT_EQ(quoted_text(R"(C:\Users\Ana\Vendas.xlsx)"), R"("C:\\Users\\Ana\\Vendas.xlsx")");
    EXPECT_EQ(quoted_text("Aba \"1\""), R"("Aba \"1\"")");
    EXPECT_EQ(quoted_text("d'Ávila\t\n\r"), "\"d'Ávila\\t\\n\\r\"");
    EXPECT_EQ(quoted_text(std::string("a\0b", 3)), R"("a\0b")");
    EXPECT_EQ(quoted_text("\x1b"), R"("\u{1b}")");
    EXPECT_EQ(quoted_text("\u200b"), R"("\u{200b}")");
    EXPECT_EQ(quoted_text("Pa\u0301gina \u00e9"), "\"Pa\\u{301}gina \u00e9\"");  // combining mark
}

struct Case {
    std::string text;
    std::string expected;
};

TEST(Errors, SheetsErrorTexts) {
    using E = SheetsError;
    const std::vector<std::string> names{"A", "B, C", "D\"e"};
    const Case cases[] = {
        {E{E::ReadFile{R"(C:\x\y.xlsx)", "arquivo não encontrado"}}.message(),
         R"(falha ao ler arquivo "C:\\x\\y.xlsx": arquivo não encontrado)"},
        {E{E::Parse{XlsxParseError{XlsxParseError::Sheet{"Plan1", "XML inválido"}}}}.message(),
         R"(falha ao parsear .xlsx: falha ao ler planilha "Plan1": XML inválido)"},
        {E{E::Write{XlsxWriteError{XlsxWriteError::PostProcess{PostProcessError{PostProcessError::Finish{"disco"}}}}}}
             .message(),
         "falha ao escrever .xlsx: falha ao pós-processar .xlsx: falha ao finalizar ZIP do .xlsx: disco"},
        {E{E::Storage{"erro de consulta SQL: x"}}.message(), "storage: erro de consulta SQL: x"},
        {E{E::UnsupportedExtension{"ods"}}.message(),
         R"(extensão de arquivo não suportada (esperado .xlsx): "ods")"},
        {E{E::SheetIndexOutOfBounds{5, 3}}.message(), "sheet_idx 5 fora dos limites (total=3)"},
        {E{E::ChartNotFound{"chart9", 2}}.message(), R"(chart_id "chart9" não encontrado na sheet 2)"},
        {E{E::ChartEdit{}}.message(),
         "chart edit: chart_xml não contém <c:plotArea> — não há posição segura para inserir <c:title>"},
        {E{E::InvalidArgument{"range vazio"}}.message(), "argumento invalido: range vazio"},
        {E{E::Robustness{fs::FileRobustnessError{fs::FileRobustnessError::DiskFull{}}}}.message(),
         fs::FileRobustnessError{fs::FileRobustnessError::DiskFull{}}.message()},
        {E{E::FormatTable{FormatTableMismatch{7, 3}}}.message(),
         "tabela de formatos do fio inconsistente: célula referencia format_id=7, mas `Workbook::cell_formats` "
         "tem 3 entrada(s) — o payload da IPC perdeu (ou nunca mandou) a tabela de estilos"},
        {E{E::UnloadedSheetsWithoutSource{names}}.message(),
         "planilhas não carregadas (A, B, C, D\"e) precisam do arquivo de origem para serem mescladas, e "
         "nenhum foi informado"},
        {E{E::SourceUnavailable{R"(D:\a.xlsx)", names}}.message(),
         R"(arquivo de origem "D:\\a.xlsx" indisponível — as planilhas não carregadas (A, B, C, D"e) não podem ser mescladas)"},
        {E{E::SnapshotWithoutCells{"Vendas"}}.message(),
         R"(o snapshot de abertura não carrega a grade da planilha "Vendas")"},
        {E{E::UnloadedSheetMissingFromSource{"X"}}.message(),
         R"(planilha não carregada "X" não existe no arquivo de origem — salvar agora gravaria a aba vazia)"},
        {E{E::SourceChanged{"/d/a.xlsx", {"B", "C"}}}.message(),
         "o arquivo /d/a.xlsx mudou desde a abertura; as abas B, C não foram carregadas e não podem ser salvas — "
         "reabra o arquivo"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(Errors, ParseWriteAndPostProcessTexts) {
    const Case cases[] = {
        {XlsxParseError{XlsxParseError::Reader{"zip inválido"}}.message(),
         "falha ao abrir .xlsx via ondrel_sheets::reader: zip inválido"},
        {XlsxParseError{XlsxParseError::Styles{StylesError{StylesError::Package{"entrada ausente"}}}}.message(),
         "falha ao extrair estilos do .xlsx: falha ao abrir pacote OOXML para parsear estilos: entrada ausente"},
        {StylesError{StylesError::Xml{"xl/styles.xml", "tag sem fim"}}.message(),
         R"(falha ao parsear XML em "xl/styles.xml": tag sem fim)"},
        {XlsxParseError{XlsxParseError::UnreadablePart{"tabela dinâmica", "xl/pivotTables/p1.xml", "XML truncado"}}
             .message(),
         "BUG-299: tabela dinâmica em \"xl/pivotTables/p1.xml\" nao pode ser lido (XML truncado). A abertura foi "
         "RECUSADA de proposito: seguir com esse conteudo vazio faria o proximo save gravar um arquivo SEM ele, "
         "apagando o dado do usuario em silencio e sem undo."},
        {XlsxWriteError{XlsxWriteError::Writer{"sem memória"}}.message(), "falha do libxlsxwriter: sem memória"},
        {XlsxWriteError{XlsxWriteError::Io{"/tmp/a.xlsx", "disco cheio"}}.message(),
         R"(falha de I/O ao salvar .xlsx em "/tmp/a.xlsx": disco cheio)"},
        {XlsxWriteError{XlsxWriteError::SheetNotLoaded{"Plan2"}}.message(),
         R"(planilha "Plan2" não foi carregada (lazy loading) — salvar agora apagaria o conteúdo dela)"},
        {XlsxWriteError{XlsxWriteError::UnexpandedFormat{"Plan1", 4}}.message(),
         R"(planilha "Plan1" traz formato por índice (format_id=4) que ninguém expandiu — salvar agora gravaria todas as células formatadas com o estilo default)"},
        {XlsxWriteError{XlsxWriteError::TooManyRows{"Big", 1048577, 1}}.message(),
         R"(a planilha "Big" tem 1048577 linhas e o .xlsx comporta 1048576: 1 linha(s) ficariam de fora — salve como CSV para manter todas, ou confirme o corte)"},
        {PostProcessError{PostProcessError::Open{"x"}}.message(),
         "falha ao abrir ZIP do .xlsx para pós-processamento: x"},
        {PostProcessError{PostProcessError::ReadEntry{"xl/a.xml", "crc"}}.message(),
         R"(falha ao ler entry "xl/a.xml" do .xlsx: crc)"},
        {PostProcessError{PostProcessError::WriteEntry{"xl/b.xml", "io"}}.message(),
         R"(falha ao escrever entry "xl/b.xml" do .xlsx: io)"},
        {PostProcessError{PostProcessError::WorkbookWithoutSheets{}}.message(),
         "xl/workbook.xml ausente ou sem <sheets>; impossivel mapear sortStates"},
        {PostProcessError{PostProcessError::NotUtf8{"xl/worksheets/sheet1.xml"}}.message(),
         R"(conteúdo de "xl/worksheets/sheet1.xml" não é UTF-8 — sheet XML corrompido?)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(Errors, NeighbouringFeatureTexts) {
    using S = SqliteSaveError;
    using C = CsvImportError;
    using I = CsvImportInputError;
    const Case cases[] = {
        {AbaFriaError{AbaFriaError::BadSignature{}}.message(),
         "bytes não são uma aba fria (assinatura ausente ou truncada)"},
        {AbaFriaError{AbaFriaError::Version{3, 1}}.message(), "aba fria da versão 3; esta build escreve a 1"},
        {AbaFriaError{AbaFriaError::Decompress{"dados corrompidos"}}.message(),
         "o corpo comprimido da aba fria não descomprime: dados corrompidos"},
        {AbaFriaError{AbaFriaError::Deserialize{"missing field `aba`"}}.message(),
         "o corpo da aba fria não desserializa: missing field `aba`"},
        {S{S::NaoESqlite{R"(C:\a.db)"}}.message(), R"(o arquivo não é um banco SQLite: C:\a.db)"},
        {S{S::Io{"negado"}}.message(), "falha ao ler o arquivo: negado"},
        {S{S::Banco{"locked"}}.message(), "falha no banco: locked"},
        {S{S::Ocupado{}}.message(), "o banco está ocupado por outro programa"},
        {S{S::ColunasMudaram{"Clientes", {"a"}, {}}}.message(), "as colunas da aba Clientes não batem com as da tabela"},
        {S{S::ChaveDuplicada{"T", 4}}.message(), "a chave da linha 4 da aba T repete outra linha"},
        {S{S::ChaveVazia{"T", 2}}.message(), "a linha 2 da aba T está sem chave"},
        {S{S::ArquivoDoApp{}}.message(), "o banco interno do app não abre pelo Tabrix"},
        {SparklineXmlError{SparklineXmlError::MissingWorksheetEnd{}}.message(),
         "worksheet XML sem </worksheet> — não é um sheet OOXML válido"},
        {SparklineXmlError{SparklineXmlError::GroupNotFound{3}}.message(),
         "grupo de sparkline #3 não encontrado no worksheet XML"},
        {SparklineXmlError{SparklineXmlError::EmptySpec{}}.message(),
         "spec de sparkline group vazia — informe ao menos um (range, location)"},
        {C{C::Read{"sem permissão"}}.message(), "falha ao ler o CSV: sem permissão"},
        {C{C::TempDatabase{"x"}}.message(), "falha no banco temporário: x"},
        {C{C::DiskFull{}}.message(), "sem espaço em disco para o banco temporário do CSV"},
        {C{C::Empty{}}.message(), "CSV vazio"},
        {C{C::InvalidDelimiter{U'\t'}}.message(), R"(delimitador inválido: '\t')"},
        {C{C::InvalidDelimiter{U'\''}}.message(), R"(delimitador inválido: '\'')"},
        {C{C::InvalidDelimiter{U'"'}}.message(), R"(delimitador inválido: '"')"},
        {C{C::InvalidDelimiter{U'§'}}.message(), "delimitador inválido: '§'"},
        {C{C::Cancelled{}}.message(), "cancelado"},
        {I{I::Empty{}}.message(), "CSV vazio (sem linhas detectadas)"},
        {I{I::InvalidDelimiter{U':'}}.message(), "delimiter invalido: ':' (esperado ',', ';', TAB ou '|')"},
        {I{I::InvalidDelimiter{U'§'}}.message(), "delimiter invalido: '§' (esperado ',', ';', TAB ou '|')"},
        {I{I::InvalidDecimalSeparator{U'\t'}}.message(), R"(separador decimal invalido: '\t' (esperado ',' ou '.'))"},
        {I{I::InvalidDecimalSeparator{U'\''}}.message(), R"(separador decimal invalido: '\'' (esperado ',' ou '.'))"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
    EXPECT_EQ((S{S::ChaveVazia{"T", 2}}.codigo()), "chave_vazia");
    EXPECT_EQ((S{S::NaoESqlite{}}.codigo()), "nao_e_sqlite");
}

}  // namespace
}  // namespace ondrel::sheets

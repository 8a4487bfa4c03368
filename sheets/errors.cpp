#include "sheets/errors.hpp"

#include "core/text/quoted.hpp"
#include "core/zip/package.hpp"
#include "sheets/detail/unicode.hpp"

#include <fmt/format.h>

namespace ondrel::sheets {
namespace {

// Escapes like the debug form of a text or a character: `quote` is the delimiter, the only
// quote character escaped.
void append_escaped(std::string& out, char32_t cp, char quote) {
    switch (cp) {
        case U'\t': out += "\\t"; return;
        case U'\r': out += "\\r"; return;
        case U'\n': out += "\\n"; return;
        case U'\0': out += "\\0"; return;
        case U'\\': out += "\\\\"; return;
        default: break;
    }
    if (cp == static_cast<char32_t>(quote)) {
        out += '\\';
        out += quote;
        return;
    }
    if (!text::shows_as_itself(cp)) {
        out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(cp));
        return;
    }
    detail::append_utf8(out, cp);
}

std::string join(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ", ";
        out += names[i];
    }
    return out;
}

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

std::string quoted_text(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t pos = 0; pos < text.size();) append_escaped(out, detail::next_code_point(text, pos), '"');
    out += '"';
    return out;
}

std::string FormatTableMismatch::message() const {
    return fmt::format(
        "célula referencia format_id={}, mas `Workbook::cell_formats` tem {} entrada(s) — o payload "
        "da IPC perdeu (ou nunca mandou) a tabela de estilos",
        format_id, count);
}

std::string message(ChartEditError) {
    return "chart_xml não contém <c:plotArea> — não há posição segura para inserir <c:title>";
}

std::string SheetPartError::message() const {
    return std::visit(
        Overloaded{
            [](const ZipOpen& e) { return "falha ao abrir pacote xlsx: " + e.cause; },
            [](const ZipRead& e) { return fmt::format("falha ao ler entry {}: {}", e.entry, e.message); },
            [](const XmlMalformed& e) { return fmt::format("XML mal-formado em {}: {}", e.part, e.message); },
        },
        v);
}

SheetPartError zip_read_error(std::string_view entry, const zip::PackageReadError& error) {
    return SheetPartError{SheetPartError::ZipRead{std::string(entry), error.message()}};
}

std::string StylesError::message() const {
    return std::visit(
        Overloaded{
            [](const Package& e) { return "falha ao abrir pacote OOXML para parsear estilos: " + e.cause; },
            [](const Xml& e) { return fmt::format("falha ao parsear XML em {}: {}", quoted_text(e.part), e.message); },
        },
        v);
}

std::string PostProcessError::message() const {
    return std::visit(
        Overloaded{
            [](const Open& e) { return "falha ao abrir ZIP do .xlsx para pós-processamento: " + e.message; },
            [](const ReadEntry& e) {
                return fmt::format("falha ao ler entry {} do .xlsx: {}", quoted_text(e.entry), e.message);
            },
            [](const WriteEntry& e) {
                return fmt::format("falha ao escrever entry {} do .xlsx: {}", quoted_text(e.entry), e.message);
            },
            [](const Finish& e) { return "falha ao finalizar ZIP do .xlsx: " + e.message; },
            [](const WorkbookWithoutSheets&) {
                return std::string("xl/workbook.xml ausente ou sem <sheets>; impossivel mapear sortStates");
            },
            [](const NotUtf8& e) {
                return fmt::format("conteúdo de {} não é UTF-8 — sheet XML corrompido?", quoted_text(e.part));
            },
        },
        v);
}

std::string XlsxParseError::message() const {
    return std::visit(
        Overloaded{
            [](const Reader& e) { return "falha ao abrir .xlsx via ondrel_sheets::reader: " + e.message; },
            [](const Sheet& e) { return fmt::format("falha ao ler planilha {}: {}", quoted_text(e.sheet), e.message); },
            [](const Styles& e) { return "falha ao extrair estilos do .xlsx: " + e.cause.message(); },
            [](const UnreadablePart& e) {
                return fmt::format(
                    "BUG-299: {} em {} nao pode ser lido ({}). A abertura foi RECUSADA de proposito: "
                    "seguir com esse conteudo vazio faria o proximo save gravar um arquivo SEM ele, "
                    "apagando o dado do usuario em silencio e sem undo.",
                    e.what, quoted_text(e.part), e.reason);
            },
        },
        v);
}

std::string XlsxWriteError::message() const {
    return std::visit(
        Overloaded{
            [](const Writer& e) { return "falha do libxlsxwriter: " + e.cause; },
            [](const Io& e) {
                return fmt::format("falha de I/O ao salvar .xlsx em {}: {}", quoted_text(e.path), e.source);
            },
            [](const PostProcess& e) { return "falha ao pós-processar .xlsx: " + e.cause.message(); },
            [](const SheetNotLoaded& e) {
                return fmt::format(
                    "planilha {} não foi carregada (lazy loading) — salvar agora apagaria o conteúdo dela",
                    quoted_text(e.sheet));
            },
            [](const UnexpandedFormat& e) {
                return fmt::format(
                    "planilha {} traz formato por índice (format_id={}) que ninguém expandiu — salvar "
                    "agora gravaria todas as células formatadas com o estilo default",
                    quoted_text(e.sheet), e.format_id);
            },
            [](const TooManyRows& e) {
                return fmt::format(
                    "a planilha {} tem {} linhas e o .xlsx comporta {}: {} linha(s) ficariam de fora — "
                    "salve como CSV para manter todas, ou confirme o corte",
                    quoted_text(e.sheet), e.rows, kXlsxMaxRows, e.excess);
            },
        },
        v);
}

std::string SheetsError::message() const {
    return std::visit(
        Overloaded{
            [](const ReadFile& e) { return fmt::format("falha ao ler arquivo {}: {}", quoted_text(e.path), e.source); },
            [](const Parse& e) { return "falha ao parsear .xlsx: " + e.cause.message(); },
            [](const Write& e) { return "falha ao escrever .xlsx: " + e.cause.message(); },
            [](const Storage& e) { return "storage: " + e.cause; },
            [](const UnsupportedExtension& e) {
                return "extensão de arquivo não suportada (esperado .xlsx): " + quoted_text(e.extension);
            },
            [](const SheetIndexOutOfBounds& e) {
                return fmt::format("sheet_idx {} fora dos limites (total={})", e.sheet_idx, e.total);
            },
            [](const ChartNotFound& e) {
                return fmt::format("chart_id {} não encontrado na sheet {}", quoted_text(e.chart_id), e.sheet_idx);
            },
            [](const ChartEdit& e) { return "chart edit: " + sheets::message(e.cause); },
            [](const InvalidArgument& e) { return "argumento invalido: " + e.message; },
            [](const Robustness& e) { return e.cause.message(); },
            [](const FormatTable& e) { return "tabela de formatos do fio inconsistente: " + e.cause.message(); },
            [](const UnloadedSheetsWithoutSource& e) {
                return fmt::format(
                    "planilhas não carregadas ({}) precisam do arquivo de origem para serem mescladas, e "
                    "nenhum foi informado",
                    join(e.sheets));
            },
            [](const SourceUnavailable& e) {
                return fmt::format(
                    "arquivo de origem {} indisponível — as planilhas não carregadas ({}) não podem ser mescladas",
                    quoted_text(e.path), join(e.sheets));
            },
            [](const SnapshotWithoutCells& e) {
                return "o snapshot de abertura não carrega a grade da planilha " + quoted_text(e.sheet);
            },
            [](const UnloadedSheetMissingFromSource& e) {
                return fmt::format(
                    "planilha não carregada {} não existe no arquivo de origem — salvar agora gravaria a aba vazia",
                    quoted_text(e.sheet));
            },
            [](const SourceChanged& e) {
                return fmt::format(
                    "o arquivo {} mudou desde a abertura; as abas {} não foram carregadas e não podem ser salvas — "
                    "reabra o arquivo",
                    e.path, join(e.sheets));
            },
        },
        v);
}

std::string AbaFriaError::message() const {
    return std::visit(
        Overloaded{
            [](const BadSignature&) {
                return std::string("bytes não são uma aba fria (assinatura ausente ou truncada)");
            },
            [](const Version& e) {
                return fmt::format("aba fria da versão {}; esta build escreve a {}", e.found, e.current);
            },
            [](const Decompress& e) { return "o corpo comprimido da aba fria não descomprime: " + e.source; },
            [](const Deserialize& e) { return "o corpo da aba fria não desserializa: " + e.cause; },
        },
        v);
}

std::string_view SqliteSaveError::codigo() const {
    static constexpr std::string_view kCodigos[] = {"nao_e_sqlite",    "io",
                                                    "banco",           "ocupado",
                                                    "colunas_mudaram", "chave_duplicada",
                                                    "chave_vazia",     "arquivo_do_app"};
    return kCodigos[v.index()];
}

std::string SqliteSaveError::message() const {
    return std::visit(
        Overloaded{
            [](const NaoESqlite& e) { return "o arquivo não é um banco SQLite: " + e.caminho; },
            [](const Io& e) { return "falha ao ler o arquivo: " + e.mensagem; },
            [](const Banco& e) { return "falha no banco: " + e.mensagem; },
            [](const Ocupado&) { return std::string("o banco está ocupado por outro programa"); },
            [](const ColunasMudaram& e) {
                return fmt::format("as colunas da aba {} não batem com as da tabela", e.aba);
            },
            [](const ChaveDuplicada& e) {
                return fmt::format("a chave da linha {} da aba {} repete outra linha", e.linha, e.aba);
            },
            [](const ChaveVazia& e) { return fmt::format("a linha {} da aba {} está sem chave", e.linha, e.aba); },
            [](const ArquivoDoApp&) { return std::string("o banco interno do app não abre pelo Tabrix"); },
        },
        v);
}

std::string SparklineXmlError::message() const {
    return std::visit(
        Overloaded{
            [](const MissingWorksheetEnd&) {
                return std::string("worksheet XML sem </worksheet> — não é um sheet OOXML válido");
            },
            [](const GroupNotFound& e) {
                return fmt::format("grupo de sparkline #{} não encontrado no worksheet XML", e.group);
            },
            [](const EmptySpec&) {
                return std::string("spec de sparkline group vazia — informe ao menos um (range, location)");
            },
        },
        v);
}

std::string CsvImportError::message() const {
    return std::visit(
        Overloaded{
            [](const Read& e) { return "falha ao ler o CSV: " + e.source; },
            [](const TempDatabase& e) { return "falha no banco temporário: " + e.message; },
            [](const DiskFull&) { return std::string("sem espaço em disco para o banco temporário do CSV"); },
            [](const Empty&) { return std::string("CSV vazio"); },
            [](const InvalidDelimiter& e) {
                std::string out = "delimitador inválido: '";
                append_escaped(out, e.delimiter, '\'');
                out += '\'';
                return out;
            },
            [](const Cancelled&) { return std::string("cancelado"); },
        },
        v);
}

namespace {

std::string quoted_char(char32_t cp) {
    std::string out = "'";
    append_escaped(out, cp, '\'');
    out += '\'';
    return out;
}

}  // namespace

std::string CsvImportInputError::message() const {
    return std::visit(
        Overloaded{
            [](const Empty&) { return std::string("CSV vazio (sem linhas detectadas)"); },
            [](const InvalidDelimiter& e) {
                return "delimiter invalido: " + quoted_char(e.delimiter) + " (esperado ',', ';', TAB ou '|')";
            },
            [](const InvalidDecimalSeparator& e) {
                return "separador decimal invalido: " + quoted_char(e.separator) + " (esperado ',' ou '.')";
            },
        },
        v);
}

}  // namespace ondrel::sheets

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docs/errors.hpp"

namespace ondrel::docs {
namespace {

struct ErrorCase {
    std::string message;
    std::string expected;
};

TEST(DocsErrors, PackageAndTemplateTexts) {
    const std::vector<ErrorCase> cases = {
        {PackageReadError(PackageReadError::Open{"/tmp/a.docx", "No such file or directory"}).message(),
         "falha ao abrir arquivo /tmp/a.docx: No such file or directory"},
        {PackageReadError(PackageReadError::Zip{"ler entry word/document.xml", "CRC inválido"}).message(),
         "falha ao ler zip (ler entry word/document.xml): CRC inválido"},
        {PackageReadError(PackageReadError::EntryNotFound{"Word/document.xml"}).message(),
         "entry Word/document.xml não encontrada no pacote"},
        {PackageReadError(PackageReadError::EntryRead{"word/a.xml", "corrupt deflate stream"}).message(),
         "erro de I/O lendo entry word/a.xml: corrupt deflate stream"},
        {PackageReadError(PackageReadError::EntryTooLarge{"word/a.xml", 1073741824}).message(),
         "entry word/a.xml excede o teto de descompressão (1073741824 bytes) — possível ZIP bomb"},
        {TemplateError::missing_content_types().message(),
         "pacote sem [Content_Types].xml — não é um OOXML válido"},
        {TemplateError::not_a_word_package().message(),
         "[Content_Types].xml não declara uma part principal de documento"},
        {TemplateError::zip("x").message(), "falha de zip ao ler/reescrever o template: x"},
        {TemplateError::io("y").message(), "falha de I/O ao reescrever o template: y"},
        {TemplateError::parse("z").message(),
         "falha ao parsear o documento derivado do template: z"},
        {MergeError(MergeError::ReadOriginal{PackageReadError(PackageReadError::EntryNotFound{"a"})}).message(),
         "falha ao ler entries originais: entry a não encontrada no pacote"},
        {MergeError(MergeError::Io{"e"}).message(), "falha de I/O em zip de merge: e"},
        {MergeError(MergeError::Zip{"e"}).message(), "falha de zip writer: e"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.message, c.expected);
}

TEST(DocsErrors, DocsErrorTexts) {
    const std::vector<ErrorCase> cases = {
        {DocsError(DocsError::Io{"/x/y.docx", "Permission denied"}).message(),
         "falha ao ler arquivo /x/y.docx: Permission denied"},
        {DocsError(DocsError::Parse{ReadError{"pacote sem part principal"}}).message(),
         "falha ao parsear .docx: falha ao ler .docx: pacote sem part principal"},
        {DocsError(DocsError::Storage{"falha ao abrir conexão SQLite em /db: locked"}).message(),
         "storage: falha ao abrir conexão SQLite em /db: locked"},
        {DocsError(DocsError::UnsupportedExtension{"a.odt"}).message(),
         "extensão de arquivo não suportada (esperado .docx): a.odt"},
        {DocsError(DocsError::Write{"w"}).message(), "falha ao escrever .docx: w"},
        {DocsError(DocsError::PreservedSerde{"s"}).message(),
         "falha ao serializar/desserializar cache de preservation: s"},
        // These three add no prefix.
        {DocsError(DocsError::Robustness{"arquivo bloqueado"}).message(), "arquivo bloqueado"},
        {DocsError(DocsError::LegacyDoc{"doc antigo"}).message(), "doc antigo"},
        {DocsError(DocsError::Template{TemplateError::not_a_word_package()}).message(),
         "[Content_Types].xml não declara uma part principal de documento"},
        {DocsError(DocsError::ModeloDesconhecido{"docs-x"}).message(),
         "modelo desconhecido: docs-x"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.message, c.expected);
}

TEST(DocsErrors, PdfImportAndMailMergeTexts) {
    using K = PdfImportError::Kind;
    const std::vector<ErrorCase> cases = {
        {PdfImportError::of(K::NotPdf).message(), "o arquivo não é um PDF"},
        {PdfImportError::malformed("xref").message(), "PDF malformado: xref"},
        {PdfImportError::of(K::PasswordProtected).message(), "o PDF é protegido por senha"},
        {PdfImportError::of(K::WrongPassword).message(), "a senha do PDF está errada"},
        {PdfImportError::of(K::NoText).message(), "o PDF não tem texto (é uma imagem)"},
        {PdfImportError::of(K::TooLarge).message(), "o PDF passa do tamanho que o Ondrel converte"},
        {PdfImportError::of(K::Timeout).message(), "a conversão do PDF passou do tempo limite"},
        {MailMergeError(MailMergeError::EmptyCsv{}).message(), "CSV vazio (sem header ou sem rows)"},
        // The row number, then the row's field count, then the header's.
        {MailMergeError(MailMergeError::RowFieldCount{.row = 7, .header_fields = 3, .row_fields = 5})
             .message(),
         "row 7 tem 5 campos, mas header tem 3"},
        {MailMergeError(MailMergeError::TemplateParse{"m"}).message(),
         "falha ao parsear template .docx: m"},
        {MailMergeError(MailMergeError::Serialize{"m"}).message(),
         "falha ao serializar .docx personalizado: m"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.message, c.expected);
}

TEST(DocsErrors, SavePassTexts) {
    using P = SavePass;
    const std::vector<ErrorCase> cases = {
        {SavePassError::io(P::PostProcess, "e").message(), "falha de I/O em zip de post-process: e"},
        {SavePassError::zip(P::PostProcess, "e").message(), "falha de zip writer/reader: e"},
        {SavePassError::document_xml_not_found(P::PostProcess).message(),
         "document.xml não encontrado no zip"},
        {SavePassError::invalid_utf8("byte 3").message(),
         "conteúdo UTF-8 inválido em document.xml: byte 3"},
        {SavePassError::io(P::Sections, "e").message(),
         "falha de I/O em zip de sections post-process: e"},
        {SavePassError::zip(P::Sections, "e").message(), "falha de zip writer/reader: e"},
        {SavePassError::document_xml_not_found(P::Sections).message(),
         "document.xml não encontrado no zip"},
        {SavePassError::io(P::Comments, "e").message(),
         "falha de I/O em zip de comments post-process: e"},
        {SavePassError::document_xml_not_found(P::Comments).message(),
         "document.xml não encontrado no zip"},
        {SavePassError::content_types_not_found(P::Comments).message(),
         "[Content_Types].xml não encontrado no zip"},
        {SavePassError::io(P::Footnotes, "e").message(),
         "falha de I/O em zip de footnotes post-process: e"},
        {SavePassError::content_types_not_found(P::Footnotes).message(),
         "[Content_Types].xml não encontrado no zip"},
        {SavePassError::io(P::Endnotes, "e").message(),
         "falha de I/O em zip de endnotes post-process: e"},
        {SavePassError::document_xml_not_found(P::Endnotes).message(),
         "document.xml nao encontrado no zip"},
        {SavePassError::content_types_not_found(P::Endnotes).message(),
         "[Content_Types].xml nao encontrado no zip"},
        {SavePassError::io(P::FormatChange, "e").message(),
         "falha de I/O em format_change post-process: e"},
        {SavePassError::io(P::PprOrder, "e").message(), "falha de I/O no pass de sequência do pPr: e"},
        {SavePassError::io(P::BordersShading, "e").message(),
         "falha de I/O em borders_shading post-process: e"},
        {SavePassError::io(P::TableRawPreserve, "e").message(),
         "falha de I/O em table_raw_preserve post-process: e"},
        {SavePassError::io(P::TabStops, "e").message(), "falha de I/O em tab_stops post-process: e"},
        {SavePassError::io(P::RunRprExtras, "e").message(),
         "falha de I/O em run_rpr_extras post-process: e"},
        {SavePassError::io(P::Styles, "e").message(), "falha de I/O em styles post-process: e"},
        {SavePassError::zip(P::Styles, "e").message(), "falha de zip writer/reader: e"},
        {SavePassError::io(P::SoftHyphen, "e").message(),
         "falha de I/O no post-process de soft hyphen: e"},
        {SavePassError::zip(P::SoftHyphen, "e").message(),
         "falha de zip writer/reader no post-process de soft hyphen: e"},
        {SavePassError::io(P::Forms, "e").message(), "I/O em forms post-process: e"},
        {SavePassError::zip(P::Forms, "e").message(), "zip writer/reader: e"},
        {SavePassError::io(P::ImageWrap, "e").message(), "I/O em image-wrap post-process: e"},
        {SavePassError::zip(P::ImageWrap, "e").message(), "zip writer/reader: e"},
        {SavePassError::io(P::Fields, "e").message(), "I/O em fields post-process: e"},
        {SavePassError::zip(P::Fields, "e").message(), "zip writer/reader: e"},
        {SavePassError::io(P::ChartInjection, "e").message(), "erro de I/O ao injetar gráfico: e"},
        {SavePassError::zip(P::ChartInjection, "e").message(), "erro de zip ao injetar gráfico: e"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.message, c.expected);
}

TEST(DocsErrors, DebugFormsNameVariantAndFields) {
    const std::vector<ErrorCase> cases = {
        {DocsError(DocsError::Io{"a \"b\"", "x"}).debug(),
         "Io { path: \"a \\\"b\\\"\", source: \"x\" }"},
        {DocsError(DocsError::Template{TemplateError::missing_content_types()}).debug(),
         "Template(MissingContentTypes)"},
        {DocsError(DocsError::Parse{ReadError{"m"}}).debug(), "Parse(ReadError(\"m\"))"},
        {PackageReadError(PackageReadError::EntryTooLarge{"n", 5}).debug(),
         "EntryTooLarge { name: \"n\", limit: 5 }"},
        {MailMergeError(MailMergeError::RowFieldCount{1, 2, 3}).debug(),
         "RowFieldCount { row: 1, header_fields: 2, row_fields: 3 }"},
        {PdfImportError::of(PdfImportError::Kind::NoText).debug(), "NoText"},
        {SavePassError::content_types_not_found(SavePass::Endnotes).debug(), "ContentTypesNotFound"},
        {MergeError(MergeError::ReadOriginal{PackageReadError(PackageReadError::EntryNotFound{"a"})}).debug(),
         "ReadOriginal(EntryNotFound { name: \"a\" })"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.message, c.expected);
}

}  // namespace
}  // namespace ondrel::docs

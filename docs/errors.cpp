// Display texts and debug forms of the word-processor component's errors. The texts are the
// exact Portuguese sentences the front end shows; do not reword them.
#include "docs/errors.hpp"

#include "core/text/quoted.hpp"

#include <fmt/format.h>

#include <initializer_list>
#include <string_view>
#include <utility>

namespace ondrel::docs {
namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

using Fields = std::initializer_list<std::pair<std::string_view, std::string>>;

// "Name { a: 1, b: \"x\" }", or the bare name for a variant without fields.
std::string debug_struct(std::string_view name, Fields fields) {
    std::string out(name);
    if (fields.size() == 0) return out;
    out += " { ";
    bool first = true;
    for (const auto& [field, value] : fields) {
        if (!first) out += ", ";
        first = false;
        out += fmt::format("{}: {}", field, value);
    }
    out += " }";
    return out;
}

std::string debug_tuple(std::string_view name, const std::string& inner) {
    return fmt::format("{}({})", name, inner);
}

}  // namespace

std::string PackageReadError::message() const {
    return std::visit(
        Overloaded{
            [](const Open& e) { return fmt::format("falha ao abrir arquivo {}: {}", e.path, e.source); },
            [](const Zip& e) { return fmt::format("falha ao ler zip ({}): {}", e.context, e.source); },
            [](const EntryNotFound& e) {
                return fmt::format("entry {} não encontrada no pacote", e.name);
            },
            [](const EntryRead& e) {
                return fmt::format("erro de I/O lendo entry {}: {}", e.name, e.source);
            },
            [](const EntryTooLarge& e) {
                return fmt::format(
                    "entry {} excede o teto de descompressão ({} bytes) — possível ZIP bomb",
                    e.name, e.limit);
            },
        },
        value_);
}

std::string PackageReadError::debug() const {
    return std::visit(
        Overloaded{
            [](const Open& e) {
                return debug_struct("Open", {{"path", text::quoted(e.path)}, {"source", text::quoted(e.source)}});
            },
            [](const Zip& e) {
                return debug_struct("Zip",
                                    {{"context", text::quoted(e.context)}, {"source", text::quoted(e.source)}});
            },
            [](const EntryNotFound& e) {
                return debug_struct("EntryNotFound", {{"name", text::quoted(e.name)}});
            },
            [](const EntryRead& e) {
                return debug_struct("EntryRead",
                                    {{"name", text::quoted(e.name)}, {"source", text::quoted(e.source)}});
            },
            [](const EntryTooLarge& e) {
                return debug_struct("EntryTooLarge",
                                    {{"name", text::quoted(e.name)}, {"limit", std::to_string(e.limit)}});
            },
        },
        value_);
}

std::string TemplateError::message() const {
    switch (kind_) {
        case Kind::MissingContentTypes:
            return "pacote sem [Content_Types].xml — não é um OOXML válido";
        case Kind::NotAWordPackage:
            return "[Content_Types].xml não declara uma part principal de documento";
        case Kind::Zip: return "falha de zip ao ler/reescrever o template: " + cause_;
        case Kind::Io: return "falha de I/O ao reescrever o template: " + cause_;
        case Kind::Parse: return "falha ao parsear o documento derivado do template: " + cause_;
    }
    return {};
}

std::string TemplateError::debug() const {
    switch (kind_) {
        case Kind::MissingContentTypes: return "MissingContentTypes";
        case Kind::NotAWordPackage: return "NotAWordPackage";
        case Kind::Zip: return debug_tuple("Zip", text::quoted(cause_));
        case Kind::Io: return debug_tuple("Io", text::quoted(cause_));
        case Kind::Parse: return debug_tuple("Parse", text::quoted(cause_));
    }
    return {};
}

std::string ReadError::message() const { return "falha ao ler .docx: " + message_text; }

std::string DocsError::message() const {
    return std::visit(
        Overloaded{
            [](const Io& e) { return fmt::format("falha ao ler arquivo {}: {}", e.path, e.source); },
            [](const Parse& e) { return "falha ao parsear .docx: " + e.error.message(); },
            [](const Storage& e) { return "storage: " + e.error; },
            [](const UnsupportedExtension& e) {
                return "extensão de arquivo não suportada (esperado .docx): " + e.path;
            },
            [](const Write& e) { return "falha ao escrever .docx: " + e.error; },
            [](const PreservedSerde& e) {
                return "falha ao serializar/desserializar cache de preservation: " + e.error;
            },
            [](const Robustness& e) { return e.error; },
            [](const LegacyDoc& e) { return e.message; },
            [](const Template& e) { return e.error.message(); },
            [](const ModeloDesconhecido& e) { return "modelo desconhecido: " + e.id; },
        },
        value_);
}

std::string DocsError::debug() const {
    return std::visit(
        Overloaded{
            [](const Io& e) {
                return debug_struct("Io", {{"path", text::quoted(e.path)}, {"source", text::quoted(e.source)}});
            },
            [](const Parse& e) {
                return debug_tuple("Parse", debug_tuple("ReadError", text::quoted(e.error.message_text)));
            },
            [](const Storage& e) { return debug_tuple("Storage", text::quoted(e.error)); },
            [](const UnsupportedExtension& e) {
                return debug_tuple("UnsupportedExtension", text::quoted(e.path));
            },
            [](const Write& e) { return debug_tuple("Write", text::quoted(e.error)); },
            [](const PreservedSerde& e) { return debug_tuple("PreservedSerde", text::quoted(e.error)); },
            [](const Robustness& e) { return debug_tuple("Robustness", text::quoted(e.error)); },
            [](const LegacyDoc& e) { return debug_tuple("LegacyDoc", text::quoted(e.message)); },
            [](const Template& e) { return debug_tuple("Template", e.error.debug()); },
            [](const ModeloDesconhecido& e) {
                return debug_tuple("ModeloDesconhecido", text::quoted(e.id));
            },
        },
        value_);
}

std::string PdfImportError::message() const {
    switch (kind_) {
        case Kind::NotPdf: return "o arquivo não é um PDF";
        case Kind::Malformed: return "PDF malformado: " + detail_;
        case Kind::PasswordProtected: return "o PDF é protegido por senha";
        case Kind::WrongPassword: return "a senha do PDF está errada";
        case Kind::NoText: return "o PDF não tem texto (é uma imagem)";
        case Kind::TooLarge: return "o PDF passa do tamanho que o Ondrel converte";
        case Kind::Timeout: return "a conversão do PDF passou do tempo limite";
    }
    return {};
}

std::string PdfImportError::debug() const {
    static constexpr std::string_view names[] = {
        "NotPdf", "Malformed", "PasswordProtected", "WrongPassword", "NoText", "TooLarge", "Timeout",
    };
    const std::string_view name = names[static_cast<std::size_t>(kind_)];
    if (kind_ == Kind::Malformed) return debug_tuple(name, text::quoted(detail_));
    return std::string(name);
}

std::string MailMergeError::message() const {
    return std::visit(
        Overloaded{
            [](const EmptyCsv&) { return std::string("CSV vazio (sem header ou sem rows)"); },
            [](const RowFieldCount& e) {
                return fmt::format("row {} tem {} campos, mas header tem {}", e.row, e.row_fields,
                                   e.header_fields);
            },
            [](const TemplateParse& e) { return "falha ao parsear template .docx: " + e.message; },
            [](const Serialize& e) { return "falha ao serializar .docx personalizado: " + e.message; },
        },
        value_);
}

std::string MailMergeError::debug() const {
    return std::visit(
        Overloaded{
            [](const EmptyCsv&) { return std::string("EmptyCsv"); },
            [](const RowFieldCount& e) {
                return debug_struct("RowFieldCount", {{"row", std::to_string(e.row)},
                                                      {"header_fields", std::to_string(e.header_fields)},
                                                      {"row_fields", std::to_string(e.row_fields)}});
            },
            [](const TemplateParse& e) { return debug_tuple("TemplateParse", text::quoted(e.message)); },
            [](const Serialize& e) { return debug_tuple("Serialize", text::quoted(e.message)); },
        },
        value_);
}

namespace {

struct PassTexts {
    std::string_view io;   // prefix of the Io text
    std::string_view zip;  // prefix of the Zip text
    std::string_view document_xml_not_found;
    std::string_view content_types_not_found;
};

constexpr std::string_view kZipWriterReader = "falha de zip writer/reader: ";
constexpr std::string_view kDocumentXmlNotFound = "document.xml não encontrado no zip";
constexpr std::string_view kContentTypesNotFound = "[Content_Types].xml não encontrado no zip";

// By SavePass, in declaration order.
constexpr PassTexts kPassTexts[] = {
    {"falha de I/O em zip de post-process: ", kZipWriterReader, kDocumentXmlNotFound, {}},
    {"falha de I/O em zip de sections post-process: ", kZipWriterReader, kDocumentXmlNotFound, {}},
    {"falha de I/O em zip de comments post-process: ", kZipWriterReader, kDocumentXmlNotFound,
     kContentTypesNotFound},
    {"falha de I/O em zip de footnotes post-process: ", kZipWriterReader, kDocumentXmlNotFound,
     kContentTypesNotFound},
    // The endnotes writer has always spelt "nao" without the tilde; logs and tests match on it.
    {"falha de I/O em zip de endnotes post-process: ", kZipWriterReader,
     "document.xml nao encontrado no zip", "[Content_Types].xml nao encontrado no zip"},
    {"falha de I/O em format_change post-process: ", kZipWriterReader, {}, {}},
    {"falha de I/O no pass de sequência do pPr: ", kZipWriterReader, {}, {}},
    {"falha de I/O em borders_shading post-process: ", kZipWriterReader, {}, {}},
    {"falha de I/O em table_raw_preserve post-process: ", kZipWriterReader, {}, {}},
    {"falha de I/O em tab_stops post-process: ", kZipWriterReader, {}, {}},
    {"falha de I/O em run_rpr_extras post-process: ", kZipWriterReader, {}, {}},
    {"falha de I/O em styles post-process: ", kZipWriterReader, {}, {}},
    {"falha de I/O no post-process de soft hyphen: ",
     "falha de zip writer/reader no post-process de soft hyphen: ", {}, {}},
    {"I/O em forms post-process: ", "zip writer/reader: ", {}, {}},
    {"I/O em image-wrap post-process: ", "zip writer/reader: ", {}, {}},
    {"I/O em fields post-process: ", "zip writer/reader: ", {}, {}},
    {"erro de I/O ao injetar gráfico: ", "erro de zip ao injetar gráfico: ", {}, {}},
};
static_assert(std::size(kPassTexts) == static_cast<std::size_t>(SavePass::ChartInjection) + 1);

}  // namespace

std::string SavePassError::message() const {
    const PassTexts& texts = kPassTexts[static_cast<std::size_t>(pass_)];
    switch (kind_) {
        case Kind::Io: return std::string(texts.io) + cause_;
        case Kind::Zip: return std::string(texts.zip) + cause_;
        case Kind::DocumentXmlNotFound: return std::string(texts.document_xml_not_found);
        case Kind::ContentTypesNotFound: return std::string(texts.content_types_not_found);
        case Kind::InvalidUtf8: return "conteúdo UTF-8 inválido em document.xml: " + cause_;
    }
    return {};
}

std::string SavePassError::debug() const {
    switch (kind_) {
        case Kind::Io: return debug_tuple("Io", text::quoted(cause_));
        case Kind::Zip: return debug_tuple("Zip", text::quoted(cause_));
        case Kind::DocumentXmlNotFound: return "DocumentXmlNotFound";
        case Kind::ContentTypesNotFound: return "ContentTypesNotFound";
        case Kind::InvalidUtf8: return debug_tuple("InvalidUtf8", text::quoted(cause_));
    }
    return {};
}

std::string MergeError::message() const {
    return std::visit(
        Overloaded{
            [](const ReadOriginal& e) { return "falha ao ler entries originais: " + e.error.message(); },
            [](const Io& e) { return "falha de I/O em zip de merge: " + e.error; },
            [](const Zip& e) { return "falha de zip writer: " + e.error; },
        },
        value_);
}

std::string MergeError::debug() const {
    return std::visit(
        Overloaded{
            [](const ReadOriginal& e) { return debug_tuple("ReadOriginal", e.error.debug()); },
            [](const Io& e) { return debug_tuple("Io", text::quoted(e.error)); },
            [](const Zip& e) { return debug_tuple("Zip", text::quoted(e.error)); },
        },
        value_);
}

}  // namespace ondrel::docs

// Telling a file's format from its content, and inspecting a package's personal data.
#include <gtest/gtest.h>

#include <fstream>

#include "core/tests/temp_dir.hpp"
#include "docs/api/detect_format.hpp"
#include "docs/api/inspect_document.hpp"
#include "docs/tests/wml_test_support.hpp"

namespace ondrel::docs::api {
namespace {

using wml::testing::zip_of;

class FileContent : public ::testing::Test {
protected:
    std::filesystem::path write(const std::string& bytes) {
        const auto path = temp_.path() / ("f" + std::to_string(count_++));
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    ondrel::testing::TempDir temp_;
    int count_ = 0;
};

TEST_F(FileContent, DetectsEachClass) {
    const std::string odt_type = "application/vnd.oasis.opendocument.text";
    const std::string ooxml = zip_of({{"[Content_Types].xml", "<Types/>"}});
    struct Case {
        const char* name;
        std::string bytes;
        DocumentFormat expected;
    };
    const std::vector<Case> cases = {
        {"zip com mimetype ODF e content types", zip_of({{"mimetype", odt_type}, {"[Content_Types].xml", "<Types/>"}}),
         DocumentFormat::OpenDocument},
        {"zip OOXML", ooxml, DocumentFormat::Ooxml},
        {"mimetype curto demais", zip_of({{"mimetype", "application/vnd.oasis.opendocumen"}}), DocumentFormat::PlainText},
        {"zip sem as duas entradas", zip_of({{"a.txt", "# título"}}), DocumentFormat::PlainText},
        {"zip truncado", ooxml.substr(0, ooxml.size() / 2), DocumentFormat::PlainText},
        {"rtf", "{\\rtf1\\ansi texto}", DocumentFormat::Rtf},
        {"RTF em maiúsculas não é rtf", "{\\RTF1 texto}", DocumentFormat::PlainText},
        {"tag em maiúsculas no começo", "texto\n<HTML><BODY>oi", DocumentFormat::Html},
        {"tag só depois de 1024 bytes", std::string(1024, 'a') + "<html>", DocumentFormat::PlainText},
        {"hífen recuado", "texto\n   - item\n", DocumentFormat::Markdown},
        {"cerquilha colada não é título", "#titulo\n", DocumentFormat::PlainText},
        {"título com CRLF", "linha\r\n### Seção\r\n", DocumentFormat::Markdown},
        {"negrito", "um **forte** ali", DocumentFormat::Markdown},
        {"item numerado", "12. passo", DocumentFormat::Markdown},
        {"número decimal", "vale 1.5 e 3. 4", DocumentFormat::PlainText},
        {"letra antes do ponto", "a. opção", DocumentFormat::PlainText},
        {"quatro cerquilhas", "#### fundo", DocumentFormat::PlainText},
        {"vazio", "", DocumentFormat::PlainText},
    };
    for (const Case& c : cases) {
        const auto format = detect_document_format(write(c.bytes));
        ASSERT_TRUE(format) << c.name << ": " << format.error();
        EXPECT_EQ(document_format_name(*format), document_format_name(c.expected)) << c.name;
    }
}

TEST_F(FileContent, LongLinesAreReadInWindows) {
    // No line feed at all: the start still decides, and "**" far inside still counts.
    EXPECT_EQ(detect_document_format(write(std::string(3 << 20, 'x'))), DocumentFormat::PlainText);
    EXPECT_EQ(detect_document_format(write(std::string(3 << 20, 'x') + "**")), DocumentFormat::Markdown);
    EXPECT_EQ(detect_document_format(write("- " + std::string(3 << 20, 'x'))), DocumentFormat::Markdown);
}

TEST_F(FileContent, MissingFileFailsWithThePath) {
    const auto path = temp_.path() / "nao-existe.md";
    const auto format = detect_document_format(path);
    ASSERT_FALSE(format);
    EXPECT_TRUE(format.error().starts_with("ler " + path.string() + ": ")) << format.error();
}

std::string core_package(std::string_view inner) {
    return zip_of({{"[Content_Types].xml", "<Types/>"},
                   {"docProps/core.xml",
                    "<cp:coreProperties xmlns:cp=\"c\" xmlns:dc=\"d\">" + std::string(inner) + "</cp:coreProperties>"}});
}

TEST_F(FileContent, InspectionReportsFieldsAndPersonalData) {
    using Report = ooxml::CorePropertiesReport;
    struct Case {
        const char* name;
        std::string bytes;
        Report fields;
        bool has_pii;
    };
    const std::vector<Case> cases = {
        {"só título e assunto", core_package("<dc:title>T</dc:title><dc:subject>S</dc:subject>"),
         Report{.title = "T", .subject = "S"}, false},
        {"só revisão", core_package("<cp:revision>3</cp:revision>"), Report{.revision = "3"}, true},
        {"espaços viram nulo; entidade resolvida",
         core_package("<dc:creator>  </dc:creator><cp:keywords> a &amp; b </cp:keywords>"), Report{.keywords = "a & b"},
         true},
        {"sem core.xml", zip_of({{"[Content_Types].xml", "<Types/>"}}), Report{}, false},
    };
    for (const Case& c : cases) {
        const auto inspection = inspect_document(write(c.bytes));
        ASSERT_TRUE(inspection) << c.name << ": " << inspection.error();
        EXPECT_EQ(inspection->fields, c.fields) << c.name;
        EXPECT_EQ(inspection->has_pii, c.has_pii) << c.name;
    }
}

TEST_F(FileContent, InspectionFailures) {
    const auto text = write("texto simples");
    const auto not_zip = inspect_document(text);
    ASSERT_FALSE(not_zip);
    EXPECT_TRUE(not_zip.error().starts_with("falha ao inspecionar " + text.string() + ": ")) << not_zip.error();
    const auto missing = temp_.path() / "nao-existe.docx";
    const auto unreadable = inspect_document(missing);
    ASSERT_FALSE(unreadable);
    EXPECT_TRUE(unreadable.error().starts_with("falha ao abrir " + missing.string() + ": ")) << unreadable.error();
}

}  // namespace
}  // namespace ondrel::docs::api

// Packages written by openpyxl and python-docx, stamped and edited by us, then read back by them;
// every part we touched passes xmllint.
#include "core/tests/interop/zip_tools.hpp"
#include "core/zip/archive.hpp"
#include "ooxml/app_properties.hpp"
#include "ooxml/core_properties.hpp"
#include "ooxml/core_properties_edit.hpp"
#include "ooxml/tests/package_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::ooxml {
namespace {

using ondrel::testing::run;
using ondrel::testing::sh;
using ondrel::testing::slurp;
using ondrel::testing::spill;

// Runs a Python program with the package path as sys.argv[1].
ondrel::testing::Ran python(const std::string& program, const std::filesystem::path& package) {
    return run("/usr/bin/python3 -c " + sh(program) + " " + sh(package));
}

// Every part we may have touched is well-formed XML, namespaces included.
void expect_parts_pass_xmllint(const std::filesystem::path& package, const std::filesystem::path& scratch) {
    const std::string bytes = slurp(package);
    auto zip = zip::Archive::open_view(bytes);
    ASSERT_TRUE(zip.has_value());
    for (const char* name : {"docProps/core.xml", "docProps/app.xml", "[Content_Types].xml", "_rels/.rels"}) {
        SCOPED_TRACE(name);
        const auto index = zip->find(name);
        ASSERT_TRUE(index.has_value());
        const auto part = scratch / "part.xml";
        spill(part, zip->read_up_to(*index, UINT64_MAX)->bytes);
        const auto lint = run("xmllint --noout " + sh(part));
        EXPECT_EQ(lint.status, 0) << lint.output;
        EXPECT_EQ(lint.output, "");
    }
}

std::string edit_package(const std::string& package, const CorePropertiesEdit& edit, const AppProperties& app) {
    auto edited = write_core_properties(package, edit);
    EXPECT_TRUE(edited.has_value()) << edited.error().message();
    auto stamped = update_core_properties(*edited, std::string("Carla <revisora>"));
    EXPECT_TRUE(stamped.has_value()) << stamped.error().message();
    auto with_app = write_app_properties(*stamped, app);
    EXPECT_TRUE(with_app.has_value()) << with_app.error().message();
    return *with_app;
}

const CorePropertiesEdit kEdit{.title = "Relatório Q1",
                               .creator = "Bruno & Cia",
                               .subject = "Vendas \"2024\"",
                               .keywords = "receita, custo",
                               .description = "Resumo <trimestral>"};

TEST(PropertiesInterop, OpenpyxlSeesTheWorkbookProperties) {
    ondrel::testing::ScratchDir dir;
    const auto book = dir.path() / "book.xlsx";
    const auto made = python("import sys, openpyxl; wb = openpyxl.Workbook(); wb.properties.creator = 'Ana';"
                             " wb.properties.title = 'Velho'; wb.save(sys.argv[1])", book);
    ASSERT_EQ(made.status, 0) << made.output;
    spill(book, edit_package(slurp(book), kEdit, {}));
    expect_parts_pass_xmllint(book, dir.path());

    const auto read = python("import sys, openpyxl; p = openpyxl.load_workbook(sys.argv[1]).properties;"
                             " print(p.title, p.creator, p.subject, p.keywords, p.description, p.lastModifiedBy, p.revision, sep='|')",
                             book);
    ASSERT_EQ(read.status, 0) << read.output;
    // openpyxl writes no lastModifiedBy and no revision, and the stamp adds none.
    EXPECT_EQ(read.output, "Relatório Q1|Bruno & Cia|Vendas \"2024\"|receita, custo|Resumo <trimestral>|None|None\n");
}

TEST(PropertiesInterop, PythonDocxSeesTheDocumentProperties) {
    ondrel::testing::ScratchDir dir;
    const auto doc = dir.path() / "doc.docx";
    const auto made = python("import sys, docx; d = docx.Document(); d.core_properties.author = 'Ana';"
                             " d.core_properties.revision = 4; d.add_paragraph('Olá mundo'); d.save(sys.argv[1])", doc);
    ASSERT_EQ(made.status, 0) << made.output;
    spill(doc, edit_package(slurp(doc), kEdit, compute_text_statistics("Olá mundo")));
    expect_parts_pass_xmllint(doc, dir.path());

    const std::string show = "import sys, docx; c = docx.Document(sys.argv[1]).core_properties;"
                             " print(c.title, c.author, c.subject, c.keywords, c.comments, c.last_modified_by";
    const auto read = python(show + ", c.revision, sep='|')", doc);
    ASSERT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output, "Relatório Q1|Bruno & Cia|Vendas \"2024\"|receita, custo|Resumo <trimestral>|Carla <revisora>|5\n");

    // Removal of personal data: authors, keywords, description and revision go, the title stays.
    auto scrub = scrub_core_properties(slurp(doc), {true, true, true});
    ASSERT_TRUE(scrub.has_value()) << scrub.error().message();
    EXPECT_EQ(scrub->report.creator, "Bruno & Cia");
    spill(doc, scrub->package);
    // The revision element is gone, which python-docx reads as 0.
    const auto scrubbed = python(show + ", c.revision, sep='|')", doc);
    ASSERT_EQ(scrubbed.status, 0) << scrubbed.output;
    EXPECT_EQ(scrubbed.output, "Relatório Q1||Vendas \"2024\"||||0\n");
}

// A package without document-properties parts gets both, reachable from the package root.
TEST(PropertiesInterop, CreatedPartsAreFoundByReaders) {
    ondrel::testing::ScratchDir dir;
    const auto doc = dir.path() / "bare.docx";
    spill(doc, edit_package(testing::make_package(testing::minimal_docx()), {.title = "Novo", .creator = "Ana"},
                            compute_text_statistics("Olá")));
    expect_parts_pass_xmllint(doc, dir.path());
    const auto read = python("import sys, docx; c = docx.Document(sys.argv[1]).core_properties;"
                             " print(c.title, c.author, c.last_modified_by, c.revision, sep='|')", doc);
    ASSERT_EQ(read.status, 0) << read.output;
    // The stamp adds no element the part lacks: there was no lastModifiedBy to stamp.
    EXPECT_EQ(read.output, "Novo|Ana||0\n");
}

}  // namespace
}  // namespace ondrel::ooxml

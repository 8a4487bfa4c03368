// Real documents, written by python-docx and by LibreOffice, read by the package reader and
// rebuilt by the builder: every relationship reference resolves, python-docx sees the same
// paragraphs, styles, list numbering, headers and footers, and LibreOffice prints the same list
// labels (bullets and numbers) as for the original.
#include <gtest/gtest.h>

#include <sstream>

#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "docs/wml/builder.hpp"
#include "docs/wml/detail/relationships.hpp"
#include "docs/wml/package_check.hpp"
#include "docs/wml/reader.hpp"
#include "interop_support.hpp"

namespace ondrel::docs::wml {
namespace {

using namespace interop;

// Headers, footers, a title, bullet lists (python-docx's List Bullet draws its bullet from the
// Symbol font), a numbered list and a table style.
constexpr std::string_view kMake = R"PY(
import docx
d = docx.Document()
d.add_paragraph('Relatório', style='Title')
d.add_paragraph('Introdução simples.')
for text in ('maçã', 'pera', 'uva'):
    d.add_paragraph(text, style='List Bullet')
d.add_paragraph('Entre as listas.')
for text in ('primeiro', 'segundo', 'terceiro'):
    d.add_paragraph(text, style='List Number')
t = d.add_table(rows=2, cols=2)
t.style = 'Table Grid'
t.cell(0, 0).text = 'a'
t.cell(1, 1).text = 'd'
s = d.sections[0]
s.header.paragraphs[0].text = 'Cabeçalho'
s.footer.paragraphs[0].text = 'Rodapé'
d.save('made_by_python.docx')
)PY";

// What python-docx sees: paragraphs with their style, direct numbering and the numbering their
// style gives; tables with their style; header and footer texts.
constexpr std::string_view kShow = R"PY(
import sys, docx
from docx.oxml.ns import qn
def numbering(pPr):
    numPr = pPr.find(qn('w:numPr')) if pPr is not None else None
    if numPr is None:
        return '-'
    ilvl, num = numPr.find(qn('w:ilvl')), numPr.find(qn('w:numId'))
    return '%s/%s' % (num.get(qn('w:val')) if num is not None else '', ilvl.get(qn('w:val')) if ilvl is not None else '')
d = docx.Document(sys.argv[1])
for p in d.paragraphs:
    print('P', repr(p.text), p.style.name, numbering(p._p.pPr), numbering(p.style.element.pPr))
for t in d.tables:
    print('T', t.style.name if t.style is not None else None, [[c.text for c in r.cells] for r in t.rows])
for s in d.sections:
    print('H', [p.text for p in s.header.paragraphs], [p.text for p in s.footer.paragraphs])
)PY";

// The builder fed with everything the reader found, as a save of an unchanged document does.
PackageBuilder builder_of(const WordPackage& package, std::string_view bytes) {
    PackageBuilder builder;
    for (const AbstractNumbering& abstract : package.numbering.abstract_numberings) builder.add_abstract_numbering(abstract);
    for (const NumberingInstance& instance : package.numbering.instances) builder.add_numbering(instance);
    for (const Style& style : package.styles) builder.add_style(style);
    for (const BlockChild& block : package.body.children) builder.add_block(block);
    if (package.body.section) builder.set_section(*package.body.section);
    if (const auto& header = package.header(HeaderFooterType::Default)) builder.set_default_header(header->content);
    if (const auto& footer = package.footer(HeaderFooterType::Default)) builder.set_default_footer(footer->content);
    auto archive = zip::Archive::open_view(bytes);
    for (const Relationship& r : package.main_relationships) {
        if (!detail::has_type(r, "image") || !archive) continue;
        if (auto picture = zip::read_zip_entry(*archive, resolve_target(package.main_part, r.target))) {
            builder.add_picture(r.id, std::move(*picture));
        }
    }
    return builder;
}

// The list labels of a PDF's text: the first word of each line when it is no letter-word
// (bullets, "1.", "2." ...).
std::vector<std::string> list_labels(const std::string& text) {
    std::vector<std::string> labels;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        const auto c = static_cast<unsigned char>(first[0]);
        const bool digit_label = c >= '0' && c <= '9' && first.back() == '.';
        if (digit_label || c >= 0x80) labels.push_back(first);
    }
    return labels;
}

TEST(WmlRoundTripInterop, DocumentsOfPythonDocxAndLibreOfficeKeepReferencesStylesAndLists) {
    const auto dir = scratch_dir("wml_roundtrip");
    const auto made = run_python(dir, kMake);
    ASSERT_EQ(made.status, 0) << made.output;
    const auto resaved = soffice_convert(dir, {dir / "made_by_python.docx"}, "docx", dir / "lo");
    ASSERT_EQ(resaved.status, 0) << resaved.output;
    write_file(dir / "made_by_libreoffice.docx", read_file(dir / "lo" / "made_by_python.docx"));

    std::vector<std::filesystem::path> to_print;
    for (const std::string name : {"made_by_python", "made_by_libreoffice"}) {
        SCOPED_TRACE(name);
        const std::string original = read_file(dir / (name + ".docx"));
        const auto read = read_package(original);
        ASSERT_TRUE(read.has_value()) << read.error().message();
        const auto rebuilt = builder_of(*read, original).pack();
        ASSERT_TRUE(rebuilt.has_value()) << rebuilt.error().message();
        const auto checked = check_relationships(*rebuilt);
        EXPECT_TRUE(checked.has_value()) << checked.error().message();
        write_file(dir / ("rebuilt_" + name + ".docx"), *rebuilt);

        const auto before = run_python(dir, kShow, {name + ".docx"});
        const auto after = run_python(dir, kShow, {"rebuilt_" + name + ".docx"});
        ASSERT_EQ(before.status, 0) << before.output;
        ASSERT_EQ(after.status, 0) << after.output;
        EXPECT_EQ(after.output, before.output);
        EXPECT_NE(before.output.find("'maçã' List Bullet"), std::string::npos) << before.output;
        to_print.push_back(dir / (name + ".docx"));
        to_print.push_back(dir / ("rebuilt_" + name + ".docx"));
    }

    const auto printed = soffice_convert(dir, to_print, "pdf", dir / "pdf");
    ASSERT_EQ(printed.status, 0) << printed.output;
    for (const std::string name : {"made_by_python", "made_by_libreoffice"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> texts;
        std::vector<std::string> fonts;
        for (const std::string& file : {name, "rebuilt_" + name}) {
            const auto pdf = dir / "pdf" / (file + ".pdf");
            const auto text = run("pdftotext -layout " + quote(pdf.string()) + " -");
            ASSERT_EQ(text.status, 0) << text.output;
            texts.push_back(text.output);
            const auto used = run("pdffonts " + quote(pdf.string()));
            ASSERT_EQ(used.status, 0) << used.output;
            fonts.push_back(used.output);
        }
        // The Symbol bullets print in LibreOffice's stand-in for Symbol, in the rebuilt file too;
        // without the level's font they would print as missing glyphs of the text font.
        EXPECT_NE(fonts[0].find("+OpenSymbol "), std::string::npos) << fonts[0];
        EXPECT_NE(fonts[1].find("+OpenSymbol "), std::string::npos) << fonts[1];
        const auto labels = list_labels(texts[0]);
        // Three bullets and the numbers 1 to 3.
        ASSERT_EQ(labels.size(), 6u) << texts[0];
        EXPECT_EQ(std::vector<std::string>(labels.begin() + 3, labels.end()),
                  (std::vector<std::string>{"1.", "2.", "3."}));
        EXPECT_EQ(list_labels(texts[1]), labels) << texts[1];
    }
}

}  // namespace
}  // namespace ondrel::docs::wml

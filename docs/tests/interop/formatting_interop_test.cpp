// Formatting the model keeps only raw, against independent programs: a python-docx document
// with raw borders, shading, small caps, spacing, language, right-to-left flags, tab stops with
// leaders, a drop cap and tracked formatting changes keeps every paragraph's and run's property
// elements through open and save; LibreOffice numbers the pages of a footer's "{PAGE} de
// {NUMPAGES}" and reads a re-injected formatting change as a tracked change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docs/api/write_docx.hpp"
#include "docs/reader/parse_docx.hpp"
#include "docs/tests/package_lint.hpp"
#include "interop_support.hpp"

namespace ondrel::docs {
namespace {

using namespace interop;

constexpr std::string_view kMakeDocument = R"PY(
import docx
from docx.oxml import parse_xml
from docx.shared import Inches
from docx.enum.text import WD_TAB_ALIGNMENT, WD_TAB_LEADER
from docx.oxml.ns import nsdecls
def add(parent, xml):
    end = xml.index('>')
    if xml[end - 1] == '/':
        end -= 1
    parent.append(parse_xml(xml[:end] + ' ' + nsdecls('w') + xml[end:]))
d = docx.Document()
p = d.add_paragraph()
ppr = p._p.get_or_add_pPr()
add(ppr, '<w:keepNext/>')
add(ppr, '<w:pBdr><w:top w:val="single" w:sz="4" w:space="1" w:color="FF0000"/><w:bottom w:val="double" w:sz="6" w:space="0" w:color="auto"/></w:pBdr>')
add(ppr, '<w:shd w:val="clear" w:color="auto" w:fill="FFFF00"/>')
add(ppr, '<w:bidi/>')
add(ppr, '<w:spacing w:before="120" w:after="240"/>')
r = p.add_run('Sombreado')
rpr = r._r.get_or_add_rPr()
add(rpr, '<w:smallCaps/>')
add(rpr, '<w:spacing w:val="20"/>')
add(rpr, '<w:shd w:val="clear" w:color="auto" w:fill="00FF00"/>')
add(rpr, '<w:lang w:val="pt-BR"/>')
p = d.add_paragraph('Sumário\tpágina')
p.paragraph_format.tab_stops.add_tab_stop(Inches(5), WD_TAB_ALIGNMENT.RIGHT, WD_TAB_LEADER.DOTS)
p.paragraph_format.tab_stops.add_tab_stop(Inches(2), WD_TAB_ALIGNMENT.CENTER, WD_TAB_LEADER.HEAVY)
p = d.add_paragraph()
add(p._p.get_or_add_pPr(), '<w:framePr w:dropCap="drop" w:lines="3" w:wrap="around" w:vAnchor="text" w:hAnchor="margin"/>')
p.add_run('Capitular')
p = d.add_paragraph()
ppr = p._p.get_or_add_pPr()
add(ppr, '<w:keepLines/>')
add(ppr, '<w:pPrChange w:id="11" w:author="Ana" w:date="2024-01-01T00:00:00Z"><w:pPr><w:jc w:val="center"/></w:pPr></w:pPrChange>')
p.add_run('antes ')
r = p.add_run('mudou')
rpr = r._r.get_or_add_rPr()
add(rpr, '<w:caps/>')
add(rpr, '<w:rPrChange w:id="12" w:author="Ana" w:date="2024-01-01T00:00:00Z"><w:rPr/></w:rPrChange>')
t = d.add_table(rows=1, cols=1)
c = t.cell(0, 0).paragraphs[0]
add(c._p.get_or_add_pPr(), '<w:widowControl w:val="0"/>')
r = c.add_run('célula')
add(r._r.get_or_add_rPr(), '<w:kern w:val="28"/>')
d.add_paragraph().add_run('fim')
d.save('formatado.docx')
# LibreOffice drops every tracked change of a document that holds a drop cap, so the change it
# must read back stands in a document of its own.
d = docx.Document()
r = d.add_paragraph('antes ').add_run('mudou')
add(r._r.get_or_add_rPr(), '<w:rPrChange w:id="12" w:author="Ana" w:date="2024-01-01T00:00:00Z"><w:rPr><w:b/></w:rPr></w:rPrChange>')
d.save('revisao.docx')
)PY";

// Each paragraph (body and cells, in document order) with the canonical form of its property
// children and of each run's, as sorted lists: attribute order and child order do not count.
constexpr std::string_view kProperties = R"PY(
import sys, docx
from docx.oxml.ns import qn
def canon(e):
    return (e.tag, sorted(e.attrib.items()), sorted(repr(canon(c)) for c in e))
for path in sys.argv[1:]:
    body = docx.Document(path).element.body
    out = []
    for p in body.iter(qn('w:p')):
        ppr = p.find(qn('w:pPr'))
        line = [sorted(repr(canon(c)) for c in ppr) if ppr is not None else []]
        for r in p.iter(qn('w:r')):
            rpr = r.find(qn('w:rPr'))
            line.append(sorted(repr(canon(c)) for c in rpr) if rpr is not None else [])
        out.append(repr(line))
    open(path + '.props', 'w').write('\n'.join(out))
)PY";

TEST(FormattingInterop, PropertyElementsSurviveParagraphByParagraph) {
    const auto dir = scratch_dir("formatting_props");
    const auto made = run_python(dir, kMakeDocument);
    ASSERT_EQ(made.status, 0) << made.output;
    std::vector<std::string> paths;
    for (const std::string_view name : {"formatado", "revisao"}) {
        auto parsed = reader::parse_docx(read_file(dir / (std::string(name) + ".docx")));
        ASSERT_TRUE(parsed) << name << ": " << parsed.error();
        auto saved = api::write_docx(parsed->document, std::nullopt, nullptr);
        ASSERT_TRUE(saved) << saved.error().message();
        EXPECT_EQ(docs::testing::lint_package(*saved), std::vector<std::string>{}) << name;
        write_file(dir / ("copia-" + std::string(name) + ".docx"), *saved);
        paths.push_back((dir / (std::string(name) + ".docx")).string());
        paths.push_back((dir / ("copia-" + std::string(name) + ".docx")).string());
    }
    const auto props = run_python(dir, kProperties, paths);
    ASSERT_EQ(props.status, 0) << props.output;
    for (std::size_t i = 0; i < paths.size(); i += 2) {
        const std::string before = read_file(paths[i] + ".props");
        EXPECT_EQ(read_file(paths[i + 1] + ".props"), before) << paths[i];
    }
    EXPECT_NE(read_file(paths[0] + ".props").find("dropCap"), std::string::npos);

    // LibreOffice reads the re-injected run change as a tracked formatting change.
    const auto fodt = soffice_convert(dir, {dir / "copia-revisao.docx"}, "fodt", dir / "fodt");
    ASSERT_EQ(fodt.status, 0) << fodt.output;
    EXPECT_NE(read_file(dir / "fodt" / "copia-revisao.fodt").find("<text:format-change"), std::string::npos);
}

TEST(FormattingInterop, FooterPageFieldsNumberThePages) {
    Document document;
    for (int page = 0; page < 3; ++page) {
        document.blocks.push_back(Block{Paragraph{.runs = {docs::Run{.text = "Página " + std::to_string(page + 1)}}}});
        if (page < 2) document.blocks.push_back(Block{PageBreak{}});
    }
    document.footers = {Block{Paragraph{.runs = {docs::Run{.text = "{PAGE} de {NUMPAGES}"}}}}};
    auto saved = api::write_docx(document, std::nullopt, nullptr);
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(docs::testing::lint_package(*saved), std::vector<std::string>{});
    const auto dir = scratch_dir("formatting_page_fields");
    write_file(dir / "paginas.docx", *saved);
    const auto pdf = soffice_convert(dir, {dir / "paginas.docx"}, "pdf", dir / "pdf");
    ASSERT_EQ(pdf.status, 0) << pdf.output;
    const auto text = run("pdftotext -layout " + quote((dir / "pdf" / "paginas.pdf").string()) + " -");
    ASSERT_EQ(text.status, 0) << text.output;
    for (const std::string_view line : {"1 de 3", "2 de 3", "3 de 3"}) {
        EXPECT_NE(text.output.find(line), std::string::npos) << line << "\n" << text.output;
    }
}

}  // namespace
}  // namespace ondrel::docs

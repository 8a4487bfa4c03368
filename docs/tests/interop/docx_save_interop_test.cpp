// Documents saved through the whole save pipeline open in the independent readers: every XML part
// passes xmllint, python-docx reads the texts, the sections with their page sizes and the footnote,
// and LibreOffice converts them to text (footnotes are not part of its text export) and to a PDF
// whose pages keep both orientations.
#include <gtest/gtest.h>

#include "docs/api/save_docx.hpp"
#include "docs/tests/sample_documents.hpp"
#include "interop_support.hpp"

namespace ondrel::docs::api {
namespace {

using namespace interop;

constexpr std::string_view kSavedCheck = R"PY(
import docx
from docx.oxml.ns import qn
print('xmllint', lint.returncode, lint.stderr.strip())
d = docx.Document(path)
def texts(p):
    return ''.join(t.text or '' for t in p._p.iter(qn('w:t')))
body = d.element.body
print('paragraphs', [texts(p) for p in d.paragraphs if texts(p)])
print('sdt', [''.join(t.text for t in s.iter(qn('w:t'))) for s in body.iter(qn('w:sdt'))])
print('tables', [[[texts(p) for p in c.paragraphs] for c in row.cells] for t in d.tables for row in t.rows])
print('nested', [texts(p) for t in d.tables for row in t.rows for c in row.cells for n in c.tables for r in n.rows for k in r.cells for p in k.paragraphs])
print('sections', [(s.orientation, s.page_width.twips if s.page_width else None) for s in d.sections])
notes = [p for p in d.part.package.parts if p.partname == '/word/footnotes.xml']
print('footnotes', len(notes), b'Texto da nota' in notes[0].blob if notes else False)
print('refs', [r.get(qn('w:id')) for r in body.iter(qn('w:footnoteReference'))])
print('fields', sum(1 for _ in body.iter(qn('w:instrText'))))
)PY";

TEST(DocxSaveInterop, EveryBlockKindWithSectionsAndNotesOpensElsewhere) {
    const auto dir = scratch_dir("docx_save");
    const auto made = run_python(dir, kPixelPngScript);
    ASSERT_EQ(made.status, 0) << made.output;
    const Document document = docs::testing::every_block_kind_document("docx_save_pixel", read_file(dir / "pixel.png"));
    auto saved = save_docx(dir / "salvo.docx", std::nullopt, document, nullptr, std::nullopt);
    ASSERT_TRUE(saved) << saved.error().message();

    const auto checked = run_python(dir, std::string(kLintPartsScript) + std::string(kSavedCheck), {"salvo.docx"});
    ASSERT_EQ(checked.status, 0) << checked.output;
    EXPECT_EQ(checked.output,
              "xmllint 0 \n"
              "paragraphs ['Título um', 'Título um', 'Parágrafo com nota', 'Item um', 'Item dois', "
              "'Fim da seção retrato', 'Seção paisagem', 'Figura 1']\n"
              "sdt ['Controle de conteúdo']\n"
              "tables [[['Célula A', 'Bloco na célula', ''], ['Célula B']]]\n"
              "nested ['Célula aninhada']\n"
              "sections [(0, 11906), (1, 16838)]\n"
              "footnotes 1 True\n"
              "refs ['1']\n"
              "fields 2\n");

    const auto text = soffice_convert(dir, {dir / "salvo.docx"}, "txt:Text (encoded):UTF8", dir / "txt");
    ASSERT_EQ(text.status, 0) << text.output;
    const std::string txt = read_file(dir / "txt" / "salvo.txt");
    for (const std::string_view expected : {"Título um", "Parágrafo com nota", "Item dois", "Célula aninhada",
                                            "Bloco na célula", "Controle de conteúdo", "Seção paisagem"}) {
        EXPECT_NE(txt.find(expected), std::string::npos) << expected << "\n" << txt;
    }

    const auto pdf = soffice_convert(dir, {dir / "salvo.docx"}, "pdf", dir / "pdf");
    ASSERT_EQ(pdf.status, 0) << pdf.output;
    const auto pages = run("pdfinfo -f 1 -l 99 " + quote((dir / "pdf" / "salvo.pdf").string()));
    ASSERT_EQ(pages.status, 0) << pages.output;
    // The page break ends page 1; the landscape section starts on page 3. A4 is 595 x 842 points.
    EXPECT_NE(pages.output.find("Page    1 size:  595.304 x 841.89 pts (A4)"), std::string::npos) << pages.output;
    EXPECT_NE(pages.output.find("Page    3 size:  841.89 x 595.304 pts (A4)"), std::string::npos) << pages.output;
}

}  // namespace
}  // namespace ondrel::docs::api

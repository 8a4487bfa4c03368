// Packages the model-to-package writer makes from documents of every block kind: every XML part
// passes xmllint, python-docx reads the texts, formatting, cells and pictures, and LibreOffice
// converts them to the text the model holds, list labels included.
#include <gtest/gtest.h>

#include "docs/image/image_cache.hpp"
#include "docs/writer/body_writer.hpp"
#include "docs/writer/writer_state.hpp"
#include "interop_support.hpp"

namespace ondrel::docs::writer {
namespace {

using namespace interop;
using MRun = docs::Run;

constexpr std::string_view kCheckRest = R"PY(
import docx
from docx.oxml.ns import qn
print('xmllint', lint.returncode, lint.stderr.strip())
d = docx.Document(path)
def texts(p):
    return ''.join(t.text or '' for t in p._p.iter(qn('w:t')))
for p in d.paragraphs:
    marks = ''.join(('B' if r.bold else '') + ('I' if r.italic else '') for r in p.runs)
    deleted = ''.join(t.text or '' for t in p._p.iter(qn('w:delText')))
    print('P', p.style.name, repr(texts(p)), marks, repr(deleted) if deleted else '')
for t in d.tables:
    print('T', [[texts(c.paragraphs[0]) for c in row.cells] for row in t.rows])
for s in d.inline_shapes:
    rid = s._inline.graphic.graphicData.pic.blipFill.blip.embed
    part = d.part.related_parts[rid]
    print('picture', part.content_type, part.blob[:4] == b'\x89PNG', s.width, s.height)
s = d.sections[0]
print('header', [texts(p) for p in s.header.paragraphs], 'footer', [texts(p) for p in s.footer.paragraphs])
)PY";

Block para(std::vector<MRun> runs) { return Block{docs::Paragraph{.runs = std::move(runs)}}; }
MRun text(std::string t) { return MRun{.text = std::move(t)}; }

TEST(DocxWriterInterop, EveryBlockKindOpensInPythonDocxAndLibreOffice) {
    const auto dir = scratch_dir("docx_writer");
    const auto made = run_python(dir, kPixelPngScript);
    ASSERT_EQ(made.status, 0) << made.output;
    image_store_pin("docx_insert_pixel", read_file(dir / "pixel.png"));

    docs::TableCell first;
    first.blocks = {para({text("célula")})};
    docs::TableCell second;
    second.shading = "FFFF00";
    second.blocks = {Block{List{.kind = ListKind::Numbered, .items = {ListItem{.runs = {text("item na célula")}}}}}};
    Document document;
    document.blocks = {
        Block{Heading{.level = 1, .runs = {text("Título")}, .bookmarks = {{docs::BookmarkStart{1, "_Toc1"}, 0},
                                                                         {docs::BookmarkEnd{1}, 1}}}},
        para({MRun{.text = "negrito", .bold = true}, text(" e "), MRun{.text = "itálico", .italic = true}}),
        para({text("link: "), MRun{.text = "site", .href = "https://exemplo.test/"},
              MRun{.text = " novo", .revision = Revision{RevisionType::Insertion, "Ana", "2024-05-01T10:00:00Z"}},
              MRun{.text = " velho", .revision = Revision{RevisionType::Deletion, "Ana", "2024-05-01T10:00:00Z"}}}),
        Block{List{.kind = ListKind::Bullet, .items = {ListItem{.runs = {text("um")}}, ListItem{.runs = {text("dois")}, .level = 1}}}},
        Block{docs::Table{.rows = {docs::TableRow{.cells = {first, second}}}}},
        Block{Image{.source_path_in_zip = "word/media/colada.png", .image_id = "docx_insert_pixel",
                    .width_emu = 76200, .height_emu = 76200}},
        Block{Image{.source_path_in_zip = "word/media/perdida.png", .image_id = "ausente"}},
        Block{Image{.image_id = "docx_insert_pixel", .width_emu = 76200, .height_emu = 76200,
                    .wrap = ImageWrap::Square, .offset_emu = ImageOffset{9525, 0}}},
        Block{PageBreak{}},
        para({text("a\tb")}),
    };
    document.headers = {para({text("Cabeçalho")}), Block{Image{.image_id = "docx_insert_pixel"}}};
    document.footers = {para({text("Rodapé")})};

    const auto bytes = write_docx_base(document);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
    (void)take_marker_tables();
    write_file(dir / "written.docx", *bytes);

    const auto checked = run_python(dir, std::string(kLintPartsScript) + std::string(kCheckRest), {"written.docx"});
    ASSERT_EQ(checked.status, 0) << checked.output;
    EXPECT_EQ(checked.output,
              "xmllint 0 \n"
              "P Heading 1 'Título'  \n"
              "P Normal 'negrito e itálico' BI \n"
              "P Normal 'link: site novo'  ' velho'\n"
              "P Normal 'um'  \n"
              "P Normal 'dois'  \n"
              "P Normal ''  \n"
              "P Normal '[imagem: word/media/perdida.png]' I \n"
              "P Normal ''  \n"
              "P Normal ''  \n"
              "P Normal 'ab'  \n"
              "T [['célula', 'item na célula']]\n"
              "picture image/png True 76200 76200\n"
              "header ['Cabeçalho', ''] footer ['Rodapé']\n");

    const auto converted = soffice_convert(dir, {dir / "written.docx"}, "txt:Text (encoded):UTF8", dir / "txt");
    ASSERT_EQ(converted.status, 0) << converted.output;
    const std::string txt = read_file(dir / "txt" / "written.txt");
    for (const std::string_view expected : {"Título", "negrito e itálico", "link: site novo", "\u2022 um", "\u25E6 dois",
                                            "célula", "1. item na célula", "[imagem: word/media/perdida.png]", "a\tb"}) {
        EXPECT_NE(txt.find(expected), std::string::npos) << expected << "\n" << txt;
    }
}

}  // namespace
}  // namespace ondrel::docs::writer

// Packages the builder writes: every XML part passes xmllint, python-docx opens them, LibreOffice
// converts them to the text we wrote, and the package reader reads back the same tree.
#include <gtest/gtest.h>

#include "docs/wml/builder.hpp"
#include "docs/wml/reader.hpp"
#include "interop_support.hpp"

namespace ondrel::docs::wml {
namespace {

using namespace interop;

// Lints every XML part, then prints what python-docx sees.
constexpr std::string_view kCheckRest = R"PY(
import docx
from docx.opc.constants import RELATIONSHIP_TYPE as RT
print('xmllint', lint.returncode, len(names), lint.stderr.strip())
d = docx.Document(path)
for p in d.paragraphs:
    print('P', p.style.name if p.style is not None else '-', repr(p.text))
for t in d.tables:
    print('T', [[c.text for c in row.cells] for row in t.rows])
print('pictures', len(d.inline_shapes))
print('links', sorted(r.target_ref for r in d.part.rels.values() if r.reltype == RT.HYPERLINK))
s = d.sections[0]
print('page', s.page_width, s.page_height)
print('header', [p.text for p in s.header.paragraphs], 'footer', [p.text for p in s.footer.paragraphs])
)PY";

BlockChild paragraph(std::vector<ParagraphChild> children, ParagraphProperties props = {}) {
    return BlockChild{Paragraph{std::move(props), std::move(children)}};
}
ParagraphChild text(std::string t, RunProperties props = {}) {
    return ParagraphChild{wml::Run{std::move(props), {Text{std::move(t)}}}};
}

TEST(WmlBuilderInterop, PackagesOpenInPythonDocxAndLibreOffice) {
    const auto dir = scratch_dir("wml_builder");
    const auto made = run_python(dir, kPixelPngScript);
    ASSERT_EQ(made.status, 0) << made.output;

    Drawing picture;
    picture.picture_rel_id = "rIdImage1";
    picture.width_emu = 762000;
    picture.height_emu = 762000;
    Drawing floating = picture;
    floating.picture_rel_id = "rIdImage2";
    floating.anchor = Anchor{.dist_l = 114300, .dist_r = 114300, .wrap = AnchorWrapType::Square};
    Drawing header_picture = picture;
    header_picture.picture_rel_id = "rIdImage3";

    const auto cell = [](std::string t, TableCellProperties props = {}) {
        return TableCell{props, {paragraph({text(std::move(t))})}};
    };
    Table table{.rows = {TableRow{{cell("Região", TableCellProperties{.shading = CellShading{"clear", "auto", "D9E2F3"}}),
                                   cell("Vendas", TableCellProperties{.borders = CellBorders{.bottom = Border{"double", 12, "auto", 0}}})}},
                         TableRow{{cell("Sul e Norte juntos", TableCellProperties{.grid_span = 2})}},
                         TableRow{{cell("Leste", TableCellProperties{.vertical_merge = "restart"}), cell("10")}},
                         TableRow{{TableCell{TableCellProperties{.vertical_merge = "continue"}, {paragraph({})}}, cell("20")}}}};

    PackageBuilder builder;
    builder.add_abstract_numbering({1, {NumberingLevel{.level = 0, .start = 1, .format = "bullet", .text = "\xE2\x80\xA2",
                                                       .justification = "left",
                                                       .indentation = Indentation{.start = 720, .hanging = 360}}}});
    builder.add_numbering({1, 1});
    builder.add_paragraph(Paragraph{ParagraphProperties{.style = "Heading1"}, {text("Relatório & Análise <2024>")}});
    builder.add_paragraph(Paragraph{{}, {text("Texto com "), text("negrito", RunProperties{.bold = true, .bold_cs = true}),
                                         text(" e   espaços  "),
                                         ParagraphChild{wml::Run{{}, {Text{"antes"}, Tab{}, Text{"depois"}}}},
                                         ParagraphChild{Hyperlink{.rel_id = "rIdHyperlink1", .target = "https://exemplo.com/?q=a&b=c",
                                                                  .children = {text(" um link")}}}}});
    builder.add_paragraph(Paragraph{ParagraphProperties{.numbering = NumberingReference{1, 0}}, {text("item de lista")}});
    builder.add_paragraph(Paragraph{{}, {ParagraphChild{Insertion{.author = "Ana", .date = "2024-01-02T03:04:05Z",
                                                                  .children = {text("inserido")}}},
                                         ParagraphChild{Deletion{.author = "Bia", .children = {ParagraphChild{wml::Run{{}, {DeletedText{"apagado"}}}}}}}}});
    builder.add_paragraph(Paragraph{{}, {ParagraphChild{wml::Run{{}, {picture}}}, ParagraphChild{wml::Run{{}, {floating}}}}});
    builder.add_table(table);
    builder.add_paragraph(Paragraph{{}, {ParagraphChild{wml::Run{{}, {Break{BreakType::Page}}}}}});
    builder.add_paragraph(Paragraph{ParagraphProperties{.style = "RawXmlMarker0"}, {}});
    builder.add_paragraph(Paragraph{{}, {text("Fim.")}});
    const std::string png = read_file(dir / "pixel.png");
    for (const char* id : {"rIdImage1", "rIdImage2", "rIdImage3"}) builder.add_picture(id, png);
    builder.set_default_header({paragraph({text("Cabeçalho "), ParagraphChild{wml::Run{{}, {header_picture}}}})});
    builder.set_default_footer({paragraph({text("Rodapé")})});
    builder.set_core_properties(CoreProperties{.title = "Título", .creator = "Ondrel"});

    const auto bytes = builder.pack();
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
    write_file(dir / "built.docx", *bytes);

    const auto checked = run_python(dir, std::string(kLintPartsScript) + std::string(kCheckRest), {"built.docx"});
    ASSERT_EQ(checked.status, 0) << checked.output;
    EXPECT_EQ(checked.output,
              "xmllint 0 13 \n"
              "P Heading 1 'Relatório & Análise <2024>'\n"
              "P Normal 'Texto com negrito e   espaços  antes\\tdepois'\n"
              "P Normal 'item de lista'\n"
              "P Normal ''\n"
              "P Normal ''\n"
              "P Normal '\\n'\n"
              "P Normal ''\n"
              "P Normal 'Fim.'\n"
              "T [['Região', 'Vendas'], ['Sul e Norte juntos', 'Sul e Norte juntos'], ['Leste', '10'], ['Leste', '20']]\n"
              "pictures 1\n"
              "links ['https://exemplo.com/?q=a&b=c']\n"
              "page 7560310 10692130\n"
              "header ['Cabeçalho '] footer ['Rodapé']\n");

    const auto converted = soffice_convert(dir, {dir / "built.docx"}, "txt:Text (encoded):UTF8", dir / "txt");
    ASSERT_EQ(converted.status, 0) << converted.output;
    EXPECT_EQ(read_file(dir / "txt" / "built.txt"),
              "\xEF\xBB\xBFRelatório & Análise <2024>\n"
              "Texto com negrito e   espaços  antes\tdepois um link\n"
              "    • item de lista\n"
              "inseridoapagado\n"
              "\n"
              "Região\n"
              "Vendas\n"
              "Sul e Norte juntos\n"
              "Leste\n"
              "10\n"
              "\n"  // the continued cell of the vertical merge
              "20\n"
              "\n"
              "\n"
              "Fim.\n");

    const auto read = read_package(*bytes);
    ASSERT_TRUE(read.has_value()) << read.error().message();
    EXPECT_EQ(read->body.children.size(), 9u);
    EXPECT_EQ(std::get<Table>(read->body.children[5].value).rows.size(), 4u);
}

}  // namespace
}  // namespace ondrel::docs::wml

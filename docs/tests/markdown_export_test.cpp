// The document model as Markdown: blocks and their assembly, line-start escaping, lists and
// tables, inline formatting, links and pictures with their file names and known links, and the
// text a Markdown file in this export's own form gives back after an import.
#include <algorithm>
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "docs/markdown/markdown_export.hpp"
#include "docs/markdown/markdown_import.hpp"
#include "docs/tests/markdown_test_support.hpp"

namespace ondrel::docs::markdown::export_tests {
namespace {

// Inside a test body gtest's Test::Run would hide the model's name.
using TextRun = docs::Run;

TextRun text(std::string t) { return TextRun{.text = std::move(t)}; }
TextRun bold(std::string t) { return TextRun{.text = std::move(t), .bold = true}; }
TextRun br() { return TextRun{.line_break = true}; }
TextRun linked(std::string t, std::string href, bool strong = false) {
    return TextRun{.text = std::move(t), .bold = strong, .href = std::move(href)};
}
TextRun code_font(std::string t, std::string font = "Consolas") { return TextRun{.text = std::move(t), .font_family = std::move(font)}; }
TextRun picture(std::string id, std::string mime, std::optional<std::string> alt = std::nullopt) {
    return TextRun{.text = "\xEF\xBF\xBC", .inline_image = Image{.image_id = std::move(id), .mime_type = std::move(mime), .alt = std::move(alt)}};
}

Block para(std::vector<TextRun> runs, std::optional<std::string> style = std::nullopt) {
    return Block{Paragraph{.runs = std::move(runs), .style_id = std::move(style)}};
}
Block heading(std::uint8_t level, std::vector<TextRun> runs) { return Block{Heading{.level = level, .runs = std::move(runs)}}; }
Block list(ListKind kind, std::vector<std::pair<std::uint8_t, std::vector<TextRun>>> items) {
    List out{.kind = kind};
    for (auto& [level, runs] : items) out.items.push_back(ListItem{.runs = std::move(runs), .level = level});
    return Block{std::move(out)};
}
Block cell_paragraph(std::vector<TextRun> runs, std::optional<ParagraphAlignment> alignment = std::nullopt) {
    return Block{Paragraph{.runs = std::move(runs), .alignment = alignment}};
}
Block table(std::vector<std::vector<std::vector<Block>>> rows) {
    Table out;
    for (auto& row : rows) {
        TableRow table_row;
        for (auto& cell : row) table_row.cells.push_back(TableCell{.blocks = std::move(cell)});
        out.rows.push_back(std::move(table_row));
    }
    return Block{std::move(out)};
}
Block rule(bool with_top) {
    ParagraphBorders borders{.bottom = BorderProperties{.style = BorderStyleKind::Single}};
    if (with_top) borders.top = borders.bottom;
    return Block{Paragraph{.borders = borders}};
}
Block code_block(std::string style, std::string bookmark, std::vector<TextRun> runs) {
    Paragraph p{.runs = std::move(runs), .style_id = std::move(style)};
    if (!bookmark.empty()) {
        p.bookmarks.push_back(BookmarkMarker{.boundary = BookmarkStart{.id = 910000, .name = std::move(bookmark)}});
        p.bookmarks.push_back(BookmarkMarker{.boundary = BookmarkEnd{.id = 910000}});
    }
    return Block{std::move(p)};
}

// Pictures by id: "jpg1" and "png2" exist, anything else does not.
const std::map<std::string, std::string, std::less<>> kPictures = {{"jpg1", "JPEG-BYTES"}, {"jpg1-copy", "JPEG-BYTES"}, {"png2", "PNG-BYTES"}};
const ImageBytes kLookup = [](std::string_view id) -> std::optional<std::string> {
    const auto found = kPictures.find(id);
    return found == kPictures.end() ? std::nullopt : std::optional(found->second);
};

MarkdownExport exported(std::vector<Block> blocks, MarkdownImageMode mode = {.image_folder = "doc_arquivos"}) {
    return document_to_markdown(Document{.blocks = std::move(blocks)}, mode, kLookup);
}

struct Case {
    std::string name;
    std::vector<Block> blocks;
    std::string markdown;
};

TEST(MarkdownExport, BlocksAndTheirAssembly) {
    const std::vector<Case> cases = {
        {"empty", {}, "\n"},
        {"empty paragraphs vanish", {para({text("a")}), para({}), para({text("")}), para({}), para({text("b")})}, "a\n\nb\n"},
        {"white space only", {para({text("  \t")})}, "\n"},
        {"quote", {para({text("x")}, "Quote")}, "> x\n"},
        {"quote with escaped line", {para({text("a"), br(), text("- b")}, "intensequote")}, "> a\\\n> \\- b\n"},
        {"code with language", {code_block("CODIGO", "_md_codigo_json", {text("[1,"), br(), text("2]")})}, "```json\n[1,\n2]\n```\n"},
        {"code holding a fence", {code_block("code", "", {text("```")})}, "~~~~\n```\n~~~~\n"},
        {"empty code", {code_block("HTMLPreformatted", "_md_codigo_", {})}, "```\n\n```\n"},
        {"front matter", {code_block("HTMLPreformatted", "_md_codigo__frontmatter", {text("title: X")})}, "---\ntitle: X\n---\n"},
        {"rule", {para({text("a")}), rule(false), rule(true)}, "a\n\n---\n"},
        {"heading levels", {heading(0, {text("A")}), heading(9, {text("A")}), heading(2, {text("A"), br(), text("B ")})},
         "# A\n\n###### A\n\n## A B\n"},
        {"empty heading", {heading(3, {})}, "### \n"},
        {"task items", {list(ListKind::Bullet, {{0, {text("\xE2\x98\x92"), text("feito")}}}),
                        list(ListKind::Numbered, {{0, {text("\xE2\x98\x90 compra")}}})},
         "- [x] feito\n1. [ ] compra\n"},
        {"numbering restarts per list", {list(ListKind::Numbered, {{0, {text("a")}}, {0, {text("b")}}}),
                                         list(ListKind::Numbered, {{0, {text("c")}}, {0, {text("d")}}})},
         "1. a\n2. b\n1. c\n2. d\n"},
        {"nested numbered", {list(ListKind::Numbered, {{0, {text("Frutas")}}, {1, {text("Maçã")}}, {1, {text("Pera")}}, {0, {text("Legumes")}}})},
         "1. Frutas\n   1. Maçã\n   2. Pera\n2. Legumes\n"},
        {"nested bullets", {list(ListKind::Bullet, {{0, {text("Frutas")}}, {1, {text("Maçã")}}, {0, {text("L")}}, {2, {text("deep")}}})},
         "- Frutas\n  - Maçã\n- L\n  - deep\n"},
        {"item with two lines", {list(ListKind::Numbered, {{0, {text("a"), br(), text("b")}}})}, "1. a\\\n   b\n"},
        {"aligned table", {table({{{cell_paragraph({text("Nome")}, ParagraphAlignment::Center)},
                                   {cell_paragraph({text("Valor")}, ParagraphAlignment::Right)}},
                                  {{cell_paragraph({text("a")})}, {cell_paragraph({text("1")})}}})},
         "| Nome | Valor |\n| :---: | ---: |\n| a | 1 |\n"},
        {"ragged table", {table({{{cell_paragraph({text("a|b")}, ParagraphAlignment::Left)}, {cell_paragraph({text("x")})}},
                                 {{cell_paragraph({text("1")})}, {cell_paragraph({})}, {cell_paragraph({text("3")})}}})},
         "| a\\|b | x |  |\n| :--- | --- | --- |\n| 1 |  | 3 |\n"},
        {"cell blocks", {table({{{cell_paragraph({text("a")}), cell_paragraph({}), cell_paragraph({text("b"), br(), text("c")}),
                                  list(ListKind::Bullet, {{0, {text("i")}}, {1, {text("j")}}})}}})},
         "| a<br><br>b<br>c<br>i<br>j |\n| --- |\n"},
        {"table without rows", {Block{Table{}}}, "\n"},
        {"breaks dropped", {para({text("a")}), Block{PageBreak{}}, Block{SectionBreak{}}, Block{TableOfContents{}}, para({text("b")})}, "a\n\nb\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(exported(c.blocks).markdown, c.markdown) << c.name;
}

TEST(MarkdownExport, LineStartsThatWouldOpenABlock) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"- item", "\\- item"}, {"+", "\\+"}, {"-", "\\-"}, {"---", "\\---"}, {"===", "\\==="}, {"+ x", "\\+ x"},
        {"12. Janeiro", "12\\. Janeiro"}, {"1) a", "1\\) a"}, {"2024.", "2024\\."}, {"  - dois", "  \\- dois"},
        {"-x", "-x"}, {"--", "--"}, {"1)", "1)"}, {"12", "12"}, {"1.5", "1.5"}, {"Total: 10", "Total: 10"},
    };
    for (const auto& [line, escaped] : cases) EXPECT_EQ(escape_markdown_line_start(line), escaped) << line;
    EXPECT_EQ(exported({para({text("1. um")})}).markdown, "1\\. um\n");
}

TEST(MarkdownExport, InlineRuns) {
    const std::vector<std::pair<TextRun, std::string>> single = {
        {text("1 * 2 = [x]_y"), "1 \\* 2 = \\[x\\]\\_y"},
        {text("a+b-c.(d) !#<>\\`|~"), "a+b-c.(d) \\!\\#\\<\\>\\\\\\`\\|\\~"},
        {text("&copy; AT&T &#35; &#x4a; & &;"), "\\&copy; AT&T \\&\\#35; \\&\\#x4a; & &;"},
        {bold(" x "), " **x** "},
        {bold("   "), "   "},
        {TextRun{.text = "x", .bold = true, .italic = true, .strike = true}, "***~~x~~***"},
        {code_font("a`b"), "``a`b``"},
        {code_font("`a"), "`` `a ``"},
        {code_font("a*b"), "`a*b`"},
        {code_font("a*b", "courier NEW"), "`a*b`"},
        {code_font("a*b", "Arial"), "a\\*b"},
    };
    for (const auto& [run, markdown] : single) EXPECT_EQ(render_markdown_run(run), markdown) << run.text;

    const std::vector<Case> cases = {
        {"break", {para({text("a"), br(), text("b")})}, "a\\\nb\n"},
        {"break in a cell", {table({{{cell_paragraph({text("a"), br(), text("b\nc")})}}})}, "| a<br>b c |\n| --- |\n"},
        {"link", {para({linked("Ver", "docs/a>b.html", true), linked(" mais", "docs/a>b.html"), linked("x", "other")})},
         "[**Ver** mais](<docs/a%3Eb.html>)[x](<other>)\n"},
        {"link with angle brackets and backslash", {para({linked("x", "a<b\\c>\nd")})}, "[x](<a%3Cb\\\\c%3E%0Ad>)\n"},
        {"break splits a link", {para({linked("a", "h"), br(), linked("b", "h")})}, "[a](<h>)\\\n[b](<h>)\n"},
        {"picture with a link", {para({[] { TextRun r = picture("png2", "image/png"); r.href = "h"; return r; }()})},
         "![](<doc_arquivos/imagem-1.png>)\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(exported(c.blocks).markdown, c.markdown) << c.name;
}

TEST(MarkdownExport, PicturesBecomeFilesOnceAndKnownLinksStay) {
    Block anchored{RawXml{.content = "<wp:anchor><wp:docPr id=\"1\" descr=\"&quot;Mapa&quot;\"/></wp:anchor>",
                          .kind = RawXmlKind::AnchoredImage,
                          .image_ref = RawXmlImageRef{.image_id = "png2", .mime_type = "image/png"}}};
    TextRun described = picture("jpg1", "image/jpeg");
    described.inline_drawing_xml = "<wp:inline><wp:docPr id=\"2\" descr=\"Foto\"/></wp:inline>";
    const MarkdownExport files = exported({
        para({picture("jpg1", "image/jpeg", "Logo_1")}),
        para({picture("missing", "image/png", "alt")}),
        table({{{para({picture("jpg1-copy", "image/jpeg")})}, {Block{Image{.image_id = "png2", .mime_type = "image/png"}}}}}),
        anchored,
        para({described}),
    });
    EXPECT_EQ(files.markdown,
              "![Logo\\_1](<doc_arquivos/imagem-1.jpg>)\n\n![alt]()\n\n"
              "| ![](<doc_arquivos/imagem-1.jpg>) | ![](<doc_arquivos/imagem-2.png>) |\n| --- | --- |\n\n"
              "![\"Mapa\"](<doc_arquivos/imagem-2.png>)\n\n![Foto](<doc_arquivos/imagem-1.jpg>)\n");
    EXPECT_EQ(files.images, (std::vector<MarkdownImageFile>{{"doc_arquivos/imagem-1.jpg", "JPEG-BYTES"},
                                                            {"doc_arquivos/imagem-2.png", "PNG-BYTES"}}));

    const std::vector<std::pair<std::string, std::string>> known = {
        {"fotos/praia (1).png", "![](<fotos/praia (1).png>)\n"},
        {"", "![](<>)\n"},
        {"img/a.png", "![](img/a.png)\n"},
        {"a<b>\\c", "![](<a\\<b\\>\\\\c>)\n"},
        {"notas_arquivos/imagem-3.webp", "![](<notas_arquivos/imagem-3.webp>)\n"},
    };
    for (const auto& [destination, markdown] : known) {
        const MarkdownImageMode mode{.image_folder = "n_arquivos",
                                     .known_destinations = KnownDestinations{{image_content_key("PNG-BYTES"), destination}}};
        const MarkdownExport saved = exported({para({picture("png2", "image/png")})}, mode);
        EXPECT_EQ(saved.markdown, markdown) << destination;
        EXPECT_TRUE(saved.images.empty()) << destination;
    }
}

// An item of 100,000 lines: every line of the body gets the item's indent, in one pass.
TEST(MarkdownExport, LongItemsExportInLinearTime) {
    std::string lines;
    for (int i = 0; i < 100'000; ++i) lines += "linha\n";
    Document document;
    document.blocks.push_back(Block{List{.kind = ListKind::Numbered, .items = {ListItem{.runs = {text(lines)}}}}});
    const auto started = std::chrono::steady_clock::now();
    const std::string markdown = document_to_markdown(document, {.image_folder = "x"}, kLookup).markdown;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_TRUE(markdown.starts_with("1. linha\n   linha\n   linha"));
    EXPECT_EQ(std::ranges::count(markdown, '\n'), 100'001);  // the item's lines and the file's end
}

TEST(MarkdownExport, LossesComeFromTheDocument) {
    Document document{.blocks = {para({text("a")})}, .headers = {para({text("h")})}};
    EXPECT_EQ(document_to_markdown(document, {.image_folder = "x"}, kLookup).losses,
              std::vector<convert::MarkdownLoss>{convert::MarkdownLoss::CabecalhoRodape});
}

// A Markdown file written in this export's form reads back into a document that writes it again.
TEST(MarkdownExport, OwnFormSurvivesImportAndExport) {
    const std::string markdown =
        "---\ntitle: X\n---\n\n# Título **forte**\n\nTexto *itálico*, ~~riscado~~, `código` e [ligação](<https://a.test/x>).\\\n"
        "Outra linha com 1 \\* 2 \\[x\\]\n\n1\\. não é lista\n\n> citação\n\n```json\n{\"a\": 1}\n```\n\n~~~~\n```\n~~~~\n\n---\n\n"
        "- [ ] por fazer\n- [x] feito\n  - aninhado\n1. um\n2. dois\n\n| Nome | Valor |\n| :---: | ---: |\n| a\\|b | 1 |\n";
    auto imported = markdown_to_document(markdown, std::nullopt, "");
    ASSERT_TRUE(imported);
    EXPECT_EQ(document_to_markdown(imported->document, {.image_folder = "x_arquivos"}, kLookup).markdown, markdown)
        << testing::describe_blocks(imported->document.blocks);
}

}  // namespace
}  // namespace ondrel::docs::markdown::export_tests

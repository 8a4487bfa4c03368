// Our Markdown as cmark-gfm (the GitHub-flavoured reference renderer) reads it, and our imports as
// other programs read them. cmark-gfm renders our exported Markdown with the document's words, in
// order; its HTML of a Markdown file holds the same block texts as our import of that file; and
// the .docx an import writes opens in python-docx and LibreOffice with the same text and headings.
#include <algorithm>
#include <gtest/gtest.h>

#include <numeric>
#include <sstream>

#include "core/text/utf8.hpp"
#include "docs/markdown/conversion_files.hpp"
#include "docs/markdown/markdown_export.hpp"
#include "docs/markdown/markdown_import.hpp"
#include "interop_support.hpp"

namespace ondrel::docs::markdown {
namespace {

using namespace docs::interop;

constexpr std::string_view kCmark = "cmark-gfm -e table -e strikethrough -e tasklist --to html";

// Block texts of an HTML page: p, h1-h6, pre, td, th and li; a list item's own text ends where a
// list nested in it starts. White space is collapsed. One text per line.
constexpr std::string_view kHtmlBlocks = R"PY(
import sys, html.parser
class Blocks(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.out = [], []
    def emit(self, entry):
        if entry[1] is not None:
            self.out.append(' '.join(''.join(entry[1]).split()))
            entry[1] = None
    def handle_starttag(self, tag, attrs):
        if tag in ('ul', 'ol') and self.stack and self.stack[-1][0] == 'li':
            self.emit(self.stack[-1])
        if tag in ('p',) and self.stack and self.stack[-1][0] == 'li':
            return
        if tag in ('p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'pre', 'td', 'th', 'li'):
            self.stack.append([tag, []])
    def handle_endtag(self, tag):
        if self.stack and self.stack[-1][0] == tag:
            self.emit(self.stack.pop())
    def handle_data(self, data):
        if self.stack and self.stack[-1][1] is not None:
            self.stack[-1][1].append(data)
b = Blocks()
b.feed(open(sys.argv[1], encoding='utf-8').read())
print('\n'.join(b.out))
)PY";

// White space collapsed as Python's split() does it (the no-break space included).
std::string collapsed(std::string_view source) {
    std::string text(source);
    for (std::size_t at; (at = text.find("\xC2\xA0")) != std::string::npos;) text.replace(at, 2, " ");
    std::istringstream in{text};
    std::string out;
    for (std::string word; in >> word;) out += (out.empty() ? "" : " ") + word;
    return out;
}

std::string runs_text(const std::vector<Run>& runs) {
    std::string text;
    for (const Run& run : runs) {
        if (run.line_break) {
            text += ' ';
        } else if (!run.inline_image) {
            text += run.text;
        }
    }
    // The task boxes are checkboxes in cmark-gfm's HTML, not text.
    for (const std::string_view box : {"\xE2\x98\x90", "\xE2\x98\x92"}) {
        for (std::size_t at; (at = text.find(box)) != std::string::npos;) text.erase(at, box.size());
    }
    return collapsed(text);
}

void block_texts(const std::vector<Block>& blocks, std::vector<std::string>& out) {
    for (const Block& block : blocks) {
        if (const auto* p = std::get_if<Paragraph>(&block.value)) {
            if (!p->runs.empty()) out.push_back(runs_text(p->runs));
        } else if (const auto* h = std::get_if<Heading>(&block.value)) {
            out.push_back(runs_text(h->runs));
        } else if (const auto* list = std::get_if<List>(&block.value)) {
            for (const ListItem& item : list->items) out.push_back(runs_text(item.runs));
        } else if (const auto* table = std::get_if<Table>(&block.value)) {
            for (const TableRow& row : table->rows) {
                for (const TableCell& cell : row.cells) block_texts(cell.blocks, out);
            }
        }
    }
}

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> cmark_blocks(const std::filesystem::path& dir, const std::filesystem::path& markdown) {
    const CommandResult rendered = run(std::string(kCmark) + " " + quote(markdown.string()) + " > " + quote((dir / "page.html").string()));
    EXPECT_EQ(rendered.status, 0) << rendered.output;
    const CommandResult blocks = run_python(dir, kHtmlBlocks, {(dir / "page.html").string()});
    EXPECT_EQ(blocks.status, 0) << blocks.output;
    return lines_of(blocks.output);
}

Run plain(std::string text) { return Run{.text = std::move(text)}; }

// Text that Markdown would read as syntax, in every kind of block the export writes.
Document escaping_sample() {
    Document document;
    document.blocks = {
        Block{Heading{.level = 1, .runs = {plain("Relatório # 1 <final>")}}},
        Block{Paragraph{.runs = {plain("1. não é lista, 1 * 2 = [x]_y e a|b &copy; AT&T "), Run{.text = "forte", .bold = true},
                                 plain(" "), Run{.text = "riscado ~~", .strike = true}, Run{.line_break = true},
                                 Run{.text = "a`b*c", .font_family = "Consolas"}, plain(" e "),
                                 Run{.text = "ligação", .href = "https://a.test/x?a=1&b=<2>"}}}},
        Block{Paragraph{.runs = {plain("- não é item")}}},
        Block{Paragraph{.runs = {plain("citação ---")}, .style_id = "Quote"}},
        Block{List{.kind = ListKind::Numbered, .items = {ListItem{.runs = {plain("um")}}, ListItem{.runs = {plain("dois")}, .level = 1}}}},
        Block{List{.kind = ListKind::Bullet, .items = {ListItem{.runs = {plain("\xE2\x98\x92 feito")}}, ListItem{.runs = {plain("# três")}}}}},
        Block{Table{.rows = {TableRow{.cells = {TableCell{.blocks = {Block{Paragraph{.runs = {plain("Nome|x")}}}}},
                                                TableCell{.blocks = {Block{Paragraph{.runs = {plain("Valor")}}}}}}},
                             TableRow{.cells = {TableCell{.blocks = {Block{Paragraph{.runs = {plain("€ 5")}}}}},
                                                TableCell{.blocks = {Block{Paragraph{.runs = {plain("*6*")}}}}}}}}}},
        Block{Paragraph{.runs = {plain("x = 1;"), Run{.line_break = true}, plain("``` y")}, .style_id = "HTMLPreformatted"}},
    };
    return document;
}

TEST(MarkdownInterop, CmarkGfmReadsOurExportWithTheDocumentsWords) {
    const Document document = escaping_sample();
    const auto dir = scratch_dir("markdown_export_cmark");
    write_file(dir / "doc.md", document_to_markdown(document, {.image_folder = "doc_arquivos"}, nullptr).markdown);
    std::vector<std::string> ours;
    block_texts(document.blocks, ours);
    std::string joined_ours;
    for (const std::string& block : ours) joined_ours += block + " ";
    std::string joined_cmark;
    for (const std::string& block : cmark_blocks(dir, dir / "doc.md")) joined_cmark += block + " ";
    EXPECT_EQ(split_words(joined_cmark), split_words(joined_ours)) << read_file(dir / "doc.md");
}

constexpr std::string_view kSample =
    "# Relatório *anual*\n\nTexto com **negrito**, ~~riscado~~, `código` e [ligação](https://a.test \"t\").\n"
    "Segunda linha&nbsp;&copy; &#8364; com\\\nquebra.\n\n> Citação\n> em duas linhas\n\n"
    "1. passo um\n2. passo dois\n   - detalhe\n   - [x] feito\n3. passo três\n\n"
    "- [ ] tarefa\n\n  com parágrafo\n- fim\n\n"
    "| Nome | Valor |\n|:-----|------:|\n| a \\| b | 1 |\n| *c* | `2` |\n\n"
    "```python\nprint('olá')\n\nx = 1\n```\n\n    recuado\n\n## Fim ##\n\nÚltimo parágrafo.\n";

TEST(MarkdownInterop, OurImportHasCmarkGfmsBlockTexts) {
    const auto dir = scratch_dir("markdown_import_cmark");
    write_file(dir / "sample.md", kSample);
    auto imported = markdown_to_document(kSample, dir, "");
    ASSERT_TRUE(imported);
    std::vector<std::string> ours;
    block_texts(imported->document.blocks, ours);
    std::vector<std::string> cmark = cmark_blocks(dir, dir / "sample.md");
    EXPECT_EQ(ours, cmark);
}

// Each paragraph's style name and text, table cells, links and breaks included (a break reads
// as a space), in document order.
constexpr std::string_view kDocxTexts = R"PY(
import sys, docx
from docx.oxml.ns import qn
from docx.text.paragraph import Paragraph
d = docx.Document(sys.argv[1])
for element in d.element.body.iter(qn('w:p')):
    p = Paragraph(element, d)
    text = ''
    for node in element.iter(qn('w:t'), qn('w:br'), qn('w:tab')):
        text += node.text or '' if node.tag == qn('w:t') else ' '
    print(p.style.name + '|' + ' '.join(text.split()))
)PY";

TEST(MarkdownInterop, ImportedDocxOpensInPythonDocxAndLibreOffice) {
    const auto dir = scratch_dir("markdown_import_docx");
    write_file(dir / "sample.md", kSample);
    auto imported = markdown_to_document(kSample, dir, (dir / "sample.docx").string());
    ASSERT_TRUE(imported);
    ASSERT_TRUE(write_docx_file((dir / "sample.docx").string(), imported->document));

    const CommandResult texts = run_python(dir, kDocxTexts, {(dir / "sample.docx").string()});
    ASSERT_EQ(texts.status, 0) << texts.output;
    const std::vector<std::string> paragraphs = lines_of(texts.output);
    EXPECT_EQ(paragraphs.front(), "Heading 1|Relatório anual");
    EXPECT_NE(std::ranges::find(paragraphs, "Heading 2|Fim"), paragraphs.end()) << texts.output;
    EXPECT_NE(std::ranges::find(paragraphs, "Quote|Citação em duas linhas"), paragraphs.end()) << texts.output;

    std::vector<std::string> ours;
    block_texts(imported->document.blocks, ours);
    std::string our_words;
    for (const std::string& block : ours) our_words += block + " ";
    std::string python_words;
    for (const std::string& line : paragraphs) python_words += line.substr(line.find('|') + 1) + " ";
    // The task boxes are text in the document: both readers give them, our block texts do not.
    for (const std::string_view box : {"\xE2\x98\x90", "\xE2\x98\x92"}) {
        for (std::size_t at; (at = python_words.find(box)) != std::string::npos;) python_words.erase(at, box.size());
    }
    EXPECT_EQ(split_words(collapsed(python_words)), split_words(our_words));
    const CommandResult converted = soffice_convert(dir, {dir / "sample.docx"}, "txt:Text", dir / "txt");
    ASSERT_EQ(converted.status, 0) << converted.output;
    std::string office = read_file(dir / "txt" / "sample.txt");
    if (office.starts_with("\xEF\xBB\xBF")) office.erase(0, 3);
    // LibreOffice writes list labels before the items; python-docx gives only the text.
    std::vector<std::string> office_words;
    for (const std::string& word : split_words(office)) {
        const bool label = word == "•" || word == "◦" || word == "☐" || word == "☒" ||
                           (word.size() == 2 && word[1] == '.' && std::isdigit(static_cast<unsigned char>(word[0])));
        if (!label) office_words.push_back(word);
    }
    EXPECT_EQ(split_words(collapsed(std::accumulate(office_words.begin(), office_words.end(), std::string(),
                                                    [](std::string a, const std::string& w) { return a + w + " "; }))),
              split_words(our_words))
        << office;
}

}  // namespace
}  // namespace ondrel::docs::markdown

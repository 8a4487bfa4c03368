// The import's lines in reading order against pdftotext: a report written with python-docx
// (headers and footers with page numbers, bulleted and numbered lists, superscript note marks,
// words broken by a hyphen at a line end, a small table, and a section in two columns, balanced on
// its last page) and converted to PDF by LibreOffice. On every page our words, read in reading
// order, agree with pdftotext's default reading order on at least 98% of the words (each column's
// lines joined as one paragraph, so that words broken at a line end compare whole), and each
// column is read whole before the next. The table's cells are read column by column here: ruled
// tables become table items before the reading order in the full reconstruction.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "docs/pdf/extracao.hpp"
#include "docs/pdf/reconstrucao.hpp"
#include "interop_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using namespace interop;

constexpr std::string_view kReportScript = R"PY(
import docx
from docx.enum.section import WD_SECTION
from docx.oxml import OxmlElement
from docx.oxml.ns import qn

def field(paragraph, instr):
    fld = OxmlElement('w:fldSimple')
    fld.set(qn('w:instr'), instr)
    r = OxmlElement('w:r'); t = OxmlElement('w:t'); t.text = '1'; r.append(t); fld.append(r)
    paragraph._p.append(fld)

d = docx.Document()
sec = d.sections[0]
head = sec.header.paragraphs[0]
head.text = 'Relatório trimestral da cooperativa agrícola'
head.alignment = 1
foot = sec.footer.paragraphs[0]
foot.alignment = 1
foot.add_run('Página ')
field(foot, 'PAGE')
foot.add_run(' de ')
field(foot, 'NUMPAGES')

d.add_heading('Introdução ao relatório', 1)
for i in range(5):
    p = d.add_paragraph()
    p.add_run(f'Parágrafo {i + 1} da introdução, que fala da colheita, das chuvas e da infor-')
    p.add_run().add_break()
    p.add_run('mação reunida, com uma nota')
    mark = p.add_run(str(i + 1))
    mark.font.superscript = True
    p.add_run(' no meio da linha, pelos associados ao longo do trimestre e mais texto corrido para encher a '
              'linha de ponta a ponta.')
for text in ['Primeiro item da lista', 'Segundo item da lista', 'Terceiro item da lista']:
    d.add_paragraph(text, style='List Bullet')
for text in ['Passo inicial numerado', 'Passo seguinte numerado', 'Passo final numerado']:
    d.add_paragraph(text, style='List Number')
table = d.add_table(rows=2, cols=2)
table.style = 'Table Grid'
for r in range(2):
    for c in range(2):
        table.cell(r, c).text = f'Célula{r + 1}{c + 1}'

columns = d.add_section(WD_SECTION.NEW_PAGE)
cols = columns._sectPr.find(qn('w:cols'))
if cols is None:
    cols = OxmlElement('w:cols')
    columns._sectPr.append(cols)
cols.set(qn('w:num'), '2')
cols.set(qn('w:space'), '720')
for i in range(40):
    # Paragraphs of different lengths, so that no two stand level across the columns.
    d.add_paragraph(f'C{i + 1:02d} parágrafo da seção em colunas, com texto que ocupa algumas linhas '
                    'estreitas da coluna' + ' e mais algumas palavras' * (i % 4) +
                    ' para que o fluxo passe de uma coluna à outra.')
# A continuous break ends the section: its last page's columns are balanced.
end = d.add_section(WD_SECTION.CONTINUOUS)
end._sectPr.find(qn('w:cols')).set(qn('w:num'), '1')
d.add_paragraph('Fim do relatório, depois das colunas equilibradas.')
d.save('relatorio.docx')
)PY";

// One column of a page as read: the runs of its lines taken as one paragraph (so a word broken at a
// line end is joined, as pdftotext joins it, and a note mark stays on its word), split into words.
struct ReadColumn {
    std::uint32_t id = 0;
    std::vector<std::string> words;
};

std::vector<std::vector<ReadColumn>> our_columns(const std::string& bytes) {
    auto imported = open_pdf_document(bytes, std::nullopt, Clock::now() + std::chrono::seconds(180), {});
    EXPECT_TRUE(imported.has_value()) << (imported ? "" : imported.error().message());
    if (!imported) return {};
    const float threshold = order_tolerance(body_text_size(imported->pages));
    std::vector<std::vector<ReadColumn>> pages;
    for (const PdfPageContent& page : imported->pages) {
        std::vector<LayoutItem> items;
        for (TextLine& line : build_text_lines(page.runs)) items.push_back({std::move(line)});
        std::vector<std::size_t> region(items.size());
        for (std::size_t i = 0; i < region.size(); ++i) region[i] = i;
        std::uint32_t counter = 0;
        std::vector<ColumnAssignment> order;
        segment_reading_order(items, std::move(region), threshold, counter, order);
        std::vector<ReadColumn> columns;
        std::vector<const TextLine*> lines;
        auto close_column = [&] {
            std::string text;
            for (const ParagraphRun& run : build_paragraph_runs(lines, false)) text += run.text;
            columns.back().words = split_words(text);
            lines.clear();
        };
        for (const auto& [index, column] : order) {
            if (columns.empty() || columns.back().id != column) {
                if (!columns.empty()) close_column();
                columns.push_back({column, {}});
            }
            lines.push_back(&std::get<TextLine>(items[index].value));
        }
        if (!columns.empty()) close_column();
        pages.push_back(std::move(columns));
    }
    return pages;
}

TEST(PdfImportLinesInterop, ReadingOrderAgreesWithPdftotext) {
    const auto dir = scratch_dir("pdf-import-lines");
    const auto made = run_python(dir, kReportScript);
    ASSERT_EQ(made.status, 0) << made.output;
    const auto converted = soffice_convert(dir, {dir / "relatorio.docx"}, "pdf:writer_pdf_Export", dir);
    ASSERT_TRUE(std::filesystem::exists(dir / "relatorio.pdf")) << converted.output;

    const auto theirs_text = run("pdftotext -enc UTF-8 " + quote((dir / "relatorio.pdf").string()) + " - 2>/dev/null");
    ASSERT_EQ(theirs_text.status, 0);
    std::vector<std::vector<std::string>> theirs;
    const std::string_view text = theirs_text.output;
    for (std::size_t start = 0, feed; (feed = text.find('\f', start)) != std::string_view::npos; start = feed + 1) {
        theirs.push_back(split_words(text.substr(start, feed - start)));  // pages end in a form feed
    }
    const auto ours = our_columns(read_file(dir / "relatorio.pdf"));
    ASSERT_EQ(ours.size(), theirs.size());
    ASSERT_GE(ours.size(), 3u);

    std::size_t two_column_pages = 0;
    std::size_t joined_marks = 0;
    std::size_t joined_hyphens = 0;
    for (std::size_t p = 0; p < ours.size(); ++p) {
        std::vector<std::string> words;
        std::vector<std::string> paragraph_marks;  // "C01" ... as read
        std::set<std::uint32_t> mark_columns;
        for (const ReadColumn& column : ours[p]) {
            for (const std::string& word : column.words) {
                if (word.size() == 3 && word[0] == 'C' && std::isdigit(static_cast<unsigned char>(word[1]))) {
                    paragraph_marks.push_back(word);
                    mark_columns.insert(column.id);
                }
                if (word.starts_with("nota") && word.size() == 5) ++joined_marks;
                if (word == "informação") ++joined_hyphens;
            }
            words.insert(words.end(), column.words.begin(), column.words.end());
        }
        const std::size_t common = common_subsequence(words, theirs[p]);
        EXPECT_GE(common * 100, std::max(words.size(), theirs[p].size()) * 98)
            << "página " << p + 1 << ": " << common << " de " << words.size() << " e " << theirs[p].size();
        // The section's paragraphs flow down the left column, then the right one.
        EXPECT_TRUE(std::is_sorted(paragraph_marks.begin(), paragraph_marks.end())) << "página " << p + 1;
        if (mark_columns.size() >= 2) ++two_column_pages;
    }
    EXPECT_GE(two_column_pages, 1u);
    EXPECT_EQ(joined_marks, 5u);  // "nota1" ... "nota5": each superscript kept on its word
    EXPECT_EQ(joined_hyphens, 5u);  // "infor-" at a line end and "mação" on the next
}

}  // namespace
}  // namespace ondrel::docs::pdf

// A PDF import end to end: a 500-page report written with python-docx (a running header, headings
// of two levels, paragraphs, bulleted and numbered lists, a ruled table and a picture on every
// page), made into a PDF by LibreOffice, imported through `lumaro invoke document_import_pdf`.
// The document has the source's headings, tables and lists; its words follow pdftotext's, chapter
// by chapter; the progress events end at the last page; and the document saved as .docx opens in
// python-docx and LibreOffice.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "docs/api/save_docx.hpp"
#include "docs/model/model_serde.hpp"
#include "serde/json.hpp"
#include "src/tests/app_process.hpp"
// The docs component's helpers for running peers (python, soffice, shell commands).
#include "docs/tests/interop/interop_support.cpp"  // NOLINT: one translation unit shares them

namespace ondrel::app {
namespace {

using namespace docs::interop;

constexpr int kChapters = 500;

constexpr std::string_view kReportScript = R"PY(
import docx, struct, sys, zlib
from docx.shared import Inches

def png(w, h):
    raw = b''.join(b'\x00' + bytes(v for x in range(w) for v in ((x * 7) % 256, (y * 5) % 256, 128)) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))

open('figura.png', 'wb').write(png(40, 20))
chapters = int(sys.argv[1])
d = docx.Document()
d.sections[0].header.paragraphs[0].text = 'Manual da cooperativa'
numbering = d.part.numbering_part.element
list_number = d.styles['List Number'].element.pPr.numPr.numId.val
abstract = numbering.num_having_numId(list_number).abstractNumId.val
for c in range(1, chapters + 1):
    d.add_heading(f'Capítulo {c} sobre colheitas', 1)
    d.add_paragraph(f'Este capítulo trata da colheita número {c} e de como os associados organizam o trabalho '
                    'nos campos, com atenção ao clima, ao solo e às máquinas que cada família traz para a safra.')
    d.add_heading(f'Seção {c}.1 de detalhes', 2)
    for t in ['Primeiro item da lista', 'Segundo item da lista']:
        d.add_paragraph(t, style='List Bullet')
    # Each chapter's numbered list starts again at 1, as a new list would in Word.
    num = numbering.add_num(abstract)
    num.add_lvlOverride(ilvl=0).add_startOverride(1)
    for t in ['Passo inicial numerado', 'Passo final numerado']:
        p = d.add_paragraph(t, style='List Number')
        p._p.get_or_add_pPr().get_or_add_numPr().get_or_add_numId().val = num.numId
        p._p.pPr.numPr.get_or_add_ilvl().val = 0
    table = d.add_table(rows=3, cols=3)
    table.style = 'Table Grid'
    for r in range(3):
        for k in range(3):
            table.cell(r, k).text = f'Célula{r + 1}{k + 1}'
    d.add_paragraph('Texto depois da tabela, para fechar o capítulo com uma frase completa.')
    d.add_picture('figura.png', width=Inches(2))
    if c < chapters:
        d.add_page_break()
d.save('relatorio.docx')
)PY";

constexpr std::string_view kCheckScript = R"PY(
import docx, sys
d = docx.Document(sys.argv[1])
text = [p.text for p in d.paragraphs]
print(len(d.tables), sum(1 for t in text if t.startswith('Capítulo ')), d.tables[0].cell(2, 2).text)
)PY";

// Words split into chapters at each "Capítulo" that starts one (words before the first are dropped).
std::vector<std::vector<std::string>> by_chapter(const std::vector<std::string>& words) {
    std::vector<std::vector<std::string>> chapters;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "Capítulo" && i + 3 < words.size() && words[i + 2] == "sobre") chapters.emplace_back();
        if (!chapters.empty()) chapters.back().push_back(words[i]);
    }
    return chapters;
}

std::string runs_text(const serde::Json& runs) {
    std::string text;
    for (const serde::Json& run : runs.items()) text += run.find("text")->as_string();
    return text;
}

struct ReadDocument {
    std::vector<std::string> words;
    std::vector<std::string> headings;  // "1:Capítulo 1 sobre colheitas"
    std::size_t tables = 0;
    std::size_t full_tables = 0;  // 3 × 3 with the source's cell texts
    std::size_t bullet_lists = 0;
    std::size_t numbered_lists = 0;
    std::size_t images = 0;
};

ReadDocument read_blocks(const serde::Json& blocks) {
    ReadDocument read;
    const auto add_words = [&](const std::string& text) {
        for (std::string& w : split_words(text)) read.words.push_back(std::move(w));
    };
    for (const serde::Json& block : blocks.items()) {
        const std::string_view type = block.find("type")->as_string();
        const serde::Json& value = *block.find("value");
        if (type == "heading") {
            const std::string text = runs_text(*value.find("runs"));
            read.headings.push_back(std::to_string(value.find("level")->as_u64()) + ":" + text);
            add_words(text);
        } else if (type == "paragraph") {
            add_words(runs_text(*value.find("runs")));
        } else if (type == "list") {
            ++(value.find("kind")->as_string() == "bullet" ? read.bullet_lists : read.numbered_lists);
            for (const serde::Json& item : value.find("items")->items()) add_words(runs_text(*item.find("runs")));
        } else if (type == "table") {
            ++read.tables;
            bool full = value.find("rows")->size() == 3;
            std::size_t r = 0;
            for (const serde::Json& row : value.find("rows")->items()) {
                std::size_t k = 0;
                full = full && row.find("cells")->size() == 3;
                for (const serde::Json& cell : row.find("cells")->items()) {
                    for (const serde::Json& inner : cell.find("blocks")->items()) {
                        const std::string text = runs_text(*inner.find("value")->find("runs"));
                        full = full && text == "Célula" + std::to_string(r + 1) + std::to_string(k + 1);
                        add_words(text);
                    }
                    ++k;
                }
                ++r;
            }
            if (full) ++read.full_tables;
        } else if (type == "image") {
            ++read.images;
        }
    }
    return read;
}

TEST(PdfImportInterop, FiveHundredPagesThroughTheCommand) {
    const auto dir = scratch_dir("pdf-import");
    const auto made = run_python(dir, kReportScript, {std::to_string(kChapters)});
    ASSERT_EQ(made.status, 0) << made.output;
    const auto converted = soffice_convert(dir, {dir / "relatorio.docx"}, "pdf:writer_pdf_Export", dir);
    const auto pdf = dir / "relatorio.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf)) << converted.output;

    const std::string home = "XDG_DATA_HOME=" + (dir / "data").string() + " XDG_STATE_HOME=" + (dir / "state").string() +
                             " HOME=" + (dir / "home").string();
    const std::string args = serde::to_json_text(serde::Json::object({{"path", pdf.string()}}));
    const auto invoked = run(home + " timeout 120 " + quote(testing::lumaro_path().string()) +
                             " invoke --events document_import_pdf " + quote(args) + " >" +
                             quote((dir / "answer.json").string()));
    ASSERT_EQ(invoked.status, 0) << invoked.output;
    // The events come first, one a line, and the answer last.
    std::string answer_text = read_file(dir / "answer.json");
    std::string events_text;
    if (const auto last = answer_text.rfind("\n{\"document\""); last != std::string::npos) {
        events_text = answer_text.substr(0, last);
        answer_text.erase(0, last + 1);
    }
    auto answer = serde::parse_json(answer_text, {.keep_text_order = true});
    ASSERT_TRUE(answer.has_value()) << answer_text.substr(0, 2000);
    std::vector<std::string> keys;
    for (const auto& member : answer->members()) keys.emplace_back(member.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"document", "avisos", "paginas"}));
    EXPECT_EQ(answer->find("paginas")->as_u64(), static_cast<std::uint64_t>(kChapters));
    EXPECT_EQ(answer->find("avisos")->size(), 0u);

    // Progress: events for some pages, the last one for the last page.
    const auto events = split_words(events_text);
    ASSERT_FALSE(events.empty());
    EXPECT_NE(events.back().find(R"("feitas":500,"total":500)"), std::string::npos) << events.back();

    const ReadDocument read = read_blocks(*answer->find("document")->find("blocks"));
    std::vector<std::string> expected_headings;
    for (int c = 1; c <= kChapters; ++c) {
        expected_headings.push_back("1:Capítulo " + std::to_string(c) + " sobre colheitas");
        expected_headings.push_back("2:Seção " + std::to_string(c) + ".1 de detalhes");
    }
    EXPECT_EQ(read.headings, expected_headings);
    EXPECT_EQ(read.tables, static_cast<std::size_t>(kChapters));
    EXPECT_EQ(read.full_tables, static_cast<std::size_t>(kChapters));
    EXPECT_EQ(read.bullet_lists, static_cast<std::size_t>(kChapters));
    EXPECT_EQ(read.numbered_lists, static_cast<std::size_t>(kChapters));
    EXPECT_EQ(read.images, static_cast<std::size_t>(kChapters));

    // The words in order against pdftotext's, chapter by chapter. pdftotext keeps the running
    // header and the list markers, which the import leaves out on purpose: they are not counted.
    const auto theirs_text = run("pdftotext -enc UTF-8 " + quote(pdf.string()) + " - 2>/dev/null");
    ASSERT_EQ(theirs_text.status, 0);
    std::vector<std::string> theirs_words;
    std::istringstream lines{theirs_text.output};
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Manual da cooperativa") != std::string::npos) continue;
        for (std::string& word : split_words(line)) {
            // Word's bullets come as the Symbol font's private-use glyph.
            if (word != "\uF0B7" && word != "\u2022" && word != "1." && word != "2.") {
                theirs_words.push_back(std::move(word));
            }
        }
    }
    const auto ours = by_chapter(read.words);
    const auto theirs = by_chapter(theirs_words);
    ASSERT_EQ(ours.size(), theirs.size());
    std::size_t common = 0, total = 0;
    for (std::size_t c = 0; c < ours.size(); ++c) {
        common += common_subsequence(ours[c], theirs[c]);
        total += std::max(ours[c].size(), theirs[c].size());
    }
    EXPECT_GE(common * 100, total * 98) << common << " de " << total;

    // Saved as .docx, the document opens in python-docx and in LibreOffice.
    auto document = docs::deserialize_document(*answer->find("document"));
    ASSERT_TRUE(document.has_value());
    const auto saved = dir / "importado.docx";
    const auto written = docs::api::save_docx(saved, std::nullopt, *document, nullptr, std::nullopt);
    ASSERT_TRUE(written.has_value());
    const auto checked = run_python(dir, kCheckScript, {saved.string()});
    ASSERT_EQ(checked.status, 0) << checked.output;
    EXPECT_EQ(checked.output, std::to_string(kChapters) + " " + std::to_string(kChapters) + " Célula33\n");
    const auto text = soffice_convert(dir, {saved}, "txt:Text (encoded):UTF8", dir);
    const std::string lo_text = read_file(dir / "importado.txt");
    EXPECT_NE(lo_text.find("Capítulo 500 sobre colheitas"), std::string::npos) << text.output;
}

}  // namespace
}  // namespace ondrel::app

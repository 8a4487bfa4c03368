// The converters' output as other programs read it. python-docx writes a document with headings,
// lists, a table, bold and italic runs and a link; LibreOffice re-saves it. Our HTML, RTF and ODT of
// that document, read back by LibreOffice as text, hold the source's words in order; the ODT
// opens in odfpy and its parts pass xmllint; LibreOffice's own HTML and RTF of the same file import
// with the source's paragraph texts. iconv confirms the plain-text encodings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "docs/convert/html_export.hpp"
#include "docs/convert/html_import.hpp"
#include "docs/convert/odt_export.hpp"
#include "docs/convert/plaintext.hpp"
#include "docs/convert/rtf.hpp"
#include "docs/reader/parse_docx.hpp"
#include "interop_support.hpp"

namespace ondrel::docs::convert {
namespace {

using namespace docs::interop;

constexpr std::string_view kWriteSource = R"PY(
import docx
from docx.oxml.ns import qn
from docx.oxml import OxmlElement
d = docx.Document()
d.add_heading('Relatório anual', 1)
p = d.add_paragraph('Texto com ')
p.add_run('negrito').bold = True
p.add_run(' e ')
p.add_run('itálico').italic = True
p.add_run(' aqui.')
d.add_heading('Segunda seção', 2)
for t in ['primeiro item', 'segundo item']:
    d.add_paragraph(t, style='List Bullet')
for t in ['passo um', 'passo dois']:
    d.add_paragraph(t, style='List Number')
table = d.add_table(rows=2, cols=2)
for r, row in enumerate([['Nome', 'Valor'], ['Euro €', '“citação”']]):
    for c, text in enumerate(row):
        table.cell(r, c).text = text
p = d.add_paragraph('Veja ')
link = OxmlElement('w:hyperlink')
rel = d.part.relate_to('https://example.org/', docx.opc.constants.RELATIONSHIP_TYPE.HYPERLINK, is_external=True)
link.set(qn('r:id'), rel)
run = OxmlElement('w:r')
t = OxmlElement('w:t')
t.text = 'o site'
run.append(t)
link.append(run)
p._p.append(link)
d.add_paragraph('Fim do documento.')
d.save('source.docx')
)PY";

std::vector<std::string> words_of(std::string_view source) {
    // The RTF export writes list items with a bullet character straight before the text.
    std::string text(source);
    for (std::size_t at; (at = text.find("\xE2\x80\xA2")) != std::string::npos;) text.replace(at, 3, " ");
    std::string cleaned;
    for (char c : text) {
        const bool word_char = (static_cast<unsigned char>(c) >= 0x80) || std::isalnum(static_cast<unsigned char>(c));
        cleaned += word_char ? c : ' ';
    }
    // LibreOffice starts its text export with a byte-order mark; bullets and numbers are not words.
    std::istringstream in(cleaned);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        if (w.starts_with("\xEF\xBB\xBF")) w = w.substr(3);
        if (w.empty() || std::all_of(w.begin(), w.end(), ::isdigit)) continue;
        words.push_back(w);
    }
    return words;
}

class ConvertInterop : public ::testing::Test {
protected:
    // Failures here are kept and reported by each test: a fatal failure in the suite's set-up
    // would only mark the tests as skipped.
    static void SetUpTestSuite() {
        // One folder per process: ctest runs each test of the suite in its own process at once.
        dir_ = scratch_dir("convert-" + std::to_string(::getpid()));
        const auto written = run_python(dir_, kWriteSource);
        if (written.status != 0) return fail("python-docx: " + written.output);
        // LibreOffice re-saves the file, then writes its text and its own HTML and RTF of it.
        const auto resaved = soffice_convert(dir_, {dir_ / "source.docx"}, "docx:MS Word 2007 XML", dir_ / "resaved");
        if (resaved.status != 0) return fail("re-save: " + resaved.output);
        for (const auto& [format, out] : std::vector<std::pair<std::string, std::string>>{
                 {"txt:Text (encoded):UTF8", "txt"}, {"html:XHTML Writer File:UTF8", "html"}, {"rtf", "rtf"}}) {
            const auto converted = soffice_convert(dir_, {dir_ / "resaved" / "source.docx"}, format, dir_ / out);
            if (converted.status != 0) return fail(format + ": " + converted.output);
        }
        auto parsed = reader::parse_docx(read_file(dir_ / "resaved" / "source.docx"));
        if (!parsed) return fail("parse_docx: " + parsed.error());
        document_ = new Document(std::move(parsed->document));
    }
    static void fail(std::string why) { setup_error_ = std::move(why); }
    void SetUp() override { ASSERT_TRUE(setup_error_.empty()) << setup_error_; }
    static void TearDownTestSuite() {
        delete document_;
        document_ = nullptr;
    }

    static std::vector<std::string> source_words() { return words_of(read_file(dir_ / "txt" / "source.txt")); }

    static std::vector<std::string> paragraph_texts(const Document& document) {
        std::vector<std::string> texts;
        for (const Block& block : document.blocks) {
            if (const auto* p = std::get_if<Paragraph>(&block.value)) texts.push_back(runs_plain_text(p->runs));
            if (const auto* h = std::get_if<Heading>(&block.value)) texts.push_back(runs_plain_text(h->runs));
            if (const auto* l = std::get_if<List>(&block.value)) {
                for (const ListItem& item : l->items) texts.push_back(runs_plain_text(item.runs));
            }
        }
        return texts;
    }

    static inline std::filesystem::path dir_;
    static inline Document* document_ = nullptr;
    static inline std::string setup_error_;
};

TEST_F(ConvertInterop, LibreOfficeReadsOurHtmlRtfAndOdtWithTheSourceWords) {
    ASSERT_NE(document_, nullptr);
    const auto odt = document_to_odt(*document_);
    ASSERT_TRUE(odt.has_value()) << odt.error().message();
    write_file(dir_ / "ours_html.html", document_to_html(*document_));
    write_file(dir_ / "ours_rtf.rtf", document_to_rtf(*document_));
    write_file(dir_ / "ours_odt.odt", *odt);
    const auto text = soffice_convert(dir_, {dir_ / "ours_html.html", dir_ / "ours_rtf.rtf", dir_ / "ours_odt.odt"},
                                      "txt:Text (encoded):UTF8", dir_ / "ours_txt");
    ASSERT_EQ(text.status, 0) << text.output;
    const auto expected = source_words();
    ASSERT_GT(expected.size(), 20u);
    for (const char* name : {"ours_html", "ours_rtf", "ours_odt"}) {
        EXPECT_EQ(words_of(read_file(dir_ / "ours_txt" / (std::string(name) + ".txt"))), expected) << name;
    }
}

TEST_F(ConvertInterop, OdtOpensInOdfpyAndPassesXmllint) {
    ASSERT_NE(document_, nullptr);
    const auto odt = document_to_odt(*document_);
    ASSERT_TRUE(odt.has_value());
    write_file(dir_ / "check.odt", *odt);
    const auto checked = run_python(dir_, R"PY(
import zipfile, subprocess, sys
from odf.opendocument import load
from odf import text, teletype
doc = load('check.odt')
print(len(doc.getElementsByType(text.H)), len(doc.getElementsByType(text.List)))
print('|'.join(teletype.extractText(p) for p in doc.getElementsByType(text.P)))
with zipfile.ZipFile('check.odt') as z:
    open('content.xml', 'wb').write(z.read('content.xml'))
    open('manifest.xml', 'wb').write(z.read('META-INF/manifest.xml'))
lint = subprocess.run(['xmllint', '--noout', 'content.xml', 'manifest.xml'], capture_output=True, text=True)
print('lint', lint.returncode, lint.stderr)
)PY");
    ASSERT_EQ(checked.status, 0) << checked.output;
    EXPECT_NE(checked.output.find("2 2\n"), std::string::npos) << checked.output;
    EXPECT_NE(checked.output.find("Texto com negrito e itálico aqui."), std::string::npos) << checked.output;
    EXPECT_NE(checked.output.find("|Euro €|“citação”|"), std::string::npos) << checked.output;
    EXPECT_NE(checked.output.find("lint 0 \n"), std::string::npos) << checked.output;
}

TEST_F(ConvertInterop, LibreOfficeHtmlAndRtfImportWithTheSourceParagraphs) {
    ASSERT_NE(document_, nullptr);
    const auto expected = paragraph_texts(*document_);
    for (const auto& [name, imported] : std::vector<std::pair<std::string, Document>>{
             {"html", html_to_document(read_file(dir_ / "html" / "source.html"))},
             {"rtf", rtf_to_document(read_file(dir_ / "rtf" / "source.rtf"))}}) {
        std::string all;
        for (const std::string& t : paragraph_texts(imported)) all += t + "\n";
        for (const Block& block : imported.blocks) {
            if (const auto* t = std::get_if<Table>(&block.value)) {
                for (const TableRow& row : t->rows) {
                    for (const TableCell& cell : row.cells) {
                        for (const std::string& s : paragraph_texts(Document{.blocks = cell.blocks})) all += s + "\n";
                    }
                }
            }
        }
        for (const std::string& text : expected) {
            EXPECT_NE(all.find(text), std::string::npos) << name << " lacks «" << text << "» in:\n" << all;
        }
    }
}

TEST_F(ConvertInterop, IconvDecodesOurPlainText) {
    const Document document{.blocks = {plaintext_line_block("Olá “mundo” – 10 €"), plaintext_line_block("fim")}};
    for (const auto& [codificacao, iconv_from] : std::vector<std::pair<Codificacao, std::string>>{
             {Codificacao::Windows1252, "CP1252"}, {Codificacao::Utf16Le, "UTF-16LE"}}) {
        std::string bytes = document_to_plaintext(document, true, codificacao);
        if (codificacao == Codificacao::Utf16Le) bytes = bytes.substr(2);  // iconv's UTF-16LE takes no mark
        write_file(dir_ / "plain.txt", bytes);
        const auto decoded = run("iconv -f " + iconv_from + " -t UTF-8 " + quote((dir_ / "plain.txt").string()));
        ASSERT_EQ(decoded.status, 0) << decoded.output;
        EXPECT_EQ(decoded.output, "Olá “mundo” – 10 €\r\nfim\r\n") << iconv_from;
    }
}

}  // namespace
}  // namespace ondrel::docs::convert

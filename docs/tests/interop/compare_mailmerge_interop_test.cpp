// Comparison and mail merge output as other programs read it. Two python-docx documents with
// known edits are compared and saved: LibreOffice sees tracked changes by the comparison's
// author, and the XML read through lxml gives back the revised text without the deletions and
// the base text without the insertions. A python-docx template with a picture and placeholders in
// body, table and header is merged with 1,000 rows written by Python's csv module; every file
// opens in python-docx with its row's text and its picture, under a name of its own.
#include <gtest/gtest.h>

#include "docs/api/save_docx.hpp"
#include "docs/compare/compare_files.hpp"
#include "docs/mailmerge/merge_output.hpp"
#include "interop_support.hpp"
#include "merge_template_script.hpp"

namespace ondrel::docs {
namespace {

using namespace interop;

constexpr std::string_view kWriteVersions = R"PY(
import docx
def version(path, intro, items, growth, new_paragraph, value, removed):
    d = docx.Document()
    d.add_heading('Relatório de vendas', 1)
    d.add_paragraph(intro)
    if removed:
        d.add_paragraph('Este parágrafo será removido por completo.')
    for item in items:
        d.add_paragraph(item, style='List Bullet')
    d.add_paragraph(growth)
    if new_paragraph:
        d.add_paragraph(new_paragraph)
    t = d.add_table(rows=2, cols=2)
    for r, row in enumerate([['Nome', 'Valor'], ['Ana', value]]):
        for c, text in enumerate(row):
            t.cell(r, c).text = text
    d.add_paragraph('Fim.')
    d.save(path)
version('base.docx', 'O trimestre foi bom para a equipe do norte.',
        ['primeiro item', 'segundo item antigo', 'terceiro item'], 'As vendas cresceram dez por cento.', None, '10', True)
version('revisto.docx', 'O trimestre foi ótimo para a equipe do sul.',
        ['primeiro item', 'segundo item novo', 'terceiro item', 'quarto item'],
        'As vendas cresceram doze por cento.', 'Um parágrafo novo aparece aqui.', '12', False)
)PY";

// Non-empty paragraph texts of the body, in order, leaving out text inside `skip` elements.
constexpr std::string_view kViews = R"PY(
import zipfile
from lxml import etree
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
def paragraphs(path, skip, kinds):
    root = etree.fromstring(zipfile.ZipFile(path).read('word/document.xml'))
    out = []
    for p in root.iter(W + 'p'):
        text = ''.join(e.text or '' for e in p.iter(*[W + k for k in kinds])
                       if not any(a.tag == W + skip for a in e.iterancestors()))
        if text:
            out.append(text)
    return out
base = paragraphs('base.docx', 'del', ['t'])
revised = paragraphs('revisto.docx', 'del', ['t'])
without_deletions = paragraphs('comparado.docx', 'del', ['t'])
without_insertions = paragraphs('comparado.docx', 'ins', ['t', 'delText'])
print('revised view', without_deletions == revised or (without_deletions, revised))
print('base view', without_insertions == base or (without_insertions, base))
marks = etree.fromstring(zipfile.ZipFile('comparado.docx').read('word/document.xml'))
print('authors', sorted({e.get(W + 'author') for e in marks.iter(W + 'ins', W + 'del')}))
print('dates', len({e.get(W + 'date') for e in marks.iter(W + 'ins', W + 'del')}))
)PY";

TEST(CompareInterop, TrackedChangesReadBackAsBothVersions) {
    const auto dir = scratch_dir("compare_versions");
    const auto made = run_python(dir, kWriteVersions);
    ASSERT_EQ(made.status, 0) << made.output;
    auto compared = compare::compare_docx_files(dir / "base.docx", dir / "revisto.docx", std::nullopt, nullptr);
    ASSERT_TRUE(compared) << compared.error().message();
    auto saved = api::save_docx(dir / "comparado.docx", std::nullopt, *compared, nullptr, std::nullopt);
    ASSERT_TRUE(saved) << saved.error().message();

    const auto views = run_python(dir, kViews);
    ASSERT_EQ(views.status, 0) << views.output;
    EXPECT_EQ(views.output, "revised view True\nbase view True\nauthors ['Comparação']\ndates 1\n");

    const auto fodt = soffice_convert(dir, {dir / "comparado.docx"}, "fodt", dir / "fodt");
    ASSERT_EQ(fodt.status, 0) << fodt.output;
    const std::string flat = read_file(dir / "fodt" / "comparado.fodt");
    EXPECT_NE(flat.find("<text:tracked-changes"), std::string::npos);
    EXPECT_NE(flat.find("<dc:creator>Comparação</dc:creator>"), std::string::npos);
}

// The rows: names repeat, some hold quotes, every city a comma; Python's csv module doubles the
// quotes and writes a byte-order mark.
constexpr std::string_view kWriteMergeRows = R"PY(
with open('dados.csv', 'w', encoding='utf-8-sig', newline='') as f:
    w = csv.writer(f)
    w.writerow(['nome', 'cidade'])
    for i in range(1000):
        w.writerow([f'Cliente {i % 600}' if i % 7 else f'Ana "Nina" {i % 600}', f'Cidade, {i}'])
)PY";

constexpr std::string_view kCheckMerged = R"PY(
import csv, docx, os, struct
paths = open('caminhos.txt', encoding='utf-8').read().split('\n')
rows = list(csv.DictReader(open('dados.csv', encoding='utf-8-sig', newline='')))
problems = []
for row, path in zip(rows, paths):
    d = docx.Document(path)
    body = [p.text for p in d.paragraphs]
    expected = f"Prezado(a) {row['nome']}, de {row['cidade']}."
    if expected not in body:
        problems.append((path, 'body', body))
    if d.tables[0].cell(0, 1).text != row['nome']:
        problems.append((path, 'table', d.tables[0].cell(0, 1).text))
    header = [p.text for p in d.sections[0].header.paragraphs]
    if f"Cabeçalho para {row['nome']}" not in header:
        problems.append((path, 'header', header))
    shapes = d.inline_shapes
    if len(shapes) != 1:
        problems.append((path, 'pictures', len(shapes)))
    else:
        blob = d.part.related_parts[shapes[0]._inline.graphic.graphicData.pic.blipFill.blip.embed].blob
        if blob[:8] != b'\x89PNG\r\n\x1a\n' or struct.unpack('>II', blob[16:24]) != (8, 8):
            problems.append((path, 'picture bytes', blob[:24]))
print('files', len(paths), 'unique', len(set(paths)), 'exist', sum(os.path.isfile(p) for p in paths))
print('problems', problems[:3])
)PY";

TEST(MailMergeInterop, ThousandRowsOpenWithTheirTextAndPicture) {
    const auto dir = scratch_dir("mail_merge_rows");
    const auto made =
        run_python(dir, std::string(kPixelPngScript) + std::string(kMergeTemplateScript) + std::string(kWriteMergeRows));
    ASSERT_EQ(made.status, 0) << made.output;
    auto written = mailmerge::run_mail_merge(
        {(dir / "modelo.docx").string(), (dir / "dados.csv").string(), (dir / "saida").string(), std::nullopt});
    ASSERT_TRUE(written) << written.error();
    std::string list;
    for (const std::string& path : *written) list += (list.empty() ? "" : "\n") + path;
    write_file(dir / "caminhos.txt", list);

    const auto checked = run_python(dir, kCheckMerged);
    ASSERT_EQ(checked.status, 0) << checked.output;
    EXPECT_EQ(checked.output, "files 1000 unique 1000 exist 1000\nproblems []\n");
}

}  // namespace
}  // namespace ondrel::docs

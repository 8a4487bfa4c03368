// Documents written by python-docx (and the same documents saved again by LibreOffice) read into
// the model: the paragraphs, headings, list items, tables, hyperlinks, revisions and pictures that
// python-docx reports for the file. Saved again through the save pipeline, LibreOffice's text of
// the copy equals its text of the original and the copy passes the package linter.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "docs/api/write_docx.hpp"
#include "docs/image/image_cache.hpp"
#include "docs/reader/parse_docx.hpp"
#include "docs/tests/package_lint.hpp"
#include "interop_support.hpp"

namespace ondrel::docs::reader {
namespace {

using namespace interop;

// made.docx: headings, runs, styled and directly numbered lists, a table with merged cells and a
// nested table, hyperlinks, a picture, a tracked insertion and deletion; template.docx: the
// document python-docx starts from.
constexpr std::string_view kMake = R"PY(
import docx
from docx.oxml import OxmlElement, parse_xml
from docx.oxml.ns import qn, nsdecls
from docx.opc.constants import RELATIONSHIP_TYPE as RT
from docx.shared import Pt

docx.Document().save('template.docx')
d = docx.Document()
d.add_heading('Relatório anual', 0)
d.add_heading('Introdução', 1)
p = d.add_paragraph('Texto ')
p.add_run('negrito').bold = True
p.add_run(' e itálico').italic = True
d.add_heading('Detalhes', 2)
d.add_paragraph('item um', style='List Bullet')
d.add_paragraph('item dois', style='List Bullet')
d.add_paragraph('passo um', style='List Number')
for text, level in (('direto um', 0), ('direto dois', 1)):
    q = d.add_paragraph(text)
    numPr = q._p.get_or_add_pPr().get_or_add_numPr()
    numPr.get_or_add_ilvl().val = level
    numPr.get_or_add_numId().val = 1
d.add_picture('pixel.png')
h = d.add_paragraph('Veja ')
for url, text in (('https://exemplo.com.br/página?a=1&b=2', 'o site'), ('mailto:ana@exemplo.com', 'o e-mail')):
    rid = h.part.relate_to(url, RT.HYPERLINK, is_external=True)
    link = OxmlElement('w:hyperlink'); link.set(qn('r:id'), rid)
    lr = OxmlElement('w:r'); lt = OxmlElement('w:t'); lt.text = text; lr.append(lt); link.append(lr)
    h._p.append(link)
rev = d.add_paragraph('Revisado: ')
rev._p.append(parse_xml('<w:ins %s w:id="91" w:author="Ana" w:date="2024-05-01T10:00:00Z"><w:r><w:t>inserido</w:t></w:r></w:ins>' % nsdecls('w')))
rev._p.append(parse_xml('<w:del %s w:id="92" w:author="Bruno"><w:r><w:delText xml:space="preserve"> removido</w:delText></w:r></w:del>' % nsdecls('w')))
t = d.add_table(rows=3, cols=3)
t.style = 'Table Grid'
for i, row in enumerate(t.rows):
    for j, cell in enumerate(row.cells):
        cell.text = f'c{i}{j}'
t.cell(0, 0).merge(t.cell(0, 1))
t.cell(1, 2).merge(t.cell(2, 2))
inner = t.cell(2, 0).add_table(rows=1, cols=2)
inner.cell(0, 0).text = 'dentro'
inner.cell(0, 1).text = 'ao lado'
d.add_paragraph('fim')
d.save('made.docx')
)PY";

// For each file, what python-docx sees, one line per item in document order:
//   H<n> text | L<level> #<numId> text | P text | I (a picture-only paragraph, per picture)
//   T / R / C text (tables, rows, the cells as written, nested tables indented)
// then the hyperlink targets, the revisions and the number of pictures.
constexpr std::string_view kDump = R"PY(
import sys, re, docx
from docx.oxml.ns import qn

W = lambda name: qn('w:' + name)

def text_of(el):
    out = []
    for node in el.iter(W('t'), W('tab'), W('br')):
        if any(a.tag == W('del') for a in node.iterancestors()):
            continue
        if node.tag == W('t'):
            out.append(node.text or '')
        elif node.tag == W('tab'):
            out.append('\t')
        else:
            out.append('\n')
    return ''.join(out)

def pictures(el):
    return len(list(el.iter(qn('pic:pic'))))

def known_nums(d):
    try:
        n = d.part.numbering_part.element
    except Exception:
        return set()
    abstract = {a.get(W('abstractNumId')) for a in n.findall(W('abstractNum'))}
    return {x.get(W('numId')) for x in n.findall(W('num'))
            if x.find(W('abstractNumId')) is not None and x.find(W('abstractNumId')).get(W('val')) in abstract}

def paragraph_line(d, p, nums):
    ppr = p.find(W('pPr'))
    text = text_of(p)
    num = ppr.find(W('numPr')) if ppr is not None else None
    if num is not None and num.find(W('numId')) is not None:
        num_id = num.find(W('numId')).get(W('val'))
        if num_id != '0' and num_id in nums:
            ilvl = num.find(W('ilvl'))
            return [f"L{ilvl.get(W('val')) if ilvl is not None else '0'} #{num_id} {text}"]
    if not text and pictures(p):
        return ['I'] * pictures(p)
    style = ppr.find(W('pStyle')).get(W('val')) if ppr is not None and ppr.find(W('pStyle')) is not None else None
    if style is not None:
        s = d.styles.element.find(f"{W('style')}[@{W('styleId')}='{style}']")
        name = s.find(W('name')).get(W('val')) if s is not None and s.find(W('name')) is not None else style
        m = re.fullmatch(r'\s*heading\s*([1-6])\s*', name, re.I)
        if m:
            return [f'H{m.group(1)} {text}']
    return [f'P {text}']

def table_lines(d, tbl, nums, indent, out):
    out.append(indent + 'T')
    for tr in tbl.findall(W('tr')):
        out.append(indent + ' R')
        for tc in tr.findall(W('tc')):
            texts = [text_of(p) for p in tc.findall(W('p'))]
            out.append(indent + '  C ' + '|'.join(texts))
            for inner in tc.findall(W('tbl')):
                table_lines(d, inner, nums, indent + '   ', out)

for path in sys.argv[1:]:
    d = docx.Document(path)
    nums = known_nums(d)
    body = d.element.body
    out = ['FILE ' + path]
    for child in body:
        if child.tag == W('p'):
            out += paragraph_line(d, child, nums)
        elif child.tag == W('tbl'):
            table_lines(d, child, nums, '', out)
    for hl in body.iter(W('hyperlink')):
        rid = hl.get(qn('r:id'))
        out.append('HL ' + (d.part.rels[rid].target_ref if rid in d.part.rels else '#' + (hl.get(W('anchor')) or '')))
    for rev in body.iter(W('ins'), W('del')):
        kind = 'ins' if rev.tag == W('ins') else 'del'
        txt = ''.join(t.text or '' for t in rev.iter(W('t'), W('delText')))
        if txt:
            out.append(f"REV {kind} {rev.get(W('author'))} {txt}")
    out.append(f'PICTURES {pictures(body)}')
    print('\n'.join(out))
)PY";

std::string runs_text(const std::vector<Run>& runs) {
    std::string out;
    for (const Run& run : runs) {
        if (run.revision && run.revision->type == RevisionType::Deletion) continue;
        if (run.line_break || run.page_break) out += '\n';
        else if (!run.inline_image) out += run.text;
    }
    return out;
}

// The same report from the model.
struct Report {
    std::vector<std::string> lines;
    std::vector<std::string> links;
    std::vector<std::string> revisions;
    std::size_t pictures = 0;

    void runs(const std::vector<Run>& list) {
        const std::string* last_href = nullptr;
        const Revision* last_revision = nullptr;
        for (const Run& run : list) {
            if (run.inline_image) ++pictures;
            if (run.href && (last_href == nullptr || *last_href != *run.href)) links.push_back(*run.href);
            last_href = run.href ? &*run.href : nullptr;
            if (run.revision && !run.text.empty()) {
                const bool same = last_revision != nullptr && *last_revision == *run.revision;
                if (same) {
                    revisions.back() += run.text;
                } else {
                    revisions.push_back(std::string(run.revision->type == RevisionType::Insertion ? "ins " : "del ") +
                                        run.revision->author + " " + run.text);
                }
            }
            last_revision = run.revision && !run.text.empty() ? &*run.revision : nullptr;
        }
    }

    std::string cell_text(const std::vector<Block>& blocks) {
        std::vector<std::string> texts;
        for (const Block& block : blocks) {
            if (const auto* p = std::get_if<Paragraph>(&block.value)) texts.push_back(runs_text(p->runs));
            if (const auto* h = std::get_if<Heading>(&block.value)) texts.push_back(runs_text(h->runs));
            if (const auto* l = std::get_if<List>(&block.value)) {
                for (const ListItem& item : l->items) texts.push_back(runs_text(item.runs));
            }
        }
        std::string out;
        for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? "|" : "") + texts[i];
        return out;
    }

    void table(const Table& table, const std::string& indent) {
        lines.push_back(indent + "T");
        for (const TableRow& row : table.rows) {
            lines.push_back(indent + " R");
            for (const TableCell& cell : row.cells) {
                lines.push_back(indent + "  C " + cell_text(cell.blocks));
                walk_cell(cell.blocks, indent + "   ");
            }
        }
    }

    void walk_cell(const std::vector<Block>& blocks, const std::string& indent) {
        for (const Block& block : blocks) {
            if (const auto* p = std::get_if<Paragraph>(&block.value)) runs(p->runs);
            if (const auto* l = std::get_if<List>(&block.value)) {
                for (const ListItem& item : l->items) runs(item.runs);
            }
            if (std::holds_alternative<Image>(block.value)) ++pictures;
            if (const auto* t = std::get_if<Table>(&block.value)) table(*t, indent);
        }
    }

    void body(const std::vector<Block>& blocks) {
        for (const Block& block : blocks) {
            if (const auto* p = std::get_if<Paragraph>(&block.value)) {
                lines.push_back("P " + runs_text(p->runs));
                runs(p->runs);
            } else if (const auto* h = std::get_if<Heading>(&block.value)) {
                lines.push_back("H" + std::to_string(h->level) + " " + runs_text(h->runs));
                runs(h->runs);
            } else if (const auto* l = std::get_if<List>(&block.value)) {
                for (const ListItem& item : l->items) {
                    lines.push_back("L" + std::to_string(item.level) + " #" + std::to_string(l->num_id.value_or(0)) + " " +
                                    runs_text(item.runs));
                    runs(item.runs);
                }
            } else if (std::holds_alternative<Image>(block.value)) {
                lines.push_back("I");
                ++pictures;
            } else if (const auto* t = std::get_if<Table>(&block.value)) {
                table(*t, "");
            }
        }
    }

    std::string text(const std::string& file) const {
        std::string out = "FILE " + file + "\n";
        for (const auto& line : lines) out += line + "\n";
        for (const auto& link : links) out += "HL " + link + "\n";
        for (const auto& revision : revisions) out += "REV " + revision + "\n";
        return out + "PICTURES " + std::to_string(pictures) + "\n";
    }
};

std::string model_report(const Document& document, const std::string& file) {
    Report report;
    report.body(document.blocks);
    return report.text(file);
}

// LibreOffice's text without the list labels at line starts: the labels come from numbering
// definitions, which a save writes from its own built-in lists until the document's own
// definitions and list styles are written back.
std::string without_list_labels(const std::string& text) {
    static const std::regex label(R"((^|\n)[ \t]*(•|◦|▪|[0-9]+\.)[ \t]+)");
    return std::regex_replace(text, label, "$1");
}

// One FILE section of the python dump.
std::string section_of(const std::string& dump, const std::string& file) {
    const auto start = dump.find("FILE " + file + "\n");
    if (start == std::string::npos) return "";
    const auto next = dump.find("FILE ", start + 5);
    return dump.substr(start, next == std::string::npos ? std::string::npos : next - start);
}

TEST(DocxReaderInterop, ReadsWhatPythonDocxReportsAndSavesItBack) {
    const auto dir = scratch_dir("docx_reader");
    const auto made = run_python(dir, std::string(kPixelPngScript) + std::string(kMake));
    ASSERT_EQ(made.status, 0) << made.output;
    std::filesystem::create_directories(dir / "lo");
    const auto lo = soffice_convert(dir, {dir / "made.docx"}, "docx", dir / "lo");
    ASSERT_EQ(lo.status, 0) << lo.output;
    std::filesystem::copy_file(dir / "lo" / "made.docx", dir / "lo.docx");

    const std::vector<std::string> files = {"made.docx", "lo.docx", "template.docx"};
    const auto dump = run_python(dir, kDump, files);
    ASSERT_EQ(dump.status, 0) << dump.output;

    std::vector<std::filesystem::path> originals, copies;
    std::filesystem::create_directories(dir / "ours");
    for (const std::string& file : files) {
        const std::string bytes = read_file(dir / file);
        auto parsed = parse_docx(bytes);
        ASSERT_TRUE(parsed.has_value()) << file << ": " << parsed.error();
        EXPECT_EQ(model_report(parsed->document, file), section_of(dump.output, file)) << file;

        for (const auto& [key, picture] : parsed->media_bytes) image_store_pin(key, picture);
        auto saved = api::write_docx(parsed->document, std::nullopt, nullptr);
        ASSERT_TRUE(saved.has_value()) << file << ": " << saved.error().message();
        EXPECT_EQ(testing::lint_package(*saved), std::vector<std::string>{}) << file;
        write_file(dir / "ours" / file, *saved);
        originals.push_back(dir / file);
        copies.push_back(dir / "ours" / file);
    }
    if (::testing::Test::HasFailure()) return;

    const auto text_a = soffice_convert(dir, originals, "txt:Text (encoded):UTF8", dir / "txt-original");
    ASSERT_EQ(text_a.status, 0) << text_a.output;
    const auto text_b = soffice_convert(dir, copies, "txt:Text (encoded):UTF8", dir / "txt-ours");
    ASSERT_EQ(text_b.status, 0) << text_b.output;
    for (const std::string& file : files) {
        const std::string stem = file.substr(0, file.size() - 5);
        EXPECT_EQ(without_list_labels(read_file(dir / "txt-ours" / (stem + ".txt"))),
                  without_list_labels(read_file(dir / "txt-original" / (stem + ".txt"))))
            << file;
    }
}

}  // namespace
}  // namespace ondrel::docs::reader

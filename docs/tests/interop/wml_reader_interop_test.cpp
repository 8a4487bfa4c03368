// Documents written by python-docx, and the same documents re-saved by LibreOffice, read into the
// paragraphs, runs, tables, numbering and headers that python-docx reports for them.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "docs/wml/reader.hpp"
#include "interop_support.hpp"

namespace ondrel::docs::wml {
namespace {

using namespace interop;

// Writes made.docx: headings, formatted runs with tabs and line breaks, list paragraphs (by
// style and by direct numbering), a page break, a picture, an external hyperlink, a table with
// merged cells and a nested table, and a header and footer.
constexpr std::string_view kMake = R"PY(
import struct, zlib, docx
from docx.shared import Pt, RGBColor
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from docx.opc.constants import RELATIONSHIP_TYPE as RT

def png(w, h):
    raw = b''.join(b'\x00' + b'\xff\x00\x00' * w for _ in range(h))
    chunk = lambda t, d: struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
open('pixel.png', 'wb').write(png(4, 3))

d = docx.Document()
d.add_heading('Relatório anual', 0)
d.add_heading('Introdução', 1)
p = d.add_paragraph('Texto ')
r = p.add_run('negrito'); r.bold = True
r = p.add_run(' itálico'); r.italic = True
r = p.add_run(' sublinhado'); r.underline = True
r = p.add_run(' grande e vermelho'); r.font.size = Pt(14); r.font.color.rgb = RGBColor(0xFF, 0, 0); r.font.name = 'Arial'
p.add_run('\tcom tab\ne quebra')
r = p.add_run(' não'); r.bold = False
d.add_paragraph('item um', style='List Bullet')
d.add_paragraph('item dois', style='List Bullet')
d.add_paragraph('passo um', style='List Number')
q = d.add_paragraph('numerado direto')
numPr = q._p.get_or_add_pPr().get_or_add_numPr()
numPr.get_or_add_ilvl().val = 1
numPr.get_or_add_numId().val = 1
d.add_page_break()
d.add_picture('pixel.png')
h = d.add_paragraph('Veja ')
rid = h.part.relate_to('https://exemplo.com.br/página?a=1&b=2', RT.HYPERLINK, is_external=True)
link = OxmlElement('w:hyperlink'); link.set(qn('r:id'), rid)
lr = OxmlElement('w:r'); lt = OxmlElement('w:t'); lt.text = 'o site'; lr.append(lt); link.append(lr)
h._p.append(link)
t = d.add_table(rows=3, cols=3)
t.style = 'Table Grid'
for i, row in enumerate(t.rows):
    for j, cell in enumerate(row.cells):
        cell.text = f'c{i}{j}'
t.cell(0, 0).merge(t.cell(0, 1))
t.cell(1, 2).merge(t.cell(2, 2))
inner = t.cell(2, 0).add_table(rows=1, cols=2)
inner.cell(0, 0).text = 'dentro'
d.add_paragraph('fim')
s = d.sections[0]
s.header.paragraphs[0].text = 'Cabeçalho da empresa'
s.footer.paragraphs[0].text = 'Rodapé'
d.save('made.docx')
)PY";

// Prints what python-docx reports for each file named on the command line.
constexpr std::string_view kDump = R"PY(
import sys, docx
from docx.oxml.ns import qn

def val(el, name):
    return el.get(qn('w:' + name)) if el is not None else None

def tri(v):
    return '-' if v is None else ('1' if v else '0')

def run_line(r):
    f = r.font
    size = '-' if f.size is None else str(int(round(f.size.pt * 2)))
    color = '-' if f.color.type is None or f.color.rgb is None else str(f.color.rgb)
    u = r._r.rPr.u if r._r.rPr is not None else None
    under = '-' if u is None else (val(u, 'val') or '')
    return f'  R {r.text!r} b={tri(r.bold)} i={tri(r.italic)} u={under} sz={size} color={color} font={f.name or "-"}'

def paragraph_lines(p, out):
    ppr = p._p.pPr
    style = val(ppr.find(qn('w:pStyle')), 'val') if ppr is not None else None
    num = ppr.find(qn('w:numPr')) if ppr is not None else None
    numbering = '-'
    if num is not None:
        numbering = f"{val(num.find(qn('w:numId')), 'val')}/{val(num.find(qn('w:ilvl')), 'val')}"
    out.append(f'P style={style or "-"} num={numbering} text={p.text!r}')
    out.extend(run_line(r) for r in p.runs)
    for hl in p._p.findall(qn('w:hyperlink')):
        rid = hl.get(qn('r:id'))
        target = p.part.rels[rid].target_ref if rid in p.part.rels else '-'
        text = ''.join(docx.text.run.Run(r, p).text for r in hl.findall(qn('w:r')))
        out.append(f'  HL {target} {text!r}')

def table_lines(t, out, indent):
    out.append(indent + 'T')
    for tr in t._tbl.tr_lst:
        out.append(indent + ' ROW')
        for tc in tr.tc_lst:
            tcpr = tc.tcPr
            span = val(tcpr.find(qn('w:gridSpan')), 'val') if tcpr is not None else None
            vm = tcpr.find(qn('w:vMerge')) if tcpr is not None else None
            vmerge = '-' if vm is None else (val(vm, 'val') or 'continue')
            cell = docx.table._Cell(tc, t)
            out.append(indent + f'  C span={span or "-"} vmerge={vmerge} text={cell.text!r}')
            for inner in cell.tables:
                table_lines(inner, out, indent + '   ')

for path in sys.argv[1:]:
    d = docx.Document(path)
    out = ['FILE ' + path]
    for p in d.paragraphs:
        paragraph_lines(p, out)
    for t in d.tables:
        table_lines(t, out, '')
    numbering = d.part.numbering_part.element
    for a in numbering.findall(qn('w:abstractNum')):
        levels = []
        for l in a.findall(qn('w:lvl')):
            levels.append(f"{val(l, 'ilvl')}:{val(l.find(qn('w:numFmt')), 'val')}:{val(l.find(qn('w:lvlText')), 'val')}:{val(l.find(qn('w:start')), 'val')}")
        out.append(f"N abstract {val(a, 'abstractNumId')} " + ' '.join(levels))
    for n in numbering.findall(qn('w:num')):
        out.append(f"N num {val(n, 'numId')} -> {val(n.find(qn('w:abstractNumId')), 'val')}")
    s = d.sections[-1]
    out.append('H ' + ' | '.join(p.text for p in s.header.paragraphs))
    out.append('F ' + ' | '.join(p.text for p in s.footer.paragraphs))
    print('\n'.join(out))
)PY";

std::string py_repr(const std::string& text) {
    // Python's repr of a str holding valid UTF-8: single quotes unless the text holds one and no
    // double quote; backslash escapes for the quote, backslash, tab, line feed and carriage return.
    const bool double_quotes = text.find('\'') != std::string::npos && text.find('"') == std::string::npos;
    const char q = double_quotes ? '"' : '\'';
    std::string out(1, q);
    for (const char c : text) {
        if (c == q || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out + q;
}

// A run's text as python-docx gives it: w:t, tabs, and every w:br and w:cr as a line feed.
std::string run_text(const wml::Run& run) {
    std::string out;
    for (const RunChild& child : run.children) {
        if (const auto* t = std::get_if<Text>(&child)) out += t->text;
        if (std::holds_alternative<Tab>(child)) out += '\t';
        if (std::holds_alternative<Break>(child)) out += '\n';
        if (const auto* o = std::get_if<OtherRunChild>(&child); o && o->name == "w:cr") out += '\n';
    }
    return out;
}

std::string tri(const Toggle& t) { return !t ? "-" : *t ? "1" : "0"; }

std::string uppercase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void paragraph_lines(const Paragraph& p, std::vector<std::string>& out) {
    const ParagraphProperties& props = p.properties;
    std::string numbering = "-";
    if (props.numbering) {
        const auto show = [](const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : "None"; };
        numbering = show(props.numbering->num_id) + "/" + show(props.numbering->level);
    }
    std::string text;
    std::vector<std::string> runs;
    for (const ParagraphChild& child : p.children) {
        const auto* run = std::get_if<wml::Run>(&child.value);
        if (run == nullptr) continue;  // python-docx lists the paragraph's own w:r only
        const RunProperties& r = run->properties;
        text += run_text(*run);
        const std::string color = r.color && uppercase(*r.color) != "AUTO" ? uppercase(*r.color) : "-";
        runs.push_back(fmt::format("  R {} b={} i={} u={} sz={} color={} font={}", py_repr(run_text(*run)),
                                   tri(r.bold), tri(r.italic), r.underline.value_or("-"),
                                   r.size ? std::to_string(*r.size) : "-", color, r.font_ascii.value_or("-")));
    }
    out.push_back(fmt::format("P style={} num={} text={}", props.style.value_or("-"), numbering, py_repr(text)));
    out.insert(out.end(), runs.begin(), runs.end());
    for (const ParagraphChild& child : p.children) {
        const auto* link = std::get_if<Hyperlink>(&child.value);
        if (link == nullptr) continue;
        std::string link_text;
        for (const ParagraphChild& inner : link->children) {
            if (const auto* run = std::get_if<wml::Run>(&inner.value)) link_text += run_text(*run);
        }
        const std::string target = link->rel_id && !link->target.empty() ? link->target : "-";
        out.push_back(fmt::format("  HL {} {}", target, py_repr(link_text)));
    }
}

std::string cell_text(const TableCell& cell) {
    // python-docx joins the cell's own paragraphs with line feeds.
    std::string out;
    bool first = true;
    for (const BlockChild& block : cell.content) {
        const auto* p = std::get_if<Paragraph>(&block.value);
        if (p == nullptr) continue;
        if (!first) out += '\n';
        first = false;
        for (const ParagraphChild& child : p->children) {
            if (const auto* run = std::get_if<wml::Run>(&child.value)) out += run_text(*run);
        }
    }
    return out;
}

void table_lines(const Table& t, std::vector<std::string>& out, const std::string& indent) {
    out.push_back(indent + "T");
    for (const TableRow& row : t.rows) {
        out.push_back(indent + " ROW");
        for (const TableCell& cell : row.cells) {
            const auto& p = cell.properties;
            out.push_back(indent + fmt::format("  C span={} vmerge={} text={}",
                                               p.grid_span ? std::to_string(*p.grid_span) : "-",
                                               p.vertical_merge.value_or("-"), py_repr(cell_text(cell))));
            for (const BlockChild& block : cell.content) {
                if (const auto* inner = std::get_if<Table>(&block.value)) table_lines(*inner, out, indent + "   ");
            }
        }
    }
}

std::string paragraphs_text(const std::optional<HeaderFooter>& part) {
    std::string out;
    if (!part) return out;
    bool first = true;
    for (const BlockChild& block : part->content) {
        const auto* p = std::get_if<Paragraph>(&block.value);
        if (p == nullptr) continue;
        if (!first) out += " | ";
        first = false;
        for (const ParagraphChild& child : p->children) {
            if (const auto* run = std::get_if<wml::Run>(&child.value)) out += run_text(*run);
        }
    }
    return out;
}

std::string dump(const std::string& path, const WordPackage& package) {
    std::vector<std::string> out = {"FILE " + path};
    for (const BlockChild& block : package.body.children) {
        if (const auto* p = std::get_if<Paragraph>(&block.value)) paragraph_lines(*p, out);
    }
    for (const BlockChild& block : package.body.children) {
        if (const auto* t = std::get_if<Table>(&block.value)) table_lines(*t, out, "");
    }
    for (const AbstractNumbering& a : package.numbering.abstract_numberings) {
        std::string line = fmt::format("N abstract {}", a.id);
        for (const NumberingLevel& l : a.levels) {
            const auto show = [](const auto& v) -> std::string {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::optional<std::string>>) {
                    return v ? *v : "None";
                } else {
                    return v ? std::to_string(*v) : "None";
                }
            };
            line += fmt::format(" {}:{}:{}:{}", l.level, show(l.format), show(l.text), show(l.start));
        }
        out.push_back(line);
    }
    for (const NumberingInstance& n : package.numbering.instances) {
        out.push_back(fmt::format("N num {} -> {}", n.id, n.abstract_id));
    }
    out.push_back("H " + paragraphs_text(package.header(HeaderFooterType::Default)));
    out.push_back("F " + paragraphs_text(package.footer(HeaderFooterType::Default)));
    std::string text;
    for (const auto& line : out) text += line + "\n";
    return text;
}

TEST(WmlReaderInterop, ReadsWhatPythonDocxReportsBeforeAndAfterLibreOffice) {
    const auto dir = scratch_dir("wml_reader");
    const auto made = run_python(dir, kMake);
    ASSERT_EQ(made.status, 0) << made.output;
    const auto resaved = soffice_convert(dir, {dir / "made.docx"}, "docx:MS Word 2007 XML", dir / "lo");
    ASSERT_EQ(resaved.status, 0) << resaved.output;

    const std::vector<std::string> files = {"made.docx", "lo/made.docx"};
    const auto expected = run_python(dir, kDump, files);
    ASSERT_EQ(expected.status, 0) << expected.output;

    std::string ours;
    for (const auto& file : files) {
        const auto package = read_package(read_file(dir / file));
        ASSERT_TRUE(package.has_value()) << file << ": " << package.error().message();
        ours += dump(file, *package);
    }
    EXPECT_EQ(ours, expected.output);
    // The comparison must have covered something in both files.
    EXPECT_NE(ours.find("FILE lo/made.docx\nP style="), std::string::npos);
    EXPECT_NE(ours.find("'Relatório anual'"), std::string::npos);
    EXPECT_NE(ours.find("  HL https://exemplo.com.br/página?a=1&b=2 'o site'"), std::string::npos);
}

}  // namespace
}  // namespace ondrel::docs::wml

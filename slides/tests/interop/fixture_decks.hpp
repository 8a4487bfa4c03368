#pragma once
// The decks that independent producers make for the interop tests of the presentation readers
// and writers: a flat ODF presentation that LibreOffice Impress converts (master with a logo and
// a bar, a titled slide with notes and a transition, a slide with a picture, a table, a group and
// a connector, and a hidden slide) and a markdown deck that pandoc converts. The oracle is
// LibreOffice's own reading of a .pptx: its ODF export, parsed by a small Python script, gives per
// slide the paragraph texts, the pictures, the tables and the notes text.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "slides/tests/interop/office_fixture.hpp"

namespace ondrel::slides::test {

inline constexpr std::string_view kReaderOdfHead = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" xmlns:smil="urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
)";

// A 4x4 red PNG for the master's logo and a 1x1 PNG for the slide's picture.
inline constexpr std::string_view kReaderLogoPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAEElEQVR4nGP4z8AARwzEcQCukw/x0F8jngAAAABJRU5ErkJggg==";
inline constexpr std::string_view kReaderDotPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

inline std::string reader_deck() {
    std::string doc(kReaderOdfHead);
    doc += R"(<office:styles><style:style style:name="bar" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#1f4e79" draw:stroke="none"/></style:style></office:styles>
<office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="15.75cm"/></style:page-layout>
<style:style style:name="Mdp" style:family="drawing-page"><style:drawing-page-properties draw:fill="none"/></style:style>
<style:style style:name="dp1" style:family="drawing-page"><style:drawing-page-properties presentation:transition-type="automatic" smil:type="fade" smil:subtype="crossfade" smil:dur="1s"/></style:style>
<style:style style:name="dp2" style:family="drawing-page"><style:drawing-page-properties presentation:visibility="hidden"/></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Marca" style:page-layout-name="PM1" draw:style-name="Mdp">
<draw:frame draw:name="Logo" svg:x="24cm" svg:y="0.5cm" svg:width="3cm" svg:height="3cm"><draw:image><office:binary-data>)";
    doc += kReaderLogoPng;
    doc += R"(</office:binary-data></draw:image></draw:frame>
<draw:rect draw:name="Barra" draw:style-name="bar" svg:x="0cm" svg:y="14.5cm" svg:width="28cm" svg:height="1.25cm"/>
</style:master-page></office:master-styles>
<office:body><office:presentation>
<draw:page draw:name="p1" draw:style-name="dp1" draw:master-page-name="Marca">
<draw:frame presentation:class="title" svg:x="1cm" svg:y="1cm" svg:width="20cm" svg:height="2cm"><draw:text-box><text:p>Relatório anual</text:p></draw:text-box></draw:frame>
<draw:frame presentation:class="outline" svg:x="1cm" svg:y="4cm" svg:width="20cm" svg:height="8cm"><draw:text-box><text:list><text:list-item><text:p>Receita cresceu</text:p></text:list-item><text:list-item><text:p>Custos caíram</text:p></text:list-item></text:list></draw:text-box></draw:frame>
<presentation:notes><draw:frame presentation:class="notes" svg:x="2cm" svg:y="14cm" svg:width="17cm" svg:height="10cm"><draw:text-box><text:p>Lembrar dos números</text:p></draw:text-box></draw:frame></presentation:notes>
</draw:page>
<draw:page draw:name="p2" draw:master-page-name="Marca">
<draw:frame svg:x="1cm" svg:y="1cm" svg:width="4cm" svg:height="3cm"><draw:image><office:binary-data>)";
    doc += kReaderDotPng;
    doc += R"(</office:binary-data></draw:image></draw:frame>
<draw:frame svg:x="6cm" svg:y="1cm" svg:width="8cm" svg:height="3cm"><table:table><table:table-column/><table:table-column/>
<table:table-row><table:table-cell><text:p>Alfa</text:p></table:table-cell><table:table-cell><text:p>Beta</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell><text:p>Gama</text:p></table:table-cell><table:table-cell><text:p>Delta</text:p></table:table-cell></table:table-row>
</table:table></draw:frame>
<draw:g><draw:rect svg:x="1cm" svg:y="8cm" svg:width="3cm" svg:height="2cm"><text:p>Caixa A</text:p></draw:rect><draw:rect svg:x="6cm" svg:y="8cm" svg:width="3cm" svg:height="2cm"><text:p>Caixa B</text:p></draw:rect></draw:g>
<draw:connector svg:x1="4cm" svg:y1="9cm" svg:x2="6cm" svg:y2="9cm"/>
</draw:page>
<draw:page draw:name="p3" draw:style-name="dp2" draw:master-page-name="Marca">
<draw:frame svg:x="1cm" svg:y="5cm" svg:width="20cm" svg:height="2cm"><draw:text-box><text:p>Slide oculto</text:p></draw:text-box></draw:frame>
</draw:page>
</office:presentation></office:body></office:document>
)";
    return doc;
}

// LibreOffice's reading of a deck, from its flat ODF export: per slide, lines "T" (a paragraph
// text), "N" (a notes paragraph outside the header, footer, date and number fields), "I" (frames holding a picture) and "B" (tables).
inline constexpr std::string_view kOracleScript = R"PY(
import sys
import xml.etree.ElementTree as ET
D = '{urn:oasis:names:tc:opendocument:xmlns:drawing:1.0}'
T = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'
P = '{urn:oasis:names:tc:opendocument:xmlns:presentation:1.0}'
B = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
O = '{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'
body = ET.parse(sys.argv[1]).getroot().find(O + 'body')
def paragraphs(element, skip):
    out = []
    def walk(node):
        if node.tag == skip:
            return
        if node.tag in (T + 'p', T + 'h'):
            text = ''.join(node.itertext())
            if text.strip():
                out.append(text)
            return
        for child in node:
            walk(child)
    walk(element)
    return out
for number, page in enumerate(body.iter(D + 'page')):
    for text in paragraphs(page, P + 'notes'):
        print('%d\tT\t%s' % (number, text))
    notes = page.find(P + 'notes')
    if notes is not None:
        for frame in notes.iter(D + 'frame'):
            if frame.get(P + 'class') not in ('page-number', 'header', 'footer', 'date-time'):
                for text in paragraphs(frame, None):
                    print('%d\tN\t%s' % (number, text))
    def picture(frame):
        return frame.find(D + 'image') is not None and frame.find(B + 'table') is None
    frames = [f for f in page.iter(D + 'frame') if picture(f)]
    in_notes = [f for f in (notes.iter(D + 'frame') if notes is not None else []) if picture(f)]
    print('%d\tI\t%d' % (number, len(frames) - len(in_notes)))
    print('%d\tB\t%d' % (number, len(list(page.iter(B + 'table')))))
)PY";

struct SlideFacts {
    std::vector<std::string> texts;  // sorted
    std::vector<std::string> notes;
    std::size_t pictures = 0;
    std::size_t tables = 0;
    bool operator==(const SlideFacts&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SlideFacts& facts) {
    out << "{texts:";
    for (const auto& t : facts.texts) out << " [" << t << "]";
    out << " notes:";
    for (const auto& t : facts.notes) out << " [" << t << "]";
    return out << " pictures: " << facts.pictures << " tables: " << facts.tables << "}";
}

inline std::vector<SlideFacts> oracle_facts(const std::filesystem::path& script, const std::filesystem::path& fodp) {
    const auto ran = run("/usr/bin/python3 " + script.string() + " " + fodp.string());
    EXPECT_EQ(ran.status, 0) << ran.output;
    std::vector<SlideFacts> slides;
    std::istringstream lines(ran.output);
    for (std::string line; std::getline(lines, line);) {
        const auto tab1 = line.find('\t');
        const auto tab2 = line.find('\t', tab1 + 1);
        if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
        const std::size_t number = std::stoul(line.substr(0, tab1));
        if (slides.size() <= number) slides.resize(number + 1);
        const std::string kind = line.substr(tab1 + 1, tab2 - tab1 - 1);
        const std::string value = line.substr(tab2 + 1);
        if (kind == "T") slides[number].texts.push_back(value);
        if (kind == "N") slides[number].notes.push_back(value);
        if (kind == "I") slides[number].pictures = std::stoul(value);
        if (kind == "B") slides[number].tables = std::stoul(value);
    }
    for (auto& slide : slides) std::sort(slide.texts.begin(), slide.texts.end());
    return slides;
}

inline constexpr std::string_view kPandocDeck =
    "# Primeiro título\n\n- um\n- dois com [ligação](https://example.org/a)\n\n::: notes\nFalar do primeiro\n:::\n\n"
    "# Tabela\n\n| Nome | Valor |\n|------|-------|\n| Ana | 10 |\n| Rui | 20 |\n\n"
    "# Imagem\n\n![Ponto](dot.png)\n";

// Writes both decks' sources into `dir` and converts them there to impress.pptx and pandoc.pptx,
// with oracle.py beside them.
inline Ran make_fixture_decks(const std::filesystem::path& dir) {
    write_text(dir / "impress.fodp", reader_deck());
    write_text(dir / "dot.b64", std::string(kReaderDotPng));
    write_text(dir / "oracle.py", std::string(kOracleScript));
    write_text(dir / "pandoc.md", std::string(kPandocDeck));
    return run("cd " + dir.string() +
               " && base64 -d dot.b64 > dot.png && timeout 120 pandoc pandoc.md -o pandoc.pptx && timeout 300 soffice "
               "-env:UserInstallation=file://" +
               (dir / "profile").string() + " --headless --convert-to pptx impress.fodp");
}

}  // namespace ondrel::slides::test

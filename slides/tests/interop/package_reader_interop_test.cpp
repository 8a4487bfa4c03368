// Whole decks written by independent producers read through read_pptx: a flat ODF presentation
// converted by LibreOffice Impress and a markdown deck converted by pandoc. The oracle is
// LibreOffice's own reading of each .pptx: its ODF export, parsed by a small Python script, gives
// per slide the paragraph texts, the pictures, the tables and the notes text, which the model must
// hold too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/tests/temp_dir.hpp"
#include "core/xml/escape.hpp"
#include "core/xml/reader.hpp"
#include "slides/reader/package_reader.hpp"
#include "slides/tests/interop/office_fixture.hpp"

namespace ondrel::slides {
namespace {

using test::run;
using test::write_text;

constexpr std::string_view kReaderOdfHead = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" xmlns:smil="urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
)";

// A 4x4 red PNG for the master's logo and a 1x1 PNG for the slide's picture.
constexpr std::string_view kReaderLogoPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAEElEQVR4nGP4z8AARwzEcQCukw/x0F8jngAAAABJRU5ErkJggg==";
constexpr std::string_view kReaderDotPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

std::string reader_deck() {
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
constexpr std::string_view kOracleScript = R"PY(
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

std::ostream& operator<<(std::ostream& out, const SlideFacts& facts) {
    out << "{texts:";
    for (const auto& t : facts.texts) out << " [" << t << "]";
    out << " notes:";
    for (const auto& t : facts.notes) out << " [" << t << "]";
    return out << " pictures: " << facts.pictures << " tables: " << facts.tables << "}";
}

std::vector<SlideFacts> oracle_facts(const std::filesystem::path& script, const std::filesystem::path& fodp) {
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

std::string paragraph_text(const Paragraph& paragraph) {
    std::string text;
    for (const auto& run : paragraph.runs) {
        if (!run.line_break) text += run.text;
    }
    return text;
}

void add_paragraphs(const std::vector<Paragraph>& paragraphs, std::vector<std::string>& out) {
    for (const auto& paragraph : paragraphs) {
        if (std::string text = paragraph_text(paragraph); text.find_first_not_of(' ') != std::string::npos) {
            out.push_back(std::move(text));
        }
    }
}

// The a:t texts of each a:p of raw shape XML.
void add_raw_paragraphs(std::string_view xml_text, std::vector<std::string>& out) {
    xml::Reader reader(xml_text);
    std::string current;
    bool in_t = false;
    for (auto event = reader.next(); event && event->kind != xml::EventKind::EndOfInput; event = reader.next()) {
        if (event->kind == xml::EventKind::StartTag && event->name == "a:t") in_t = true;
        if (event->kind == xml::EventKind::EndTag && event->name == "a:t") in_t = false;
        if (in_t && event->kind == xml::EventKind::Text) current += xml::unescape(event->body);
        if (event->kind == xml::EventKind::EndTag && event->name == "a:p") {
            if (current.find_first_not_of(' ') != std::string::npos) out.push_back(current);
            current.clear();
        }
    }
}

struct ModelCounts {
    std::vector<std::string> texts;
    std::size_t pictures = 0;
    std::size_t tables = 0;
    std::size_t groups = 0;
    std::size_t connectors = 0;
};

void count_shapes(const std::vector<Shape>& shapes, const std::set<std::string>& master_images, ModelCounts& out) {
    for (const Shape& shape : shapes) {
        if (const auto* text = std::get_if<Shape::Text>(&shape.value)) add_paragraphs(text->paragraphs, out.texts);
        if (const auto* raw = std::get_if<Shape::CustomGeometry>(&shape.value)) add_raw_paragraphs(raw->raw_xml, out.texts);
        if (const auto* image = std::get_if<Shape::Image>(&shape.value)) {
            if (!master_images.contains(image->image_id)) ++out.pictures;
        }
        if (const auto* table = std::get_if<Shape::Table>(&shape.value)) {
            ++out.tables;
            for (const auto& row : table->rows) {
                for (const auto& cell : row.cells) add_paragraphs(cell.text_blocks, out.texts);
            }
        }
        if (std::holds_alternative<Shape::Connector>(shape.value)) ++out.connectors;
        if (const auto* group = std::get_if<Shape::Group>(&shape.value)) {
            ++out.groups;
            count_shapes(group->children, master_images, out);
        }
    }
}

SlideFacts model_facts(const Slide& slide, const std::set<std::string>& master_images, ModelCounts* counts = nullptr) {
    ModelCounts model;
    count_shapes(slide.shapes, master_images, model);
    SlideFacts facts;
    facts.texts = model.texts;
    std::sort(facts.texts.begin(), facts.texts.end());
    facts.pictures = model.pictures;
    facts.tables = model.tables;
    if (slide.notes) add_paragraphs(slide.notes->text_blocks, facts.notes);
    if (counts != nullptr) *counts = std::move(model);
    return facts;
}

std::set<std::string> master_image_ids(const Presentation& presentation) {
    std::set<std::string> ids;
    if (!presentation.master) return ids;
    for (const Shape& shape : presentation.master->shapes) {
        if (const auto* image = std::get_if<Shape::Image>(&shape.value)) ids.insert(image->image_id);
    }
    return ids;
}

class PackageReaderInterop : public ::testing::Test {
protected:
    // Both producers' decks and LibreOffice's reading of them, made once for the suite.
    static void SetUpTestSuite() {
        dir_ = new testing::TempDir();
        const auto& dir = *dir_;
        write_text(dir / "impress.fodp", reader_deck());
        write_text(dir / "dot.b64", std::string(kReaderDotPng));
        write_text(dir / "oracle.py", std::string(kOracleScript));
        write_text(dir / "pandoc.md",
                   "# Primeiro título\n\n- um\n- dois com [ligação](https://example.org/a)\n\n::: notes\nFalar do primeiro\n:::\n\n"
                   "# Tabela\n\n| Nome | Valor |\n|------|-------|\n| Ana | 10 |\n| Rui | 20 |\n\n"
                   "# Imagem\n\n![Ponto](dot.png)\n");
        made_ = run("cd " + dir.path().string() +
                    " && base64 -d dot.b64 > dot.png && timeout 120 pandoc pandoc.md -o pandoc.pptx && timeout 300 soffice "
                    "-env:UserInstallation=file://" +
                    (dir / "profile").string() + " --headless --convert-to pptx impress.fodp");
        oracle_ = test::soffice_convert(dir.path(), "impress.pptx pandoc.pptx", "fodp");
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    // The deck read by read_pptx, and the oracle's facts for it.
    static void read_deck(const std::string& name, PptxRead& read, std::vector<SlideFacts>& oracle) {
        ASSERT_TRUE(std::filesystem::exists(*dir_ / (name + ".pptx"))) << made_.output;
        ASSERT_TRUE(std::filesystem::exists(*dir_ / "out" / (name + ".fodp"))) << oracle_.output;
        auto result = read_pptx(test::file_bytes(*dir_ / (name + ".pptx")));
        ASSERT_TRUE(result.has_value()) << result.error().message();
        read = std::move(*result);
        test::expect_presentation_round_trip(read.first);
        oracle = oracle_facts(*dir_ / "oracle.py", *dir_ / "out" / (name + ".fodp"));
    }

    // LibreOffice's import keeps only the placeholders of a notes page, so notes it wrote itself as
    // a plain text box are compared with the source instead (compare_notes false).
    static void expect_oracle(const Presentation& presentation, const std::vector<SlideFacts>& oracle,
                              bool compare_notes) {
        ASSERT_EQ(presentation.slides.size(), oracle.size());
        const auto master_images = master_image_ids(presentation);
        for (std::size_t i = 0; i < oracle.size(); ++i) {
            SlideFacts ours = model_facts(presentation.slides[i], master_images);
            if (!compare_notes) ours.notes = oracle[i].notes;
            EXPECT_EQ(ours, oracle[i]) << "slide " << i + 1;
        }
    }

    static testing::TempDir* dir_;
    static test::Ran made_;
    static test::Ran oracle_;
};

testing::TempDir* PackageReaderInterop::dir_ = nullptr;
test::Ran PackageReaderInterop::made_;
test::Ran PackageReaderInterop::oracle_;

TEST_F(PackageReaderInterop, ImpressDeckMatchesLibreOfficesReading) {
    PptxRead read;
    std::vector<SlideFacts> oracle;
    read_deck("impress", read, oracle);
    const Presentation& presentation = read.first;
    expect_oracle(presentation, oracle, false);
    ASSERT_EQ(presentation.slides.size(), 3u);
    std::vector<std::string> notes;
    if (presentation.slides[0].notes) add_paragraphs(presentation.slides[0].notes->text_blocks, notes);
    EXPECT_EQ(notes, (std::vector<std::string>{"Lembrar dos números"}));
    EXPECT_FALSE(presentation.slides[1].notes && !presentation.slides[1].notes->text_blocks.empty());

    // The master's logo and bar come first on every slide, and the logo's bytes are in the map.
    ASSERT_TRUE(presentation.master.has_value());
    const auto master_images = master_image_ids(presentation);
    ASSERT_EQ(master_images.size(), 1u);
    EXPECT_EQ(read.second.count(*master_images.begin()), 1u);
    for (const Slide& slide : presentation.slides) {
        ASSERT_FALSE(slide.shapes.empty());
        const auto* logo = std::get_if<Shape::Image>(&slide.shapes.front().value);
        ASSERT_NE(logo, nullptr);
        EXPECT_TRUE(master_images.contains(logo->image_id));
    }
    EXPECT_TRUE(presentation.slides[0].transition_xml.has_value());
    EXPECT_TRUE(presentation.slides[0].transition.has_value());
    EXPECT_FALSE(presentation.slides[0].hidden);
    EXPECT_TRUE(presentation.slides[2].hidden);
    ModelCounts counts;
    model_facts(presentation.slides[1], master_images, &counts);
    EXPECT_EQ(counts.groups, 1u);
    EXPECT_EQ(counts.connectors, 1u);
    // 28 x 15.75 cm, as LibreOffice rounds them.
    EXPECT_NEAR(static_cast<double>(presentation.slide_width_emu), 10080000.0, 1000.0);
    EXPECT_NEAR(static_cast<double>(presentation.slide_height_emu), 5670000.0, 1000.0);
    EXPECT_FALSE(presentation.available_layouts.empty());
    EXPECT_EQ(presentation.layouts.size(), presentation.available_layouts.size());
}

TEST_F(PackageReaderInterop, PandocDeckMatchesLibreOfficesReading) {
    PptxRead read;
    std::vector<SlideFacts> oracle;
    read_deck("pandoc", read, oracle);
    const Presentation& presentation = read.first;
    expect_oracle(presentation, oracle, true);
    ASSERT_EQ(presentation.slides.size(), 3u);
    ASSERT_TRUE(presentation.slides[0].notes.has_value());

    // The link resolved through the slide's relationships.
    bool link_found = false;
    for (const Shape& shape : presentation.slides[0].shapes) {
        const auto* text = std::get_if<Shape::Text>(&shape.value);
        if (text == nullptr) continue;
        for (const auto& paragraph : text->paragraphs) {
            for (const auto& run : paragraph.runs) {
                if (run.text != "ligação" || !run.hyperlink) continue;
                const auto* url = std::get_if<Hyperlink::Url>(&run.hyperlink->value);
                link_found = url != nullptr && url->href == "https://example.org/a";
            }
        }
    }
    EXPECT_TRUE(link_found);
    EXPECT_EQ(read.second.size(), 1u) << "the one picture of the deck";
}

}  // namespace
}  // namespace ondrel::slides

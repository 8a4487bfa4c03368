// Shapes read from decks of independent producers cross the command boundary unchanged: every
// shape list of every slide, layout and master, the slides' diagram previews and origin shapes,
// written to JSON and read back, equal what read_pptx made of the file. The decks: a flat ODF
// presentation converted by LibreOffice Impress (text, picture, table, chart, group, connector,
// custom shape, ellipse with a gradient) and markdown converted by pandoc (titles, lists, a
// picture, a table).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/tests/temp_dir.hpp"
#include "serde/serde.hpp"
#include "slides/model/model_serde.hpp"
#include "slides/reader/package_reader.hpp"
#include "slides/tests/interop/office_fixture.hpp"

namespace ondrel::slides {
namespace {

using test::run;
using test::write_text;

constexpr std::string_view kShapeDeckHead = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:smil="urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
)";

// A 1x1 PNG.
constexpr std::string_view kShapeDeckPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

std::string shape_deck() {
    std::string doc(kShapeDeckHead);
    doc += R"(<office:styles><draw:gradient draw:name="g1" draw:style="linear" draw:start-color="#ff0000" draw:end-color="#0000ff" draw:angle="0" draw:border="0%"/></office:styles>
<office:automatic-styles>
<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="gradient" draw:fill-gradient-name="g1"/></style:style>
<style:style style:name="gr2" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#70ad47" draw:stroke="solid" svg:stroke-color="#203864" svg:stroke-width="0.1cm"/></style:style>
<style:style style:name="dp1" style:family="drawing-page"><style:drawing-page-properties presentation:transition-type="automatic" smil:type="fade" smil:subtype="crossfade" presentation:duration="PT00H00M02S"/></style:style>
<style:style style:name="dp2" style:family="drawing-page"><style:drawing-page-properties presentation:visibility="hidden"/></style:style>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
</office:automatic-styles>
<office:body><office:presentation>
<draw:page draw:name="p1" draw:style-name="dp1">
<draw:frame presentation:class="title" svg:x="1cm" svg:y="1cm" svg:width="20cm" svg:height="2cm"><draw:text-box><text:p>Formas <text:span text:style-name="T1">todas</text:span></text:p></draw:text-box></draw:frame>
<draw:frame svg:x="1cm" svg:y="4cm" svg:width="4cm" svg:height="3cm"><draw:image><office:binary-data>)";
    doc += kShapeDeckPng;
    doc += R"(</office:binary-data></draw:image></draw:frame>
<draw:frame svg:x="6cm" svg:y="4cm" svg:width="8cm" svg:height="3cm"><table:table><table:table-column/><table:table-column/>
<table:table-row><table:table-cell table:number-columns-spanned="2"><text:p>Cabeçalho</text:p></table:table-cell><table:covered-table-cell/></table:table-row>
<table:table-row><table:table-cell><text:p>Gama</text:p></table:table-cell><table:table-cell><text:p>Delta</text:p></table:table-cell></table:table-row>
</table:table></draw:frame>
<draw:ellipse draw:style-name="gr1" svg:x="15cm" svg:y="8cm" svg:width="6cm" svg:height="4cm"/>
<draw:custom-shape draw:style-name="gr2" svg:x="15cm" svg:y="1cm" svg:width="4cm" svg:height="4cm"><text:p>Estrela</text:p><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="star5" draw:enhanced-path="M 10800 0 L 14000 8000 21600 8300 15700 13600 17800 21600 10800 17000 3800 21600 5900 13600 0 8300 7600 8000 Z N"/></draw:custom-shape>
<presentation:notes><draw:frame presentation:class="notes" svg:x="2cm" svg:y="14cm" svg:width="17cm" svg:height="10cm"><draw:text-box><text:p>Nota do orador</text:p></draw:text-box></draw:frame></presentation:notes>
</draw:page>
<draw:page draw:name="p2" draw:style-name="dp2">
<draw:g><draw:rect svg:x="1cm" svg:y="8cm" svg:width="3cm" svg:height="2cm"><text:p>Caixa A</text:p></draw:rect><draw:g><draw:rect svg:x="6cm" svg:y="8cm" svg:width="3cm" svg:height="2cm"><text:p>Caixa B</text:p></draw:rect><draw:ellipse svg:x="6cm" svg:y="11cm" svg:width="2cm" svg:height="2cm"/></draw:g></draw:g>
<draw:connector draw:type="standard" svg:x1="4cm" svg:y1="9cm" svg:x2="6cm" svg:y2="9cm"/>
<draw:line svg:x1="1cm" svg:y1="14cm" svg:x2="10cm" svg:y2="14cm"/>
<draw:frame svg:x="12cm" svg:y="2cm" svg:width="12cm" svg:height="8cm"><draw:object><office:document office:mimetype="application/vnd.oasis.opendocument.chart" office:version="1.3"><office:body><office:chart>
<chart:chart chart:class="chart:bar" svg:width="12cm" svg:height="8cm"><chart:title><text:p>Receita</text:p></chart:title>
<chart:plot-area table:cell-range-address="local-table.$A$1:.$B$3">
<chart:axis chart:dimension="x" chart:name="primary-x"><chart:categories table:cell-range-address="local-table.$A$2:.$A$3"/></chart:axis>
<chart:axis chart:dimension="y" chart:name="primary-y"/>
<chart:series chart:values-cell-range-address="local-table.$B$2:.$B$3" chart:label-cell-address="local-table.$B$1"/>
</chart:plot-area>
<table:table table:name="local-table">
<table:table-header-columns><table:table-column/></table:table-header-columns><table:table-columns><table:table-column/></table:table-columns>
<table:table-header-rows><table:table-row><table:table-cell><text:p/></table:table-cell><table:table-cell office:value-type="string"><text:p>Vendas</text:p></table:table-cell></table:table-row></table:table-header-rows>
<table:table-rows>
<table:table-row><table:table-cell office:value-type="string"><text:p>T1</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="3.5"><text:p>3.5</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>T2</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="-2"><text:p>-2</text:p></table:table-cell></table:table-row>
</table:table-rows></table:table>
</chart:chart></office:chart></office:body></office:document></draw:object></draw:frame>
</draw:page>
</office:presentation></office:body></office:document>
)";
    return doc;
}

// The kinds of shape a list holds, groups walked.
void collect_kinds(const std::vector<Shape>& shapes, std::set<std::size_t>& kinds) {
    for (const Shape& shape : shapes) {
        kinds.insert(shape.value.index());
        if (const auto* group = std::get_if<Shape::Group>(&shape.value)) collect_kinds(group->children, kinds);
    }
}

// A value written to JSON and read back as a command argument (the parsed tree) must equal it.
template <class T>
void expect_round_trip(const T& value, const std::string& where) {
    const std::string text = serde::to_json(value);
    const auto json = serde::parse_json(text);
    ASSERT_TRUE(json.has_value()) << where;
    const auto back = serde::from_json<T>(*json);
    ASSERT_TRUE(back.has_value()) << where << ": " << back.error().message();
    EXPECT_TRUE(*back == value) << where << ": " << text;
    EXPECT_EQ(serde::to_json(*back), text) << where;
}

// Every shape list of the presentation, and the slides' previews and origin shapes; returns the
// kinds of shape met.
std::set<std::size_t> expect_deck_round_trips(const Presentation& presentation) {
    std::set<std::size_t> kinds;
    for (std::size_t i = 0; i < presentation.slides.size(); ++i) {
        const Slide& slide = presentation.slides[i];
        const std::string where = "slide " + std::to_string(i + 1);
        expect_round_trip(slide.shapes, where);
        expect_round_trip(slide.diagram_previews, where + " diagram previews");
        expect_round_trip(slide.origin_shapes, where + " origin shapes");
        EXPECT_FALSE(slide.origin_shapes.empty()) << where;
        collect_kinds(slide.shapes, kinds);
    }
    for (const SlideLayout& layout : presentation.layouts) expect_round_trip(layout.shapes, "layout " + layout.id);
    if (presentation.master) expect_round_trip(presentation.master->shapes, "master");
    test::expect_presentation_round_trip(presentation);
    return kinds;
}

class ShapeJsonInterop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testing::TempDir();
        const auto& dir = *dir_;
        write_text(dir / "formas.fodp", shape_deck());
        write_text(dir / "ponto.b64", std::string(kShapeDeckPng));
        write_text(dir / "formas.md",
                   "# Primeiro título\n\n- um\n    - um e meio\n- dois\n\n1. primeiro\n2. segundo\n\n"
                   "# Tabela\n\n| Nome | Valor |\n|------|------:|\n| Ana | 10 |\n| Rui | 20 |\n\n"
                   "# Imagem\n\n![Ponto](ponto.png)\n");
        made_ = run("cd " + dir.path().string() +
                    " && base64 -d ponto.b64 > ponto.png && timeout 120 pandoc formas.md -o pandoc.pptx && timeout 300 "
                    "soffice -env:UserInstallation=file://" +
                    (dir / "profile").string() + " --headless --convert-to pptx formas.fodp");
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    static void read_deck(const std::string& name, Presentation& out) {
        const auto path = *dir_ / (name + ".pptx");
        ASSERT_TRUE(std::filesystem::exists(path)) << made_.output;
        auto read = read_pptx(test::file_bytes(path));
        ASSERT_TRUE(read.has_value()) << read.error().message();
        out = std::move(read->first);
    }

    static testing::TempDir* dir_;
    static test::Ran made_;
};

testing::TempDir* ShapeJsonInterop::dir_ = nullptr;
test::Ran ShapeJsonInterop::made_;

constexpr std::size_t kText = 0;
constexpr std::size_t kImage = 1;
constexpr std::size_t kTable = 2;
constexpr std::size_t kChart = 3;
constexpr std::size_t kGroup = 5;
constexpr std::size_t kConnector = 6;
constexpr std::size_t kCustomGeometry = 7;

TEST_F(ShapeJsonInterop, ImpressDeckRoundTrips) {
    Presentation presentation;
    read_deck("formas", presentation);
    ASSERT_EQ(presentation.slides.size(), 2u);
    const auto kinds = expect_deck_round_trips(presentation);
    for (std::size_t kind : {kText, kImage, kTable, kChart, kGroup, kConnector, kCustomGeometry}) {
        EXPECT_TRUE(kinds.contains(kind)) << "no shape of kind " << kind << " in the deck";
    }

    // The notes page, the fade and the hidden second slide took part in the trip.
    ASSERT_TRUE(presentation.slides[0].notes.has_value());
    EXPECT_NE(serde::to_json(*presentation.slides[0].notes).find("Nota do orador"), std::string::npos);
    ASSERT_TRUE(presentation.slides[0].transition.has_value());
    EXPECT_TRUE(std::holds_alternative<TransitionKind::Fade>(presentation.slides[0].transition->kind.value));
    EXPECT_TRUE(presentation.slides[1].hidden);

    // The chart's part and its data series took part in the trip.
    for (const Shape& shape : presentation.slides[1].shapes) {
        if (const auto* chart = std::get_if<Shape::Chart>(&shape.value)) {
            EXPECT_FALSE(chart->chart_xml_raw.empty());
            ASSERT_EQ(chart->series.size(), 1u) << chart->chart_xml_raw;
            EXPECT_EQ(chart->series[0].values, (std::vector<double>{3.5, -2.0}));
        }
    }
}

TEST_F(ShapeJsonInterop, PandocDeckRoundTrips) {
    Presentation presentation;
    read_deck("pandoc", presentation);
    ASSERT_GE(presentation.slides.size(), 3u);
    const auto kinds = expect_deck_round_trips(presentation);
    for (std::size_t kind : {kText, kImage, kTable}) {
        EXPECT_TRUE(kinds.contains(kind)) << "no shape of kind " << kind << " in the deck";
    }
}

}  // namespace
}  // namespace ondrel::slides

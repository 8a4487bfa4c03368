// A deck built in the test, with no opened file behind it, written by write_pptx and checked by
// programs that share no code with the writer: the package lint (python3 with lxml), LibreOffice's
// PDF read back by pdftotext page by page, LibreOffice's ODF export read by the oracle script, and
// our own reader, which must give back the deck that was written.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/tests/temp_dir.hpp"
#include "core/zip/writer.hpp"
#include "slides/reader/package_reader.hpp"
#include "slides/tests/interop/fixture_decks.hpp"
#include "slides/tests/writer/deck_builder.hpp"

namespace ondrel::slides {
namespace {

using test::box;

// A bar chart with one series and its values cached, as office programs write one.
constexpr std::string_view kBarChartXml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<c:chart><c:autoTitleDeleted val="1"/><c:plotArea><c:layout/><c:barChart><c:barDir val="col"/><c:grouping val="clustered"/><c:varyColors val="0"/>)"
    R"(<c:ser><c:idx val="0"/><c:order val="0"/><c:tx><c:v>Vendas</c:v></c:tx>)"
    R"(<c:cat><c:strLit><c:ptCount val="2"/><c:pt idx="0"><c:v>Norte</c:v></c:pt><c:pt idx="1"><c:v>Sul</c:v></c:pt></c:strLit></c:cat>)"
    R"(<c:val><c:numLit><c:formatCode>General</c:formatCode><c:ptCount val="2"/><c:pt idx="0"><c:v>4</c:v></c:pt><c:pt idx="1"><c:v>7</c:v></c:pt></c:numLit></c:val></c:ser>)"
    R"(<c:axId val="1"/><c:axId val="2"/></c:barChart>)"
    R"(<c:catAx><c:axId val="1"/><c:scaling><c:orientation val="minMax"/></c:scaling><c:delete val="0"/><c:axPos val="b"/><c:crossAx val="2"/></c:catAx>)"
    R"(<c:valAx><c:axId val="2"/><c:scaling><c:orientation val="minMax"/></c:scaling><c:delete val="0"/><c:axPos val="l"/><c:crossAx val="1"/></c:valAx>)"
    R"(</c:plotArea><c:plotVisOnly val="1"/></c:chart></c:chartSpace>)";

Shape table_of(std::vector<std::vector<std::string>> cells, Position position) {
    Shape::Table table;
    table.position = position;
    for (std::size_t c = 0; c < cells[0].size(); ++c) table.columns.push_back({position.width_emu / 2});
    for (auto& row : cells) {
        TableRow written;
        written.height_emu = position.height_emu / 2;
        for (auto& text : row) {
            TableCell cell;
            cell.text_blocks.push_back(test::paragraph(std::move(text)));
            written.cells.push_back(std::move(cell));
        }
        table.rows.push_back(std::move(written));
    }
    return Shape{table};
}

Presentation interop_deck() {
    Presentation deck;
    Slide first;
    first.shapes.push_back(test::text_box({"Relatório de vendas"}, box(500000, 300000, 8000000, 900000)));
    Shape bullets = test::text_box({"Receita cresceu", "Custos caíram", "Ver o gráfico"}, box(500000, 1400000, 6000000, 2500000));
    auto& paragraphs = std::get<Shape::Text>(bullets.value).paragraphs;
    for (Paragraph& p : paragraphs) p.bullet_style = BulletStyle{BulletStyle::Char{"•"}};
    paragraphs[2].runs[0].hyperlink = Hyperlink{Hyperlink::Slide{3, std::nullopt}};
    first.shapes.push_back(std::move(bullets));
    first.shapes.push_back(test::picture("azul", box(8000000, 1400000, 1500000, 1500000)));
    deck.slides.push_back(std::move(first));

    Slide second;
    second.shapes.push_back(test::text_box({"Imagens e tabela"}, box(500000, 300000, 8000000, 900000)));
    second.shapes.push_back(test::picture("azul", box(500000, 1400000, 1500000, 1500000)));
    second.shapes.push_back(test::picture("vermelho", box(2500000, 1400000, 1500000, 1500000)));
    second.shapes.push_back(test::video("vermelho", "filme", "filme.mp4", box(4500000, 1400000, 1500000, 1500000)));
    second.shapes.push_back(table_of({{"Alfa", "Beta"}, {"Gama", "Delta"}}, box(500000, 3500000, 6000000, 1000000)));
    deck.slides.push_back(std::move(second));

    Slide third;
    third.shapes.push_back(test::text_box({"Gráfico e grupo"}, box(500000, 300000, 8000000, 900000)));
    third.shapes.push_back(test::chart(std::string(kBarChartXml), box(500000, 1400000, 5000000, 3000000)));
    Shape::Group group;
    group.position = box(6000000, 1400000, 5000000, 1000000);
    Shape left = test::text_box({"Caixa A"}, box(6000000, 1400000, 2000000, 1000000));
    Shape right = test::text_box({"Caixa B"}, box(9000000, 1400000, 2000000, 1000000));
    std::get<Shape::Text>(left.value).source_id = 10;
    std::get<Shape::Text>(right.value).source_id = 11;
    group.children = {left, right};
    third.shapes.push_back(Shape{group});
    Shape::Connector connector;
    connector.position = box(8000000, 1900000, 1000000, 0);
    connector.prst = "straightConnector1";
    connector.start_connection = ConnectionEnd{10, 3};
    connector.end_connection = ConnectionEnd{11, 1};
    third.shapes.push_back(Shape{connector});
    third.notes = NotesSlide{{test::paragraph("Falar do gráfico")}, std::nullopt, std::nullopt};
    third.comments.push_back(test::modern_comment("{5D4C3B2A-0000-4000-8000-000000000001}",
                                                  "{5D4C3B2A-0000-4000-8000-0000000000AA}", "Ana Lima",
                                                  "Conferir os números"));
    deck.slides.push_back(std::move(third));
    return deck;
}

const std::map<std::string, std::string>& interop_bytes() {
    static const std::map<std::string, std::string> bytes = {
        {"azul", test::kDeckPng}, {"vermelho", test::kDeckPng2}, {"filme", std::string(64, 'v')}};
    return bytes;
}

class PptxPackageInterop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testing::TempDir();
        bytes_ = new std::string(test::write_deck(interop_deck(), interop_bytes()));
        test::write_text(*dir_ / "deck.pptx", *bytes_);
        test::write_text(*dir_ / "oracle.py", std::string(test::kOracleScript));
        pdf_ = new test::Ran(test::soffice_convert(dir_->path(), "deck.pptx", "pdf"));
        // The flat export cannot hold the embedded video, so the zipped one is read.
        odp_ = new test::Ran(test::soffice_convert(dir_->path(), "deck.pptx", "odp"));
        if (odp_->status == 0) *odp_ = test::run("cd " + dir_->path().string() + " && unzip -o -q out/deck.odp content.xml -d out");
    }
    static void TearDownTestSuite() {
        delete odp_;
        delete pdf_;
        delete bytes_;
        delete dir_;
    }

    static testing::TempDir* dir_;
    static std::string* bytes_;
    static test::Ran* pdf_;
    static test::Ran* odp_;
};

testing::TempDir* PptxPackageInterop::dir_ = nullptr;
std::string* PptxPackageInterop::bytes_ = nullptr;
test::Ran* PptxPackageInterop::pdf_ = nullptr;
test::Ran* PptxPackageInterop::odp_ = nullptr;

TEST_F(PptxPackageInterop, PackagePassesTheLint) {
    const auto linted = test::run("/usr/bin/python3 " ONDREL_SOURCE_DIR "/slides/tests/pptx_lint.py " + (*dir_ / "deck.pptx").string());
    EXPECT_EQ(linted.status, 0) << linted.output;
    EXPECT_EQ(linted.output, "");
}

TEST_F(PptxPackageInterop, LintFindsTheFaultsItLooksFor) {
    // The lint must fail a package with each fault, or its pass above says nothing.
    struct Case {
        std::string name, bytes, complaint;
    };
    const std::string rels = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    const Case cases[] = {
        {"ppt/extra.xml", "<x/>", "orphan part: ppt/extra.xml"},
        {"ppt/broken.xml", "<x>", "not well-formed: ppt/broken.xml"},
        {"ppt/data.weird", "x", "no content type: ppt/data.weird"},
        {"ppt/slides/_rels/slide1.xml.rels",
         rels + R"(<Relationship Id="rId1" Type="t" Target="../slideLayouts/none.xml"/></Relationships>)",
         "missing target ../slideLayouts/none.xml"},
    };
    const auto original = test::unpack(*bytes_);
    for (const Case& c : cases) {
        zip::Writer writer(time::system_clock());
        for (const std::string& name : original.names) {
            if (name != c.name) {
                ASSERT_TRUE(writer.add(name, original.part(name)).has_value());
            }
        }
        ASSERT_TRUE(writer.add(c.name, c.bytes).has_value());
        const auto broken = writer.finish();
        ASSERT_TRUE(broken.has_value());
        test::write_text(*dir_ / "broken.pptx", *broken);
        const auto linted = test::run("/usr/bin/python3 " ONDREL_SOURCE_DIR "/slides/tests/pptx_lint.py " + (*dir_ / "broken.pptx").string());
        EXPECT_EQ(linted.status, 1 << 8) << c.name;
        EXPECT_NE(linted.output.find(c.complaint), std::string::npos) << linted.output;
    }
}

TEST_F(PptxPackageInterop, LibreOfficePdfShowsEachSlidesTexts) {
    ASSERT_EQ(pdf_->status, 0) << pdf_->output;
    const std::vector<std::vector<std::string>> expected = {
        {"Relatório de vendas", "Receita cresceu", "Custos caíram", "Ver o gráfico"},
        {"Imagens e tabela", "Alfa", "Beta", "Gama", "Delta"},
        {"Gráfico e grupo", "Caixa A", "Caixa B", "Norte", "Sul"},
    };
    for (std::size_t page = 1; page <= expected.size(); ++page) {
        const auto text = test::run("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                                    (*dir_ / "out" / "deck.pdf").string() + " -");
        ASSERT_EQ(text.status, 0) << text.output;
        for (const std::string& line : expected[page - 1]) {
            EXPECT_NE(text.output.find(line), std::string::npos) << "page " << page << " lacks " << line << ":\n" << text.output;
        }
    }
    const auto pages = test::run("pdfinfo " + (*dir_ / "out" / "deck.pdf").string() + " | grep Pages");
    EXPECT_NE(pages.output.find(" 3"), std::string::npos) << pages.output;
}

TEST_F(PptxPackageInterop, LibreOfficeReadsFramesPicturesTablesAndNotes) {
    ASSERT_EQ(odp_->status, 0) << odp_->output;
    const auto facts = test::oracle_facts(*dir_ / "oracle.py", *dir_ / "out" / "content.xml");
    ASSERT_EQ(facts.size(), 3u);
    EXPECT_EQ(facts[0].texts, (std::vector<std::string>{"Custos caíram", "Receita cresceu", "Relatório de vendas", "Ver o gráfico"}));
    EXPECT_EQ(facts[0].pictures, 1u);
    EXPECT_EQ(facts[1].texts, (std::vector<std::string>{"Alfa", "Beta", "Delta", "Gama", "Imagens e tabela"}));
    EXPECT_EQ(facts[1].pictures, 3u);  // two pictures and the video with its poster
    EXPECT_EQ(facts[1].tables, 1u);
    EXPECT_EQ(facts[2].texts, (std::vector<std::string>{"Caixa A", "Caixa B", "Gráfico e grupo"}));
    EXPECT_EQ(facts[2].notes, (std::vector<std::string>{"Falar do gráfico"}));
    EXPECT_TRUE(facts[0].notes.empty());
}

// What the reader gives back of a shape that the writer was given: its kind, box and texts.
std::string shape_summary(const Shape& shape) {
    return std::visit(
        [](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            std::string out = fmt::format("{} {} {} {} {}", typeid(T).name(), s.position.x_emu, s.position.y_emu,
                                          s.position.width_emu, s.position.height_emu);
            if constexpr (std::is_same_v<T, Shape::Text>) {
                for (const Paragraph& p : s.paragraphs) {
                    for (const Run& r : p.runs) out += " [" + r.text + "]";
                    if (p.bullet_style) out += " (bullet)";
                }
            } else if constexpr (std::is_same_v<T, Shape::Group>) {
                for (const Shape& child : s.children) out += " {" + shape_summary(child) + "}";
            } else if constexpr (std::is_same_v<T, Shape::Table>) {
                for (const TableRow& row : s.rows) {
                    for (const TableCell& cell : row.cells) out += " [" + cell.text_blocks.at(0).runs.at(0).text + "]";
                }
            } else if constexpr (std::is_same_v<T, Shape::Image>) {
                out += " " + std::string(s.media_kind ? "video" : "picture");
            } else if constexpr (std::is_same_v<T, Shape::Chart>) {
                out += s.chart_xml_raw == kBarChartXml ? " same chart" : " other chart";
            } else if constexpr (std::is_same_v<T, Shape::Connector>) {
                out += s.start_connection && s.end_connection ? " glued" : " loose";
            }
            return out;
        },
        shape.value);
}

TEST_F(PptxPackageInterop, ReaderGivesBackTheDeck) {
    auto read = read_pptx(*bytes_);
    ASSERT_TRUE(read.has_value()) << read.error().message();
    const Presentation& back = read->first;
    const Presentation written = interop_deck();
    ASSERT_EQ(back.slides.size(), written.slides.size());
    for (std::size_t i = 0; i < written.slides.size(); ++i) {
        std::vector<std::string> expected, got;
        for (const Shape& shape : written.slides[i].shapes) expected.push_back(shape_summary(shape));
        for (const Shape& shape : back.slides[i].shapes) got.push_back(shape_summary(shape));
        EXPECT_EQ(got, expected) << "slide " << i + 1;
        EXPECT_EQ(back.slides[i].notes.has_value(), written.slides[i].notes.has_value());
    }
    EXPECT_EQ(back.slides[2].notes->text_blocks.at(0).runs.at(0).text, "Falar do gráfico");
    const auto& link = std::get<Shape::Text>(back.slides[0].shapes[1].value).paragraphs[2].runs[0].hyperlink;
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(std::get<Hyperlink::Slide>(link->value).slide_index, 3u);
    // The pictures read back are the bytes written, one part for the picture used twice.
    std::set<std::string> pictures;
    for (const auto& [id, bytes] : read->second) pictures.insert(bytes);
    EXPECT_TRUE(pictures.contains(test::kDeckPng));
    EXPECT_TRUE(pictures.contains(test::kDeckPng2));
}

}  // namespace
}  // namespace ondrel::slides

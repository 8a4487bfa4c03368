// Whole slides through the slide part writer: every slide of the decks that LibreOffice Impress and
// pandoc write, and of the Impress deck with a first slide built here (OLE objects, a SmartArt
// frame, groups and a glued connector), is read with read_pptx, written with write_slide_part into
// a copy of its package (the part and its relationships replaced), checked by xmllint, read back
// and compared with the model it came from; LibreOffice then reads each rewritten deck as it read
// the original.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "core/fidelity.hpp"
#include "core/tests/temp_dir.hpp"
#include "core/time/clock.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/writer.hpp"
#include "serde/serde.hpp"
#include "slides/model/model_serde.hpp"
#include "slides/reader/package_reader.hpp"
#include "slides/reader/relationships.hpp"
#include "slides/reader/sp_tree.hpp"
#include "slides/tests/interop/fixture_decks.hpp"
#include "slides/tests/interop/office_fixture.hpp"
#include "slides/tests/interop/writer_fixture.hpp"
#include "slides/writer/slide_part.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view rel_base = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// One slide as written: its own shapes (without the copies of its layout's and master's
// decorations that the reader puts in front), the part and the relationship lists.
struct RewrittenSlide {
    std::size_t inherited = 0;
    Slide own;
    std::vector<ImageRel> images;
    std::vector<ChartRel> charts;
    std::vector<MediaRel> media;
    SlidePartOutput output;
};

struct RewrittenDeck {
    std::string bytes;
    std::vector<RewrittenSlide> slides;
    std::vector<std::string> warnings;
};

// The package's relationship entries for what the model refers to, in the writer's shape order.
void collect_rel_lists(const std::vector<Shape>& shapes, RewrittenSlide& slide, std::uint64_t& next) {
    for (const Shape& shape : shapes) {
        if (const auto* group = std::get_if<Shape::Group>(&shape.value)) {
            collect_rel_lists(group->children, slide, next);
        } else if (const auto* image = std::get_if<Shape::Image>(&shape.value); image && !image->image_id.empty()) {
            const std::string path = image->source_path_in_zip;
            slide.images.push_back({.rid = "rId" + std::to_string(next++),
                                    .target = "../" + path.substr(path.starts_with("ppt/") ? 4 : 0),
                                    .svg_rid = std::nullopt,
                                    .svg_target = std::nullopt,
                                    .lookup_key = std::nullopt,
                                    .image_id = {}});
        } else if (const auto* chart = std::get_if<Shape::Chart>(&shape.value)) {
            slide.charts.push_back({.rid = "rId" + std::to_string(next++), .target = "../" + chart->chart_xml_path.substr(4)});
        }
    }
}

std::string relationship_element(std::string_view id, std::string_view type, std::string_view target, bool external) {
    return R"(<Relationship Id=")" + std::string(id) + R"(" Type=")" + std::string(type) + R"(" Target=")" +
           xml_escape(target) + (external ? R"(" TargetMode="External"/>)" : R"("/>)");
}

std::uint64_t first_free_number(std::string_view rels) {
    std::uint64_t largest = 0;
    const std::regex id(R"re(Id="rId([0-9]+)")re");
    for (std::cregex_iterator it(rels.begin(), rels.end(), id), end; it != end; ++it) {
        largest = std::max<std::uint64_t>(largest, std::stoull((*it)[1].str()));
    }
    return largest + 1;
}

// The package with every slide part written again from the model read out of it.
RewrittenDeck rewrite_deck(const std::string& package) {
    RewrittenDeck deck;
    auto read = read_pptx(package);
    EXPECT_TRUE(read.has_value()) << (read ? "" : read.error().message());
    if (!read) return deck;
    auto archive = zip::Archive::open(std::make_shared<const std::string>(package));
    EXPECT_TRUE(archive.has_value());
    if (!archive) return deck;

    FidelityScope scope;
    std::map<std::string, std::string> replaced;
    const auto& slides = read->first.slides;
    for (std::size_t i = 0; i < slides.size(); ++i) {
        const std::string part = "ppt/slides/slide" + std::to_string(i + 1) + ".xml";
        const std::string original = test::entry_text(*archive, part);
        const auto own_shapes = parse_sp_tree_shapes(original, {});
        EXPECT_TRUE(own_shapes.has_value()) << part;
        RewrittenSlide slide;
        slide.own = slides[i];
        slide.inherited = slide.own.shapes.size() - own_shapes->size();
        slide.own.shapes.erase(slide.own.shapes.begin(), slide.own.shapes.begin() + static_cast<std::ptrdiff_t>(slide.inherited));

        const std::string rels_name = rels_part_path(part);
        std::string rels = test::entry_text(*archive, rels_name);
        std::uint64_t next = first_free_number(rels);
        collect_rel_lists(slide.own.shapes, slide, next);
        slide.output = write_slide_part(slide.own, SlideRelLists{slide.images, slide.charts, slide.media}, next, slides.size());
        EXPECT_EQ(test::xmllint_complaint(slide.output.xml), "") << part;

        std::string added;
        for (const ImageRel& image : slide.images) added += relationship_element(image.rid, std::string(rel_base) + "image", image.target, false);
        for (const ChartRel& chart : slide.charts) added += relationship_element(chart.rid, std::string(rel_base) + "chart", chart.target, false);
        for (const auto& rel : slide.output.block_rels) added += relationship_element(rel.id, rel.rel_type, rel.target, rel.external);
        for (const auto& rel : slide.output.hyperlink_rels) {
            added += relationship_element(rel.id, std::string(rel_base) + (rel.external ? "hyperlink" : "slide"), rel.target,
                                          rel.external);
        }
        rels.insert(rels.rfind("</Relationships>"), added);
        replaced[part] = slide.output.xml;
        replaced[rels_name] = std::move(rels);
        deck.slides.push_back(std::move(slide));
    }
    for (const auto& warning : scope.take_fidelity_report()) deck.warnings.push_back(warning.kind);

    zip::Writer writer(time::system_clock());
    for (std::size_t i = 0; i < archive->entries().size(); ++i) {
        const std::string name = archive->entries()[i].name;
        const auto found = replaced.find(name);
        const auto added = found == replaced.end() ? writer.add_raw(*archive, i, name) : writer.add(name, found->second);
        EXPECT_TRUE(added.has_value()) << name;
    }
    auto bytes = writer.finish();
    EXPECT_TRUE(bytes.has_value());
    if (bytes) deck.bytes = std::move(*bytes);
    return deck;
}

// The writer gives every run a language and every table cell its properties; the reader then
// reads them.
void with_written_defaults(std::vector<Shape>& shapes) {
    const auto fill = [](std::vector<Paragraph>& paragraphs) {
        for (Paragraph& paragraph : paragraphs) {
            for (slides::Run& run : paragraph.runs) run.lang = run.lang.value_or("pt-BR");
        }
    };
    for (Shape& shape : shapes) {
        if (auto* text = std::get_if<Shape::Text>(&shape.value)) fill(text->paragraphs);
        if (auto* group = std::get_if<Shape::Group>(&shape.value)) with_written_defaults(group->children);
        if (auto* table = std::get_if<Shape::Table>(&shape.value)) {
            for (TableRow& row : table->rows) {
                for (TableCell& cell : row.cells) {
                    fill(cell.text_blocks);
                    if (!cell.tc_pr_xml || cell.tc_pr_xml->empty()) cell.tc_pr_xml = "<a:tcPr/>";
                }
            }
        }
    }
}

std::optional<std::uint32_t> shape_source_id(const Shape& shape) {
    return std::visit([](const auto& value) { return value.source_id; }, shape.value);
}

// The rewritten package read back: the same own shapes, ids included, on every slide.
Presentation expect_same_slides(const RewrittenDeck& deck) {
    auto back = read_pptx(deck.bytes);
    EXPECT_TRUE(back.has_value()) << (back ? "" : back.error().message());
    if (!back) return {};
    EXPECT_EQ(back->first.slides.size(), deck.slides.size());
    for (std::size_t i = 0; i < std::min(back->first.slides.size(), deck.slides.size()); ++i) {
        const RewrittenSlide& written = deck.slides[i];
        std::vector<Shape> got = back->first.slides[i].shapes;
        EXPECT_GE(got.size(), written.inherited);
        if (got.size() < written.inherited) continue;
        got.erase(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(written.inherited));
        std::vector<Shape> expected = written.own.shapes;
        with_written_defaults(expected);
        EXPECT_EQ(got.size(), expected.size()) << "slide " << i + 1;
        // A source id no shape may keep (0, or the tree's own 1 that some producers repeat) comes
        // back as a fresh id that no other shape of the slide has.
        std::set<std::uint32_t> ids;
        for (const Shape& shape : got) ids.insert(shape_source_id(shape).value_or(0));
        EXPECT_EQ(ids.size(), got.size()) << "slide " << i + 1;
        for (std::size_t s = 0; s < std::min(got.size(), expected.size()); ++s) {
            if (shape_source_id(expected[s]).value_or(0) > 1) continue;
            EXPECT_GT(shape_source_id(got[s]).value_or(0), 1u) << "slide " << i + 1 << " shape " << s;
            std::visit([&](auto& value) { value.source_id = shape_source_id(got[s]); }, expected[s].value);
        }
        for (std::size_t s = 0; s < std::min(got.size(), expected.size()); ++s) {
            EXPECT_TRUE(got[s] == expected[s]) << "slide " << i + 1 << " shape " << s << "\n"
                                               << serde::to_json(got[s]) << "\n"
                                               << serde::to_json(expected[s]);
        }
        const Slide& reread = back->first.slides[i];
        EXPECT_EQ(reread.timing_xml, written.own.timing_xml) << "slide " << i + 1;
        EXPECT_EQ(reread.transition, written.own.transition) << "slide " << i + 1;
        EXPECT_EQ(reread.hidden, written.own.hidden) << "slide " << i + 1;
        EXPECT_EQ(reread.background, written.own.background) << "slide " << i + 1;
    }
    return std::move(back->first);
}

class SlidePartRoundTrip : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testing::TempDir();
        made_ = test::make_fixture_decks(dir_->path());
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    // The producer's deck rewritten, read back, and read by LibreOffice as the original was.
    static void check_deck(const std::string& name) {
        const auto original = *dir_ / (name + ".pptx");
        ASSERT_TRUE(std::filesystem::exists(original)) << made_.output;
        const std::string bytes = test::file_bytes(original);
        const RewrittenDeck deck = rewrite_deck(bytes);
        ASSERT_FALSE(deck.bytes.empty());
        EXPECT_TRUE(deck.warnings.empty()) << deck.warnings.front();
        expect_same_slides(deck);
        expect_libreoffice_reads_the_same(bytes, deck);
    }

    // LibreOffice's reading of the rewritten deck, which must equal its reading of the original.
    static std::vector<test::SlideFacts> expect_libreoffice_reads_the_same(const std::string& original,
                                                                           const RewrittenDeck& deck) {
        const testing::TempDir work;
        test::write_text(work / "original.pptx", original);
        test::write_text(work / "rewritten.pptx", deck.bytes);
        const auto converted = test::soffice_convert(work.path(), "original.pptx rewritten.pptx", "fodp");
        EXPECT_TRUE(std::filesystem::exists(work / "out" / "rewritten.fodp")) << converted.output;
        const auto before = test::oracle_facts(*dir_ / "oracle.py", work / "out" / "original.fodp");
        const auto after = test::oracle_facts(*dir_ / "oracle.py", work / "out" / "rewritten.fodp");
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(after, before);
        return after;
    }

    static testing::TempDir* dir_;
    static test::Ran made_;
};

testing::TempDir* SlidePartRoundTrip::dir_ = nullptr;
test::Ran SlidePartRoundTrip::made_;

TEST_F(SlidePartRoundTrip, ImpressDeck) { check_deck("impress"); }

TEST_F(SlidePartRoundTrip, PandocDeck) { check_deck("pandoc"); }

// A slide with what the model keeps only as raw XML: an OLE object at the top level and one
// inside a group, a SmartArt frame, a connector inside a scaled group glued to a shape whose id
// the file gave twice (the second time to the OLE object, whose id the writer keeps), and a
// timing that animates that shape.
constexpr std::string_view kBlockSlide =
    R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">)"
    R"(<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>)"
    R"(@TEXT2@@TEXT4@)"
    R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="4" name="Planilha"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>)"
    R"(<p:xfrm><a:off x="100" y="100"/><a:ext cx="1000" cy="1000"/></p:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/presentationml/2006/ole">)"
    R"(<p:oleObj name="Planilha" r:id="rId3" imgW="10" imgH="10" progId="Excel.Sheet.12"><p:embed/></p:oleObj></a:graphicData></a:graphic></p:graphicFrame>)"
    R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="5" name="Diagrama"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>)"
    R"(<p:xfrm><a:off x="2000" y="100"/><a:ext cx="1000" cy="1000"/></p:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/diagram">)"
    R"(<dgm:relIds xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" r:dm="rId5" r:lo="rId6" r:qs="rId7" r:cs="rId8"/></a:graphicData></a:graphic></p:graphicFrame>)"
    R"(<p:grpSp><p:nvGrpSpPr><p:cNvPr id="6" name="Escalado"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off x="0" y="3000"/><a:ext cx="2000" cy="2000"/>)"
    R"(<a:chOff x="0" y="0"/><a:chExt cx="1000" cy="1000"/></a:xfrm></p:grpSpPr>@TEXT7@)"
    R"(<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="10" name="Seta"/><p:cNvCxnSpPr><a:stCxn id="4" idx="1"/><a:endCxn id="7" idx="3"/></p:cNvCxnSpPr><p:nvPr/></p:nvCxnSpPr>)"
    R"(<p:spPr><a:xfrm><a:off x="100" y="100"/><a:ext cx="400" cy="0"/></a:xfrm><a:prstGeom prst="straightConnector1"><a:avLst/></a:prstGeom></p:spPr></p:cxnSp></p:grpSp>)"
    R"(<p:grpSp><p:nvGrpSpPr><p:cNvPr id="11" name="Com objeto"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off x="5000" y="3000"/><a:ext cx="3000" cy="1000"/>)"
    R"(<a:chOff x="5000" y="3000"/><a:chExt cx="3000" cy="1000"/></a:xfrm></p:grpSpPr>@TEXT12@)"
    R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="8" name="Outro"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>)"
    R"(<p:xfrm><a:off x="6000" y="3000"/><a:ext cx="1000" cy="1000"/></p:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/presentationml/2006/ole">)"
    R"(<p:oleObj name="Outro" r:id="rId3" progId="Excel.Sheet.12"><p:embed/></p:oleObj></a:graphicData></a:graphic></p:graphicFrame>@TEXT13@</p:grpSp>)"
    R"(@TEXT14@</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>)"
    R"(<p:timing><p:tnLst><p:par><p:cTn id="1" dur="indefinite" restart="never" nodeType="tmRoot"><p:childTnLst><p:par><p:cTn id="2" fill="hold">)"
    R"(<p:stCondLst><p:cond delay="0"/></p:stCondLst><p:childTnLst><p:set><p:cBhvr><p:cTn id="3" dur="1" fill="hold"/><p:tgtEl><p:spTgt spid="4"/></p:tgtEl>)"
    R"(<p:attrNameLst><p:attrName>style.visibility</p:attrName></p:attrNameLst></p:cBhvr><p:to><p:strVal val="visible"/></p:to></p:set></p:childTnLst></p:cTn></p:par>)"
    R"(</p:childTnLst></p:cTn></p:par></p:tnLst></p:timing></p:sld>)";

std::string block_slide() {
    std::string xml(kBlockSlide);
    const std::pair<int, std::string_view> texts[] = {{2, "Título"}, {4, "Repetida"}, {7, "Dentro"}, {12, "Ao lado"}, {13, "Depois"}, {14, "Fim"}};
    for (const auto& [id, text] : texts) {
        const std::string marker = "@TEXT" + std::to_string(id) + "@";
        const std::string shape =
            R"(<p:sp><p:nvSpPr><p:cNvPr id=")" + std::to_string(id) + R"(" name="Caixa"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>)"
            R"(<a:off x=")" + std::to_string(id * 100 + 5000) + R"(" y="100"/><a:ext cx="500" cy="300"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr>)"
            R"(<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang="pt-BR"/><a:t>)" + std::string(text) + "</a:t></a:r></a:p></p:txBody></p:sp>";
        xml.replace(xml.find(marker), marker.size(), shape);
    }
    return xml;
}

TEST_F(SlidePartRoundTrip, BlocksAtTheirPlacesAndGluedConnectorFollows) {
    // The Impress deck with its first slide replaced: a package LibreOffice reads too.
    const auto impress = *dir_ / "impress.pptx";
    ASSERT_TRUE(std::filesystem::exists(impress)) << made_.output;
    auto source = zip::Archive::open(std::make_shared<const std::string>(test::file_bytes(impress)));
    ASSERT_TRUE(source.has_value());
    const std::string layout = test::entry_text(*source, "ppt/slides/_rels/slide1.xml.rels");
    const std::regex layout_rel(R"re(<Relationship [^>]*slideLayout"?[^>]*/>)re");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(layout, found, layout_rel)) << layout;
    std::string rels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
                       std::regex_replace(found.str(), std::regex(R"re(Id="[^"]*")re"), R"(Id="rId1")");
    const std::pair<std::string, std::string> kept[] = {
        {"rId3", "oleObject\" Target=\"../embeddings/oleObject1.bin"}, {"rId5", "diagramData\" Target=\"../diagrams/data1.xml"},
        {"rId6", "diagramLayout\" Target=\"../diagrams/layout1.xml"}, {"rId7", "diagramQuickStyle\" Target=\"../diagrams/quickStyle1.xml"},
        {"rId8", "diagramColors\" Target=\"../diagrams/colors1.xml"}, {"rId9", "image\" Target=\"../media/unused.png"}};
    for (const auto& [id, type_target] : kept) {
        rels += R"(<Relationship Id=")" + id + R"(" Type=")" + std::string(rel_base) + type_target + R"("/>)";
    }
    rels += "</Relationships>";
    zip::Writer writer(time::system_clock());
    for (std::size_t i = 0; i < source->entries().size(); ++i) {
        const std::string name = source->entries()[i].name;
        const auto added = name == "ppt/slides/slide1.xml"               ? writer.add(name, block_slide())
                           : name == "ppt/slides/_rels/slide1.xml.rels" ? writer.add(name, rels)
                                                                         : writer.add_raw(*source, i, name);
        ASSERT_TRUE(added.has_value()) << name;
    }
    auto built = writer.finish();
    ASSERT_TRUE(built.has_value());
    const std::string package = std::move(*built);
    const RewrittenDeck deck = rewrite_deck(package);
    ASSERT_EQ(deck.slides.size(), 3u);
    EXPECT_TRUE(deck.warnings.empty()) << deck.warnings.front();
    const RewrittenSlide& slide = deck.slides[0];
    ASSERT_EQ(slide.own.ole_objects_xml.size(), 2u);
    ASSERT_EQ(slide.own.diagram_frames_xml.size(), 1u);
    const std::string& xml = slide.output.xml;

    // The OLE objects and the SmartArt frame at their places, the repeated id 4 kept by the OLE
    // object and the text shape that also had it written as 3.
    EXPECT_EQ(collect_block_cnvpr_ids(xml), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 8, 13, 14}));
    // One new id per opened relationship, shared by both OLE objects, numbered after rId9.
    std::vector<std::string> carried;
    for (const auto& rel : slide.output.block_rels) carried.push_back(rel.id + " " + rel.target);
    EXPECT_EQ(carried, (std::vector<std::string>{"rId10 ../embeddings/oleObject1.bin", "rId11 ../diagrams/data1.xml",
                                                 "rId12 ../diagrams/layout1.xml", "rId13 ../diagrams/quickStyle1.xml",
                                                 "rId14 ../diagrams/colors1.xml"}));
    EXPECT_NE(xml.find(R"(r:dm="rId11" r:lo="rId12" r:qs="rId13" r:cs="rId14")"), std::string::npos);
    // The connector follows shape 4 to its new id and stays in place in the group, written with a
    // child space equal to its box: the opened group scaled its children by two.
    EXPECT_NE(xml.find(R"(<a:stCxn id="3" idx="1"/><a:endCxn id="7" idx="3"/>)"), std::string::npos);
    EXPECT_NE(xml.find(R"(<a:off x="200" y="3200"/><a:ext cx="800" cy="0"/>)"), std::string::npos);
    EXPECT_NE(xml.find(R"(<p:spTgt spid="3"/>)"), std::string::npos);

    // Read back: the same shapes, with the renumbered one, the connector and the timing following.
    RewrittenDeck expected = deck;
    Slide& own = expected.slides[0].own;
    ASSERT_EQ(own.shapes.size(), 5u);
    std::get<Shape::Text>(own.shapes[1].value).source_id = 3;
    auto& connector = std::get<Shape::Connector>(std::get<Shape::Group>(own.shapes[2].value).children[1].value);
    ASSERT_TRUE(connector.start_connection.has_value());
    connector.start_connection->shape_id = 3;
    const auto replace = [](std::string& text, std::string_view from, std::string_view to) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace(connector.raw_xml, R"(<a:stCxn id="4")", R"(<a:stCxn id="3")");
    replace(connector.raw_xml, R"(<a:off x="100" y="100"/><a:ext cx="400" cy="0"/>)",
            R"(<a:off x="200" y="3200"/><a:ext cx="800" cy="0"/>)");
    replace(*own.timing_xml, R"(spid="4")", R"(spid="3")");
    const Presentation back = expect_same_slides(expected);
    ASSERT_EQ(back.slides.size(), 3u);
    std::vector<std::string> blocks = own.ole_objects_xml;
    for (std::string& block : blocks) replace(block, R"(r:id="rId3")", R"(r:id="rId10")");
    EXPECT_EQ(back.slides[0].ole_objects_xml, blocks);
    EXPECT_EQ(back.slides[0].diagram_frames_xml.size(), 1u);
    const auto facts = expect_libreoffice_reads_the_same(package, deck);
    ASSERT_FALSE(facts.empty());
    EXPECT_EQ(facts[0].texts, (std::vector<std::string>{"Ao lado", "Dentro", "Depois", "Fim", "Repetida", "Título"}));
}

}  // namespace
}  // namespace ondrel::slides

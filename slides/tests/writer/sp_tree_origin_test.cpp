// Shape ids of a written tree, what kept shapes take back from their source, and the walks
// over raw shape XML.
#include <gtest/gtest.h>

#include "slides/reader/transition_reader.hpp"
#include "slides/writer/sp_tree_origin.hpp"
#include "slides/writer/sp_tree_scans.hpp"

namespace ondrel::slides {
namespace {

OriginShape origin(std::string kind, std::string attrs = "", std::optional<std::string> ext_lst = std::nullopt) {
    OriginShape o;
    o.kind = std::move(kind);
    o.attrs = std::move(attrs);
    o.ext_lst = std::move(ext_lst);
    return o;
}

TEST(WriterShapeIds, Allocator) {
    // Source shapes 2 to 4 kept, 6 deleted since opening, 5 reserved by verbatim markup.
    const std::map<std::uint32_t, OriginShape> source = {
        {2, origin("sp")}, {3, origin("pic")}, {4, origin("sp")}, {6, origin("sp")}};
    ShapeIdAllocator ids(source, {5});
    EXPECT_EQ(ids.root_id, 1u);
    struct Step {
        std::optional<std::uint32_t> preferred;
        const char* kind;
        std::uint32_t expected;
    };
    const Step steps[] = {
        {2, "sp", 2},
        {3, "pic", 3},
        {4, "pic", 7},            // was an sp in the source: fresh id, 5 reserved and 6 a source id
        {4, "sp", 4},
        {2, "sp", 8},             // already given to the first shape
        {1, "sp", 9},             // the tree's own group shape
        {5, "sp", 10},            // reserved
        {99, "sp", 11},           // not a source id
        {std::nullopt, "sp", 12},
    };
    for (const auto& s : steps) EXPECT_EQ(assign_shape_id(ids, s.preferred, s.kind), s.expected) << s.expected;

    ShapeIdAllocator reserved_start(source, {1, 2});
    EXPECT_EQ(reserved_start.root_id, 3u);
    EXPECT_EQ(assign_shape_id(reserved_start, 2, "sp"), 5u);

    ShapeIdAllocator near_end(source, {});
    near_end.next_id = 4294967294u;
    EXPECT_EQ(assign_shape_id(near_end, std::nullopt, "sp"), 4294967294u);
    EXPECT_EQ(assign_shape_id(near_end, std::nullopt, "sp"), exhausted_shape_id);
    EXPECT_EQ(assign_shape_id(near_end, std::nullopt, "sp"), exhausted_shape_id);
}

TEST(WriterShapeIds, RawFragmentsRenumbered) {
    const std::map<std::uint32_t, OriginShape> source = {{7, origin("sp")}};
    ShapeIdAllocator ids(source, {7});
    const std::string fragment =
        R"(<p:sp><p:nvSpPr><p:cNvPr id="7" descr="a>b" name="x"><a:extLst>)"
        R"(<a:ext uri="{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}"><a16:creationId id="{1}"/></a:ext>)"
        R"(</a:extLst></p:cNvPr></p:nvSpPr><p:txBody><p:cNvPr id="7"/></p:txBody></p:sp>)";
    EXPECT_EQ(renumber_raw_shape(ids, fragment, "sp"), std::nullopt);
    EXPECT_EQ(renumber_raw_shape(ids, fragment, "sp"),
              R"(<p:sp><p:nvSpPr><p:cNvPr id="2" descr="a>b" name="x"></p:cNvPr></p:nvSpPr>)"
              R"(<p:txBody><p:cNvPr id="2"/></p:txBody></p:sp>)");
    EXPECT_EQ(renumber_raw_shape(ids, R"(<p:sp><p:cNvPr id="x"/></p:sp>)", "sp"), std::nullopt);
    EXPECT_EQ(renumber_raw_shape(ids, "<p:sp/>", "sp"), std::nullopt);
    // The fresh id is itself a fragment id now.
    EXPECT_EQ(renumber_raw_shape(ids, R"(<p:cNvPr id="2"/>)", "sp"), R"(<p:cNvPr id="3"/>)");
}

TEST(WriterShapeIds, OriginCnvPr) {
    const std::string declared_ext =
        R"(<a:extLst><a:ext uri="{X}"><a16:creationId xmlns:a16="urn:a16" id="{1}"/></a:ext></a:extLst>)";
    const std::string undeclared_ext = R"(<a:extLst><a:ext uri="{X}"><a16:creationId id="{1}"/></a:ext></a:extLst>)";
    const std::map<std::uint32_t, OriginShape> source = {
        {4, origin("sp", R"( name="Título 1" descr="d &amp; e")")},
        {5, origin("sp", R"( name="B")", declared_ext)},
        {6, origin("sp", R"( name="C")", undeclared_ext)},
        {8, origin("sp", R"( descr="only")")},
    };
    struct Case {
        const char* what;
        std::string xml;
        std::uint32_t id;
        std::optional<std::uint32_t> source_id;
        const char* kind;
        std::string expected;
    };
    const std::string generated = R"(<p:sp><p:nvSpPr><p:cNvPr id="4" name="TextBox 4"/><p:cNvSpPr/></p:nvSpPr></p:sp>)";
    const Case cases[] = {
        {"source attributes", generated, 4, 4, "sp",
         R"(<p:sp><p:nvSpPr><p:cNvPr id="4" name="Título 1" descr="d &amp; e"/><p:cNvSpPr/></p:nvSpPr></p:sp>)"},
        {"declared extension list", R"(<p:cNvPr id="5" name="n"/>)", 5, 5, "sp",
         R"(<p:cNvPr id="5" name="B">)" + declared_ext + "</p:cNvPr>"},
        {"extension list after the link", R"(<p:cNvPr id="5" name="n"><a:hlinkClick r:id="rId1"/></p:cNvPr>)", 5, 5,
         "sp", R"(<p:cNvPr id="5" name="B"><a:hlinkClick r:id="rId1"/>)" + declared_ext + "</p:cNvPr>"},
        {"extension list already there", R"(<p:cNvPr id="5" name="n"><a:extLst/></p:cNvPr>)", 5, 5, "sp",
         R"(<p:cNvPr id="5" name="B"><a:extLst/></p:cNvPr>)"},
        {"undeclared prefix", R"(<p:cNvPr id="6" name="n"/>)", 6, 6, "sp", R"(<p:cNvPr id="6" name="C"/>)"},
        {"renumbered shape", R"(<p:cNvPr id="9" name="n"/>)", 9, 4, "sp", R"(<p:cNvPr id="9" name="n"/>)"},
        {"other kind", R"(<p:cNvPr id="4" name="n"/>)", 4, 4, "pic", R"(<p:cNvPr id="4" name="n"/>)"},
        {"no source name", R"(<p:cNvPr id="8" name="n"/>)", 8, 8, "sp", R"(<p:cNvPr id="8" name="n"/>)"},
        {"new shape", R"(<p:cNvPr id="10" name="n"/>)", 10, std::nullopt, "sp", R"(<p:cNvPr id="10" name="n"/>)"},
    };
    for (const auto& c : cases) {
        std::string out = "<x/>";
        ShapeIdMap map;
        append_shape_xml(source, out, c.xml, c.id, c.source_id, c.kind, map);
        EXPECT_EQ(out, "<x/>" + c.expected) << c.what;
        if (c.source_id) {
            EXPECT_EQ(map.at(*c.source_id), c.id) << c.what;
        }
    }
    ShapeIdMap map{{4, 4}};
    std::string out;
    append_shape_xml(source, out, "<p:sp/>", 12, 4, "sp", map);
    EXPECT_EQ(map.at(4), 4u);  // the first shape written for a source id wins
}

TEST(WriterShapeIds, KeptTransition) {
    Slide slide;
    EXPECT_EQ(current_transition_xml(slide), std::nullopt);
    slide.transition_xml = R"(<p:transition spd="slow"><p:fade/></p:transition>)";
    EXPECT_EQ(current_transition_xml(slide), slide.transition_xml);  // no model transition: kept
    slide.transition = read_transition(*slide.transition_xml);
    ASSERT_TRUE(slide.transition);
    EXPECT_EQ(current_transition_xml(slide), slide.transition_xml);  // untouched: byte for byte
    slide.transition->duration_ms = 2000;
    EXPECT_EQ(current_transition_xml(slide), std::nullopt);  // edited: generated from the model
    slide.transition_xml = "<p:transition";
    EXPECT_EQ(current_transition_xml(slide), std::nullopt);
}

TEST(WriterShapeScans, RawIdsAndAlternateContent) {
    Shape::CustomGeometry block;
    block.raw_xml = "\n<mc:AlternateContent><mc:Choice><p:sp><p:nvSpPr><p:cNvPr id=\"12\"/></p:nvSpPr></p:sp></mc:Choice></mc:AlternateContent>";
    Shape::CustomGeometry other_case;
    other_case.raw_xml = "<mc:alternateContent>......................</mc:alternateContent>";
    Shape::CustomGeometry commented;
    commented.raw_xml = "<!-- x --><mc:AlternateContent></mc:AlternateContent>";
    Shape::Connector connector;
    connector.raw_xml = R"(<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="7" name="c"/></p:nvCxnSpPr></p:cxnSp>)";
    Shape::Connector empty_connector;
    Shape::Text text;
    text.source_id = 30;
    text.paragraphs = {Paragraph{}};
    Shape::Group inner;
    inner.children = {Shape{block}};
    Shape::Group outer;
    outer.children = {Shape{text}, Shape{inner}};
    Shape::CustomGeometry last = block;
    last.raw_xml = "<mc:AlternateContent><p:cNvPr id='13'/></mc:AlternateContent>";
    const std::vector<Shape> shapes = {Shape{other_case}, Shape{connector}, Shape{outer}, Shape{commented},
                                       Shape{empty_connector}, Shape{last}};

    std::set<std::uint32_t> ids;
    collect_raw_shape_ids(shapes, ids);
    EXPECT_EQ(ids, (std::set<std::uint32_t>{7, 12, 13}));

    const auto blocks = collect_alternate_content_blocks(shapes);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], block.raw_xml);
    EXPECT_EQ(blocks[1], last.raw_xml);
}

}  // namespace
}  // namespace ondrel::slides

// Raw shapes finished for a written part: preserved blocks, connector anchors, connectors and
// custom geometry.
#include <gtest/gtest.h>

#include "core/fidelity.hpp"
#include "slides/writer/raw_shapes.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view ole_code = "pptx_ole_do_slide_com_rel_descartado";
constexpr std::string_view anchor_code = "pptx_conector_ancorado_em_forma_que_o_save_nao_emitiu";

RelationshipRemap remap_of(std::initializer_list<std::pair<std::string, std::string>> ids) {
    RelationshipRemap remap;
    for (const auto& [from, to] : ids) remap.new_ids.emplace(from, to);
    return remap;
}

std::vector<std::string> warning_kinds(FidelityScope& scope) {
    std::vector<std::string> kinds;
    for (const auto& w : scope.take_fidelity_report()) kinds.push_back(w.kind);
    return kinds;
}

TEST(WriterPreservedBlock, References) {
    const auto remap = remap_of({{"rId1", "rId5"}, {"rId2", "rId7"}, {"rId3", "rId8"}});
    struct Case {
        std::string block;
        std::string written;  // empty: dropped with a warning
    };
    const std::vector<Case> cases = {
        {"<p:graphicFrame><a:t>r:id=x</a:t></p:graphicFrame>", "<p:graphicFrame><a:t>r:id=x</a:t></p:graphicFrame>"},
        {R"(<dgm:relIds xmlns:r="urn:r" r:dm="rId2" r:lo="rId3"/>)", R"(<dgm:relIds xmlns:r="urn:r" r:dm="rId7" r:lo="rId8"/>)"},
        {"<p:oleObj\n\tr:id=\"rId1\"/>", "<p:oleObj\n\tr:id=\"rId5\"/>"},
        {R"(<p:oleObj r:id='rId1'/>)", R"(<p:oleObj r:id='rId5'/>)"},
        {R"(<x r:my-id="rId9" r:id="rId2"/>)", R"(<x r:my-id="rId9" r:id="rId7"/>)"},
        {R"(r:id="rId9"<x/>)", R"(r:id="rId9"<x/>)"},
        {R"(<x r:dm="rId2" r:lo="rId4"/>)", ""},
        {R"(<x r:id='rId9'/>)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        FidelityScope scope;
        std::string out = "<before/>";
        write_preserved_block(out, c.block, remap, ole_code, "perdido");
        const auto report = scope.take_fidelity_report();
        if (c.written.empty()) {
            EXPECT_EQ(out, "<before/>");
            ASSERT_EQ(report.size(), 1u);
            EXPECT_EQ(report[0].kind, ole_code);
            EXPECT_EQ(report[0].detail, "perdido");
        } else {
            EXPECT_EQ(out, "<before/>" + c.written);
            EXPECT_TRUE(report.empty());
        }
    }
}

TEST(WriterConnectorAnchors, Repair) {
    const ShapeIdMap remap = {{4, 7}, {5, 5}, {6, 2}};
    struct Case {
        std::string anchors;
        std::string repaired;
        std::size_t warnings;
    };
    // The tree writes shapes with ids 7, 5, 2 and 11 (a new shape); 9 and 3 were not written.
    const std::vector<Case> cases = {
        {R"(<a:stCxn id="4" idx="1"/>)", R"(<a:stCxn id="7" idx="1"/>)", 0},
        {R"(<a:stCxn id="5" idx="1"/><a:endCxn id="11" idx="2"/>)", R"(<a:stCxn id="5" idx="1"/><a:endCxn id="11" idx="2"/>)", 0},
        {R"(<a:stCxn id="9" idx="0"/><a:endCxn id="4" idx="3"/>)", R"(<a:endCxn id="7" idx="3"/>)", 1},
        {R"(<a:stCxn id="9" idx="0"/><a:endCxn id="3" idx="3"/>)", "", 2},
        {R"(<p:endCxn id=" 6 " idx="0"/><stCxn id="+4"/>)", R"(<p:endCxn id="2" idx="0"/><stCxn id="7"/>)", 0},
        {R"(<a:stCxn id="x9"/><xa:stCxn id="9"/>)", R"(<a:stCxn id="x9"/>)", 1},
        {R"(<a:stCxn id="99999999999"/><a:xstCxn id="9"/>)", R"(<a:stCxn id="99999999999"/><a:xstCxn id="9"/>)", 0},
    };
    const std::string head = R"(<x/><p:spTree><p:sp><p:cNvPr id="7"/></p:sp><p:sp><p:cNvPr id="5"/><p:cNvPr id="2"/>)"
                             R"(<p:cNvPr id="11"/></p:sp><p:cxnSp><p:cNvCxnSpPr>)";
    const std::string tail = "</p:cNvCxnSpPr></p:cxnSp>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchors);
        FidelityScope scope;
        std::string out = head + c.anchors + tail;
        repair_connector_anchors(out, 4, remap);
        EXPECT_EQ(out, head + c.repaired + tail);
        EXPECT_EQ(warning_kinds(scope), std::vector<std::string>(c.warnings, std::string(anchor_code)));
    }
}

TEST(WriterConnectorAnchors, OnlyTheTreeIsScanned) {
    FidelityScope scope;
    // Nothing after the start names an anchor: the text before the tree is never edited.
    std::string out = R"(<a:stCxn id="9" idx="0"/><p:spTree><p:cNvPr id="1"/>)";
    const std::string before = out;
    repair_connector_anchors(out, 25, ShapeIdMap{{1, 3}});
    EXPECT_EQ(out, before);
    EXPECT_TRUE(scope.take_fidelity_report().empty());
}

TEST(WriterConnector, BuiltFromTheModel) {
    Position position;
    position.x_emu = 10;
    position.y_emu = 20;
    position.width_emu = 30;
    position.height_emu = 40;
    const std::string bare = write_connector(12, "", position, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_NE(bare.find(R"(<p:cNvPr id="12" name="Connector 12"/><p:cNvCxnSpPr></p:cNvCxnSpPr>)"), std::string::npos);
    EXPECT_NE(bare.find(R"(<a:prstGeom prst="straightConnector1"><a:avLst/></a:prstGeom></p:spPr></p:cxnSp>)"),
              std::string::npos);
    EXPECT_NE(bare.find(R"(<a:off x="10" y="20"/><a:ext cx="30" cy="40"/>)"), std::string::npos);
    EXPECT_EQ(bare.find("<a:ln"), std::string::npos);

    const std::string glued = write_connector(3, "", position, std::string("bentConnector3"), ConnectionEnd{4, 1},
                                              ConnectionEnd{8, 2});
    EXPECT_NE(glued.find(R"(<p:cNvCxnSpPr><a:stCxn id="4" idx="1"/><a:endCxn id="8" idx="2"/></p:cNvCxnSpPr>)"),
              std::string::npos);
    EXPECT_NE(glued.find(R"(prst="bentConnector3")"), std::string::npos);

    const std::string hostile = write_connector(3, "", position, std::string(R"(x"/><evil)"), std::nullopt, std::nullopt);
    EXPECT_EQ(hostile.find("evil"), std::string::npos);
    EXPECT_NE(hostile.find(R"(prst="straightConnector1")"), std::string::npos);

    const std::string raw = R"(<p:cxnSp><p:spPr><a:prstGeom prst="line"/></p:spPr></p:cxnSp>)";
    EXPECT_EQ(write_connector(3, raw, position, std::string("bentConnector3"), ConnectionEnd{4, 1}, std::nullopt), raw);
}

TEST(WriterCustomGeometry, BlipReferences) {
    struct Case {
        std::string xml;
        std::optional<std::string> image_rid;
        std::optional<std::string> svg_rid;
        std::string finished;
    };
    const std::string svg = R"(<asvg:svgBlip xmlns:asvg="urn:svg" r:embed="rId4"/>)";
    const std::vector<Case> cases = {
        {R"(<p:sp><a:blip r:embed="rId3"/></p:sp>)", "rId7", std::nullopt, R"(<p:sp><a:blip r:embed="rId7"/></p:sp>)"},
        {R"(<p:sp><a:blip r:embed="rId3"/></p:sp>)", std::nullopt, std::nullopt, R"(<p:sp><a:blip/></p:sp>)"},
        {R"(<p:sp><a:blipFill r:embed="rId3"/></p:sp>)", "rId7", std::nullopt, R"(<p:sp><a:blipFill r:embed="rId3"/></p:sp>)"},
        {R"(<p:sp><a:blip r:link="rId3"/></p:sp>)", std::nullopt, std::nullopt, R"(<p:sp><a:blip r:link="rId3"/></p:sp>)"},
        {R"(<a:blip r:embed="rId3">)" + svg + "</a:blip>", "rId7", "rId9",
         R"(<a:blip r:embed="rId7"><asvg:svgBlip xmlns:asvg="urn:svg" r:embed="rId9"/></a:blip>)"},
        {R"(<a:blip r:embed="rId3">)" + svg + "</a:blip>", "rId7", std::nullopt,
         R"(<a:blip r:embed="rId7"><asvg:svgBlip xmlns:asvg="urn:svg"/></a:blip>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(finish_custom_geometry(9, c.xml, Position{}, c.image_rid, c.svg_rid), c.finished);
    }
}

TEST(WriterCustomGeometry, FreeformWithoutRawXml) {
    const std::string shape = finish_custom_geometry(5, "", Position{}, std::string("rId1"), std::nullopt);
    EXPECT_EQ(shape.rfind(R"(<p:sp><p:nvSpPr><p:cNvPr id="5" name="Freeform 5"/>)", 0), 0u);
    EXPECT_NE(shape.find("<a:pathLst/></a:custGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/><a:p/></p:txBody></p:sp>"),
              std::string::npos);
    EXPECT_EQ(shape.find("rId1"), std::string::npos);
}

}  // namespace
}  // namespace ondrel::slides

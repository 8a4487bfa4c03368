// The scenarios part: its XML, and the item, properties part, relationships and content types
// the package gains.
#include "sheets/xml_postprocess/scenarios_part.hpp"

#include "sheets/tests/xml_postprocess/entries_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::xml_postprocess {
namespace {

using testing::package;
using testing::text;

TEST(ScenariosPart, ItemAndItsPackageEntries) {
    Workbook wb;
    wb.scenarios = {Scenario{"Otimista", {ScenarioCell{"B2", "10"}, ScenarioCell{"B3", "0,5"}}},
                    Scenario{"A&B \"x\"", {}}};
    const std::string item = write_scenarios_xml(wb.scenarios);
    EXPECT_EQ(item, std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><ondrelScenarios xmlns=")") +
                        std::string(kScenariosNamespace) +
                        R"("><scenario name="Otimista"><cell ref="B2" val="10"/><cell ref="B3" val="0,5"/></scenario>)"
                        R"(<scenario name="A&amp;B &quot;x&quot;"></scenario></ondrelScenarios>)");

    auto p = package({{"[Content_Types].xml", R"(<Types><Default Extension="xml" ContentType="application/xml"/></Types>)"},
                      {"xl/_rels/workbook.xml.rels",
                       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="t" Target="worksheets/sheet1.xml"/></Relationships>)"}});
    ASSERT_TRUE(inject_scenarios_part(p, wb));
    EXPECT_EQ(text(p, "customXml/itemOndrelScenarios.xml"), item);
    EXPECT_NE(text(p, "customXml/itemPropsOndrelScenarios.xml").find(R"(ds:itemID="{5C1E7A3B-2D4F-4E8A-9B6C-0F1D2E3A6818}")"),
              std::string::npos);
    EXPECT_NE(text(p, "customXml/_rels/itemOndrelScenarios.xml.rels").find(R"(Target="itemPropsOndrelScenarios.xml")"),
              std::string::npos);
    EXPECT_NE(text(p, "xl/_rels/workbook.xml.rels").find(R"(Id="rIdOndrelCenarios")"), std::string::npos);
    EXPECT_NE(text(p, "xl/_rels/workbook.xml.rels").find(R"(Target="../customXml/itemOndrelScenarios.xml")"), std::string::npos);
    const std::string types = text(p, "[Content_Types].xml");
    EXPECT_NE(types.find(R"(<Override PartName="/customXml/itemPropsOndrelScenarios.xml" ContentType="application/vnd.openxmlformats-officedocument.customXmlProperties+xml"/>)"),
              std::string::npos) << types;
    EXPECT_NE(types.find(R"(<Override PartName="/customXml/itemOndrelScenarios.xml" ContentType="application/xml"/>)"),
              std::string::npos) << types;

    // A second save of the same package changes the item and adds nothing twice.
    ASSERT_TRUE(inject_scenarios_part(p, wb));
    const std::string again = text(p, "[Content_Types].xml");
    EXPECT_EQ(again.find("itemOndrelScenarios.xml\""), again.rfind("itemOndrelScenarios.xml\""));
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess

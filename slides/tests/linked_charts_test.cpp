// Linked charts get an explicit autoUpdate of 0: only externalData elements whose relationship
// is External, only when they declare none, with the element's own prefix.
#include <gtest/gtest.h>

#include "core/time/clock.hpp"
#include "slides/api/linked_charts.hpp"
#include "slides/tests/reader/package_fixture.hpp"
#include "slides/xml_preservation/package_edit.hpp"

namespace ondrel::slides::api {
namespace {

TEST(LinkedCharts, ExternalDataGetsAnAutoUpdateChildOnce) {
    struct Case {
        const char* chart;
        std::optional<std::string> patched;
    };
    const Case cases[] = {
        {R"(<c:externalData r:id="rId1" />)", R"(<c:externalData r:id="rId1"><c:autoUpdate val="0"/></c:externalData>)"},
        {R"(<externalData r:id="rId1"></externalData>)", R"(<externalData r:id="rId1"><autoUpdate val="0"/></externalData>)"},
        {R"(<c:externalData r:id="rId1"><c:autoUpdate val="1"/></c:externalData>)", std::nullopt},
        {R"(<c:externalData r:id="rId2"/>)", std::nullopt},
        {R"(<c:chart note="externalData"/><c:externalDataX r:id="rId1"/>)", std::nullopt},
        {R"(<a><c:externalData r:id="rId1"/><c:externalData r:id="rId3"></c:externalData></a>)",
         R"(<a><c:externalData r:id="rId1"><c:autoUpdate val="0"/></c:externalData>)"
         R"(<c:externalData r:id="rId3"><c:autoUpdate val="0"/></c:externalData></a>)"},
    };
    for (const Case& c : cases) EXPECT_EQ(declare_chart_auto_update(c.chart, {"rId1", "rId3"}), c.patched) << c.chart;
}

TEST(LinkedCharts, OnlyChartsWithAnExternalRelationshipAreRewritten) {
    const std::string linked = R"(<c:chartSpace><c:externalData r:id="rId1"/></c:chartSpace>)";
    const std::string external_rels =
        R"(<Relationships><Relationship Id="rId1" Type="x" Target="file:///d/dados.xlsx" TargetMode="External"/></Relationships>)";
    const std::string internal_rels =
        R"(<Relationships><Relationship Id="rId1" Type="x" Target="../embeddings/b.xlsx"/></Relationships>)";
    const std::string package = test::package_bytes_of({
        {"ppt/charts/chart1.xml", linked},
        {"ppt/charts/_rels/chart1.xml.rels", external_rels},
        {"ppt/charts/chart2.xml", linked},
        {"ppt/charts/_rels/chart2.xml.rels", internal_rels},
        {"ppt/charts/chart3.xml", linked},
    });
    const time::ManualClock clock(time::UtcTime{1'700'000'000, 0});
    const std::string saved = declare_linked_chart_auto_update(package, clock);
    EXPECT_EQ(read_entry_from_bytes(saved, "ppt/charts/chart1.xml"),
              R"(<c:chartSpace><c:externalData r:id="rId1"><c:autoUpdate val="0"/></c:externalData></c:chartSpace>)");
    EXPECT_EQ(read_entry_from_bytes(saved, "ppt/charts/chart2.xml"), linked);
    EXPECT_EQ(read_entry_from_bytes(saved, "ppt/charts/chart3.xml"), linked);
    EXPECT_EQ(declare_linked_chart_auto_update("not a package", clock), "not a package");
}

}  // namespace
}  // namespace ondrel::slides::api

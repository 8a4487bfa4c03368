// The kept worksheet extension list merged into the written sheet's own (kinds the sheet already
// carries left out, only the top-level list counted), and the kept scenarios and ignored errors
// put back at their schema places.
#include "sheets/xml_postprocess/worksheet_raw.hpp"

#include "sheets/tests/xml_postprocess/entries_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::xml_postprocess {
namespace {

using testing::package;
using testing::text;

TEST(WorksheetRawXml, ExtensionList) {
    const std::string kept = R"(<extLst><ext uri="A"><a/></ext><ext uri="B"><b/></ext></extLst>)";
    const struct {
        std::string name, ext, sheet, want;
    } cases[] = {
        {"merged after the written entries",
         kept, R"(<worksheet><sheetData/><extLst><ext uri="B"><w/></ext></extLst></worksheet>)",
         R"(<worksheet><sheetData/><extLst><ext uri="B"><w/></ext><ext uri="A"><a/></ext></extLst></worksheet>)"},
        {"a rule's own list is not the sheet's",
         R"(<extLst><ext uri="A"/></extLst>)",
         R"(<worksheet><conditionalFormatting><cfRule><extLst><ext uri="X"/></extLst></cfRule></conditionalFormatting><extLst><ext uri="Y"/></extLst></worksheet>)",
         R"(<worksheet><conditionalFormatting><cfRule><extLst><ext uri="X"/></extLst></cfRule></conditionalFormatting><extLst><ext uri="Y"/><ext uri="A"/></extLst></worksheet>)"},
        {"no top-level list",
         R"(<extLst><ext uri="A"/></extLst>)",
         R"(<worksheet><c><extLst/></c></worksheet>)",
         R"(<worksheet><c><extLst/></c><extLst><ext uri="A"/></extLst></worksheet>)"},
        {"inside alternate content",
         R"(<extLst><ext uri="{U1}"/></extLst>)",
         R"(<worksheet><mc:AlternateContent><mc:Choice Requires="x"><extLst></extLst></mc:Choice></mc:AlternateContent></worksheet>)",
         R"(<worksheet><mc:AlternateContent><mc:Choice Requires="x"><extLst><ext uri="{U1}"/></extLst></mc:Choice></mc:AlternateContent></worksheet>)"},
        {"an entry without its end tag ends the list",
         R"(<extLst><ext uri="A"/><ext uri="C"><x/></extLst>)", "<worksheet></worksheet>",
         R"(<worksheet><extLst><ext uri="A"/></extLst></worksheet>)"},
        {"a commented list is skipped",
         R"(<extLst><ext uri="A"/></extLst>)", R"(<worksheet><!-- <extLst> --><extLst></extLst></worksheet>)",
         R"(<worksheet><!-- <extLst> --><extLst><ext uri="A"/></extLst></worksheet>)"},
        {"every kind already there", R"(<extLst><ext uri="B"/></extLst>)", R"(<worksheet uri="B"/>)", R"(<worksheet uri="B"/>)"},
    };
    for (const auto& c : cases) EXPECT_EQ(inject_worksheet_ext_lst_into_sheet_xml(c.ext, c.sheet), c.want) << c.name;
}

TEST(WorksheetRawXml, ScenariosAndIgnoredErrors) {
    const std::string scenarios = R"(<scenarios current="0"><scenario name="s"/></scenarios>)";
    EXPECT_EQ(inject_worksheet_scenarios_into_sheet_xml(scenarios, R"(<worksheet><sheetData/><scenarios/><mergeCells/></worksheet>)"),
              "<worksheet><sheetData/>" + scenarios + "<mergeCells/></worksheet>");
    const std::string ignored = R"(<ignoredErrors><ignoredError sqref="A1" numberStoredAsText="1"/></ignoredErrors>)";
    EXPECT_EQ(inject_ignored_errors_into_sheet_xml(ignored, R"(<worksheet><pageMargins/><ignoredErrors/><drawing/></worksheet>)"),
              "<worksheet><pageMargins/>" + ignored + "<drawing/></worksheet>");
    EXPECT_EQ(inject_ignored_errors_into_sheet_xml(ignored, "<other><ignoredErrors/></other>"), "<other><ignoredErrors/></other>");

    Workbook wb;
    wb.sheets.resize(2);
    wb.sheets[1].ignored_errors_raw = ignored;
    wb.sheets[0].ignored_errors_raw = ignored;
    auto p = package({{"xl/worksheets/sheet2.xml", "<worksheet><sheetData/></worksheet>"}});
    ASSERT_TRUE(inject_ignored_errors(p, wb));  // sheet1 is missing: skipped
    EXPECT_EQ(text(p, "xl/worksheets/sheet2.xml"), "<worksheet><sheetData/>" + ignored + "</worksheet>");
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess

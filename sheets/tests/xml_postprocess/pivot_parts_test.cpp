// Pivots made in the application written into the package: numbering past the parts already
// there, the five parts of each pivot, the sheet and workbook links, content types and the
// workbook's <pivotCaches>.
#include "sheets/xml_postprocess/pivot_parts.hpp"

#include "sheets/tests/xml_postprocess/entries_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::xml_postprocess {
namespace {

using testing::package;
using testing::text;
using writer::PackageEntries;

constexpr std::string_view kPivotSheet = R"(<worksheet xmlns="urn:main"><sheetData/></worksheet>)";

Workbook pivot_parts_workbook(std::vector<std::string> ranges) {
    Workbook wb;
    wb.sheets.resize(1);
    wb.sheets[0].name = "Dados";
    std::vector<Row> rows(3);
    rows[0].cells = {Cell(CellValue::string("Cor")), Cell(CellValue::string("Qtd"))};
    rows[1].cells = {Cell(CellValue::string("azul")), Cell(CellValue::number(3))};
    rows[2].cells = {Cell(CellValue::string("rosa")), Cell(CellValue::number(4))};
    wb.sheets[0].rows = RowList(std::move(rows));
    for (std::string& range : ranges) {
        PivotTable p;
        p.id = "P" + range;
        p.created_in_app = true;
        p.source_range = std::move(range);
        p.target_cell = "E1";
        p.rows = {"Cor"};
        p.values = {"Sum of Qtd"};
        wb.sheets[0].pivot_tables.push_back(std::move(p));
    }
    return wb;
}

TEST(InjectPivotTables, CreatedPivotsGetTheirPartsAndLinks) {
    PackageEntries p = package({{"[Content_Types].xml", R"(<Types xmlns="urn:ct"></Types>)"},
                                {"xl/workbook.xml", R"(<workbook><sheets/><calcPr/><extLst><ext/></extLst></workbook>)"},
                                {"xl/_rels/workbook.xml.rels", R"(<Relationships><Relationship Id="rId3" Target="x"/><Relationship Id="rIdX9"/></Relationships>)"},
                                {"xl/worksheets/sheet1.xml", std::string(kPivotSheet)},
                                {"xl/pivotTables/pivotTable2.xml", "<kept/>"}});
    // The second pivot's range is unusable: its numbers are used all the same.
    const Workbook wb = pivot_parts_workbook({"A1:B3", "$A$1:B3", "Dados!A1:A3"});
    ASSERT_TRUE(inject_pivot_tables(p, wb));

    EXPECT_NE(text(p, "xl/pivotTables/pivotTable3.xml").find(R"(name="PA1:B3" cacheId="1")"), std::string::npos);
    EXPECT_NE(text(p, "xl/pivotCache/pivotCacheDefinition1.xml").find(R"(<worksheetSource ref="A1:B3" sheet="Dados"/>)"),
              std::string::npos);
    EXPECT_NE(text(p, "xl/pivotCache/pivotCacheRecords1.xml").find(R"(count="2">)"), std::string::npos);
    EXPECT_NE(text(p, "xl/pivotTables/_rels/pivotTable3.xml.rels").find(R"(Target="../pivotCache/pivotCacheDefinition1.xml")"),
              std::string::npos);
    EXPECT_NE(text(p, "xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels").find(R"(Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotCacheRecords" Target="pivotCacheRecords1.xml")"),
              std::string::npos);
    for (const char* absent : {"xl/pivotTables/pivotTable4.xml", "xl/pivotCache/pivotCacheDefinition2.xml"}) {
        EXPECT_FALSE(p.contains(absent)) << absent;
    }
    EXPECT_NE(text(p, "xl/pivotTables/pivotTable5.xml").find(R"(cacheId="3")"), std::string::npos);

    const std::string sheet_rels = text(p, "xl/worksheets/_rels/sheet1.xml.rels");
    EXPECT_NE(sheet_rels.find(R"(Id="rIdPivot1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotTable" Target="../pivotTables/pivotTable3.xml")"),
              std::string::npos);
    EXPECT_NE(sheet_rels.find(R"(Id="rIdPivot2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotTable" Target="../pivotTables/pivotTable5.xml")"),
              std::string::npos);
    EXPECT_EQ(text(p, "xl/worksheets/sheet1.xml"), kPivotSheet);

    const std::string wb_rels = text(p, "xl/_rels/workbook.xml.rels");
    EXPECT_NE(wb_rels.find(R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotCacheDefinition" Target="pivotCache/pivotCacheDefinition1.xml"/>)"),
              std::string::npos);
    EXPECT_NE(wb_rels.find(R"(Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotCacheDefinition" Target="pivotCache/pivotCacheDefinition3.xml")"),
              std::string::npos);
    EXPECT_EQ(text(p, "xl/workbook.xml"),
              R"(<workbook><sheets/><calcPr/><pivotCaches><pivotCache cacheId="1" r:id="rId4"/><pivotCache cacheId="3" r:id="rId5"/></pivotCaches>)"
              R"(<extLst><ext/></extLst></workbook>)");

    const std::string types = text(p, "[Content_Types].xml");
    for (const char* part : {"/xl/pivotTables/pivotTable3.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.pivotTable+xml",
                             "/xl/pivotCache/pivotCacheDefinition3.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml",
                             "/xl/pivotCache/pivotCacheRecords1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheRecords+xml"}) {
        EXPECT_NE(types.find(part), std::string::npos) << part;
    }
}

TEST(InjectPivotTables, MissingPartsAndNothingToDo) {
    Workbook none = pivot_parts_workbook({});
    PackageEntries untouched = package({{"xl/worksheets/sheet1.xml", std::string(kPivotSheet)}});
    ASSERT_TRUE(inject_pivot_tables(untouched, none));
    EXPECT_EQ(untouched.names(), (std::vector<std::string>{"xl/worksheets/sheet1.xml"}));

    // Without the workbook's relationships they are made, numbered from rId1; without the
    // workbook part there is no <pivotCaches>, and no error.
    PackageEntries bare = package({{"xl/worksheets/sheet1.xml", std::string(kPivotSheet)}});
    ASSERT_TRUE(inject_pivot_tables(bare, pivot_parts_workbook({"A1:B3"})));
    EXPECT_NE(text(bare, "xl/_rels/workbook.xml.rels").find(R"(<Relationship Id="rId1" )"), std::string::npos);
    EXPECT_TRUE(bare.contains("xl/pivotTables/pivotTable1.xml"));

    // No sheet XML: nothing written for that sheet.
    PackageEntries no_sheet = package({{"xl/workbook.xml", "<workbook></workbook>"}});
    ASSERT_TRUE(inject_pivot_tables(no_sheet, pivot_parts_workbook({"A1:B3"})));
    EXPECT_EQ(text(no_sheet, "xl/workbook.xml"), "<workbook></workbook>");

    PackageEntries bad_workbook = package({{"xl/worksheets/sheet1.xml", std::string(kPivotSheet)}, {"xl/workbook.xml", "<workbook>\xff</workbook>"}});
    const auto failed = inject_pivot_tables(bad_workbook, pivot_parts_workbook({"A1:B3"}));
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().message().find("xl/workbook.xml"), std::string::npos);
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess

// Pivots made in the application written into the package: numbering past the parts already
// there, the five parts of each pivot, the sheet and workbook links, content types and the
// workbook's <pivotCaches>.
#include "sheets/xml_postprocess/pivot_parts.hpp"

#include "core/fidelity.hpp"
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

TEST(PivotTableText, CacheIdAndLocation) {
    struct IdCase {
        std::string_view xml;
        std::optional<std::uint32_t> want;
    };
    const IdCase ids[] = {
        {R"(<pivotTableDefinition name="P" cacheId=" 7 ">)", 7u},
        {R"(<pivotTableDefinition cacheId="+7">)", 7u},
        {R"(<pivotTableDefinition cacheId='9'>)", 9u},
        {R"(<pivotTableDefinition name="a>b" cacheId="4"><x cacheId="5"/>)", 4u},  // '>' inside a value
        {R"(<pivotTableDefinition cacheId="-7">)", std::nullopt},
        {R"(<pivotTableDefinition cacheId="abc">)", std::nullopt},
        {R"(<pivotTableDefinition name="P"><x cacheId="5"/>)", std::nullopt},       // not in the start tag
        {"<pivotTableDefinition cacheId=\"3\" name=\"\xff\">", std::nullopt},
    };
    for (const IdCase& c : ids) EXPECT_EQ(read_pivot_cache_id(c.xml), c.want) << c.xml;
    EXPECT_EQ(set_pivot_cache_id(R"(<pivotTableDefinition cacheId=" 7 " x="1">)", 12), R"(<pivotTableDefinition cacheId="12" x="1">)");
    EXPECT_EQ(set_pivot_cache_id("<pivotTableDefinition>", 12), "<pivotTableDefinition>");

    const std::string table = R"(<p><location ref="A3:C20" firstHeaderRow="1"/><x/><location ref="A3:C20" firstHeaderRow="1"/></p>)";
    EXPECT_EQ(move_pivot_location(table, "E5"),
              R"(<p><location ref="E5:G22" firstHeaderRow="1"/><x/><location ref="E5:G22" firstHeaderRow="1"/></p>)");
    EXPECT_EQ(move_pivot_location(table, "A3"), std::nullopt);
    EXPECT_EQ(move_pivot_location(table, ""), std::nullopt);
    EXPECT_EQ(move_pivot_location(table, "not a cell"), std::nullopt);
    EXPECT_EQ(move_pivot_location("<p><location firstHeaderRow=\"1\"/></p>", "E5"), std::nullopt);
}

PivotTable read_pivot(std::string_view table, std::string_view definition, std::string_view records) {
    PivotTable p;
    p.id = "lida";
    p.target_cell = "A3";
    PivotRawParts raw;
    raw.table_xml.assign(table.begin(), table.end());
    raw.cache_definition_xml.assign(definition.begin(), definition.end());
    raw.records_xml.assign(records.begin(), records.end());
    p.raw_parts = raw;
    return p;
}

// Pivots read from the file go back as read: one cache for identical ones, a free id for a
// clashing one, the cache number for an unreadable id, no records part when there were none.
TEST(InjectPivotTables, ReadPivotsWrittenBack) {
    PackageEntries p = package({{"[Content_Types].xml", R"(<Types></Types>)"},
                                {"xl/workbook.xml", R"(<workbook><sheets/></workbook>)"},
                                {"xl/worksheets/sheet1.xml", std::string(kPivotSheet)}});
    Workbook wb = pivot_parts_workbook({"A1:B3"});  // a created pivot, written after the read ones
    Sheet& sheet = wb.sheets[0];
    const std::string t5 = R"(<pivotTableDefinition cacheId="5"><location ref="A3:B5"/></pivotTableDefinition>)";
    sheet.pivot_tables.push_back(read_pivot(t5, "<def1/>", "<rec1/>"));
    sheet.pivot_tables.push_back(read_pivot(t5, "<def1/>", "<rec1/>"));
    sheet.pivot_tables.push_back(read_pivot(t5, "<def2/>", ""));
    sheet.pivot_tables.push_back(read_pivot(R"(<pivotTableDefinition cacheId="x"/>)", "<def3/>", "<rec3/>"));
    sheet.pivot_tables.push_back(read_pivot("", "<def4/>", "<rec4/>"));  // incomplete: left out
    FidelityScope scope;
    ASSERT_TRUE(inject_pivot_tables(p, wb));
    const auto warnings = scope.take_fidelity_report();

    EXPECT_EQ(text(p, "xl/pivotTables/pivotTable1.xml"), t5);
    EXPECT_EQ(text(p, "xl/pivotTables/pivotTable2.xml"), t5);
    EXPECT_NE(text(p, "xl/pivotTables/_rels/pivotTable2.xml.rels").find("pivotCacheDefinition1.xml"), std::string::npos);
    EXPECT_EQ(text(p, "xl/pivotTables/pivotTable3.xml"), R"(<pivotTableDefinition cacheId="6"><location ref="A3:B5"/></pivotTableDefinition>)");
    EXPECT_EQ(text(p, "xl/pivotCache/pivotCacheDefinition2.xml"), "<def2/>");
    EXPECT_FALSE(p.contains("xl/pivotCache/pivotCacheRecords2.xml"));
    EXPECT_FALSE(p.contains("xl/pivotCache/_rels/pivotCacheDefinition2.xml.rels"));
    EXPECT_EQ(text(p, "xl/pivotTables/pivotTable4.xml"), R"(<pivotTableDefinition cacheId="x"/>)");
    EXPECT_EQ(text(p, "xl/pivotCache/pivotCacheRecords3.xml"), "<rec3/>");
    // The created pivot: numbers after the read ones, and a cache id that none of theirs takes.
    EXPECT_NE(text(p, "xl/pivotTables/pivotTable5.xml").find(R"(cacheId="4")"), std::string::npos);
    EXPECT_FALSE(p.contains("xl/pivotTables/pivotTable6.xml"));
    EXPECT_EQ(text(p, "xl/workbook.xml"),
              R"(<workbook><sheets/><pivotCaches><pivotCache cacheId="5" r:id="rId1"/><pivotCache cacheId="6" r:id="rId2"/>)"
              R"(<pivotCache cacheId="3" r:id="rId3"/><pivotCache cacheId="4" r:id="rId4"/></pivotCaches></workbook>)");
    const std::string rels = text(p, "xl/worksheets/_rels/sheet1.xml.rels");
    EXPECT_NE(rels.find(R"(Id="rIdPivotExt4")"), std::string::npos);
    EXPECT_NE(rels.find(R"(Id="rIdPivot1")"), std::string::npos);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].kind, "pivot_cache_id_ilegivel");
    EXPECT_EQ(warnings[0].location, "xl/pivotTables/pivotTable4.xml");
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess

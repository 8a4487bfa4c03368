// Table parts written into the saved package: part numbers and table ids that never clash with
// what the file kept, the sheet's relationships and <tableParts>, content types, and the start-tag
// helpers the pass reads ids with.
#include "sheets/xml_postprocess/table_parts.hpp"

#include "sheets/tests/xml_postprocess/entries_fixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace ondrel::sheets::xml_postprocess {
namespace {

using styles::testing::Entries;
using testing::package;
using testing::text;
using writer::PackageEntries;

constexpr std::string_view kTableTypes = R"(<Types xmlns="urn:ct"></Types>)";
constexpr std::string_view kTableSheet =
    R"(<worksheet xmlns="urn:main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheetData/></worksheet>)";

Bytes table_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

SheetsTable kept_table(std::string_view xml, std::string_view rels = {}) {
    SheetsTable t;
    t.name = "T";
    t.range = "A1:B3";
    t.raw_xml = table_bytes(xml);
    t.raw_rels_xml = table_bytes(rels);
    return t;
}

std::string table_rel_text(std::string_view id, std::string_view target) {
    return fmt::format(R"(<Relationship Id="{}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/table" Target="{}"/>)",
                       id, target);
}

TEST(TablePartHelpers, StartTagsAttributesAndIds) {
    EXPECT_EQ(find_open_tag(R"(<x/><table id="3" ref="A1"><y/>)", "<table"), R"(<table id="3" ref="A1">)");
    EXPECT_EQ(find_open_tag("<table id=", "<table"), std::nullopt);
    EXPECT_EQ(find_open_tag("<other/>", "<table"), std::nullopt);

    struct AttrCase {
        std::string_view xml;
        std::string_view name;
        std::optional<std::string> want;
    };
    const AttrCase attrs[] = {
        {R"(<table xr:uid="u" id="7">)", "id", "7"},        // a longer name ending in "id" is not it
        {"<table\n\tid=\"8\">", "id", "8"},                  // after a line break or a tab
        {R"(<table name="a&amp;b">)", "name", "a&b"},        // unescaped
        {R"(id="1" rest)", "id", "1"},                       // at the start of the text
        {R"(<table displayName="x">)", "name", std::nullopt},
        {R"(<table id="9)", "id", std::nullopt},             // no closing quote
    };
    for (const AttrCase& c : attrs) EXPECT_EQ(get_xml_attr(c.xml, c.name), c.want) << c.xml;

    EXPECT_EQ(set_xml_attr(R"(<table xr:uid="u" id="1" ref="A1">)", "id", "12"), R"(<table xr:uid="u" id="12" ref="A1">)");
    EXPECT_EQ(set_xml_attr(R"(<table name="a">)", "name", R"(<"&>)"), R"(<table name="&lt;&quot;&amp;&gt;">)");
    EXPECT_EQ(set_xml_attr(R"(<table xr:uid="u">)", "id", "1"), std::nullopt);

    struct IdCase {
        std::string_view xml;
        std::optional<std::uint32_t> want;
    };
    const IdCase ids[] = {
        {R"(<?xml version="1.0"?><table xmlns="urn:m" id="5" name="T">)", 5u},
        {R"(<table id="+6">)", 6u},
        {R"(<table id="4294967295">)", 4294967295u},
        {R"(<table id="4294967296">)", std::nullopt},
        {R"(<table id="-1">)", std::nullopt},
        {R"(<table id="+">)", std::nullopt},
        {R"(<table id="">)", std::nullopt},
        {R"(<table id="1a">)", std::nullopt},
        {R"(<table name="T">)", std::nullopt},
        {"<table id=\"3\" name=\"\xff\">", std::nullopt},  // not UTF-8
    };
    for (const IdCase& c : ids) EXPECT_EQ(table_xml_id(c.xml), c.want) << c.xml;
}

TEST(InjectTables, WorkbookWithoutTablesLeavesPackageAlone) {
    PackageEntries p = package({{"[Content_Types].xml", std::string(kTableTypes)}, {"xl/worksheets/sheet1.xml", std::string(kTableSheet)}});
    Workbook wb;
    wb.sheets.resize(2);
    ASSERT_TRUE(inject_tables(p, wb));
    EXPECT_EQ(p.names(), (std::vector<std::string>{"[Content_Types].xml", "xl/worksheets/sheet1.xml"}));
    EXPECT_EQ(text(p, "xl/worksheets/sheet1.xml"), kTableSheet);
    EXPECT_EQ(text(p, "[Content_Types].xml"), kTableTypes);
}

TEST(InjectTables, FirstTableMakesPartRelationshipsAndOverride) {
    PackageEntries p = package({{"[Content_Types].xml", std::string(kTableTypes)}, {"xl/worksheets/sheet1.xml", std::string(kTableSheet)}});
    Workbook wb;
    wb.sheets.resize(1);
    const std::string xml = R"(<table xmlns="urn:main" id="1" name="T" ref="A1:B3"/>)";
    wb.sheets[0].tables = {kept_table(xml, "<Relationships/>")};
    ASSERT_TRUE(inject_tables(p, wb));

    EXPECT_EQ(text(p, "xl/tables/table1.xml"), xml);
    EXPECT_EQ(text(p, "xl/tables/_rels/table1.xml.rels"), "<Relationships/>");
    EXPECT_EQ(text(p, "xl/worksheets/_rels/sheet1.xml.rels"),
              R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
              R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
                  table_rel_text("rIdTable1", "../tables/table1.xml") + "</Relationships>");
    EXPECT_EQ(text(p, "xl/worksheets/sheet1.xml"),
              R"(<worksheet xmlns="urn:main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheetData/>)"
              R"(<tableParts count="1"><tablePart r:id="rIdTable1"/></tableParts></worksheet>)");
    EXPECT_EQ(text(p, "[Content_Types].xml"),
              R"(<Types xmlns="urn:ct"><Override PartName="/xl/tables/table1.xml" )"
              R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml"/></Types>)");
}

// Numbers run in one sequence over the sheets, after every table part already in the package or
// kept from the file; a clashing id takes the spare id; a sheet without XML uses no number.
TEST(InjectTables, NumbersAndIdsNeverClash) {
    PackageEntries p = package({{"[Content_Types].xml", std::string(kTableTypes)},
                                {"xl/worksheets/sheet1.xml", std::string(kTableSheet)},
                                {"xl/worksheets/sheet3.xml", std::string(kTableSheet)},
                                {"xl/worksheets/_rels/sheet3.xml.rels",
                                 R"(<Relationships><Relationship Id="rIdTable1" Target="x"/></Relationships>)"},
                                {"xl/tables/table2.xml", "<table id=\"40\"/>"}});
    Workbook wb;
    wb.sheets.resize(3);
    wb.preserved_parts.parts["xl/tables/table3.xml"] = table_bytes(R"(<table id="2"/>)");
    wb.preserved_parts.parts["xl/tables/tableX.xml"] = table_bytes(R"(<table id="90"/>)");
    wb.sheets[0].tables = {kept_table(R"(<table id="2" name="A"/>)"), kept_table(R"(<table id="5" name="B"/>)")};
    wb.sheets[1].tables = {kept_table(R"(<table id="6"/>)")};  // sheet2.xml is missing
    wb.sheets[2].tables = {kept_table(R"(<table id="5" name="C"><x/><table id="5" name="C"></table>)")};
    ASSERT_TRUE(inject_tables(p, wb));

    // Largest number 3, largest id 90, four tables: the spare ids start at 95.
    EXPECT_EQ(text(p, "xl/tables/table4.xml"), R"(<table id="95" name="A"/>)");
    EXPECT_EQ(text(p, "xl/tables/table5.xml"), R"(<table id="5" name="B"/>)");
    EXPECT_EQ(text(p, "xl/tables/table6.xml"), R"(<table id="96" name="C"><x/><table id="96" name="C"></table>)");
    EXPECT_EQ(text(p, "xl/tables/table7.xml"), "<absent>");
    EXPECT_NE(text(p, "xl/worksheets/_rels/sheet1.xml.rels").find(table_rel_text("rIdTable2", "../tables/table5.xml")),
              std::string::npos);
    const std::string rels3 = text(p, "xl/worksheets/_rels/sheet3.xml.rels");
    EXPECT_EQ(rels3, R"(<Relationships><Relationship Id="rIdTable1" Target="x"/>)" +
                         table_rel_text("rIdTable2", "../tables/table6.xml") + "</Relationships>");
    EXPECT_NE(text(p, "xl/worksheets/sheet3.xml").find(R"(<tableParts count="1"><tablePart r:id="rIdTable2"/></tableParts>)"),
              std::string::npos);
    const std::string types = text(p, "[Content_Types].xml");
    for (int n : {4, 5, 6}) EXPECT_NE(types.find(fmt::format("/xl/tables/table{}.xml", n)), std::string::npos) << n;
    EXPECT_EQ(types.find("/xl/tables/table7.xml"), std::string::npos);
}

TEST(InjectTables, ModelledTableWithoutWriterUsesNoNumber) {
    PackageEntries p = package({{"[Content_Types].xml", std::string(kTableTypes)}, {"xl/worksheets/sheet1.xml", std::string(kTableSheet)}});
    Workbook wb;
    wb.sheets.resize(1);
    SheetsTable made;
    made.name = "Nova";
    made.range = "not a range";
    wb.sheets[0].tables = {made, kept_table(R"(<table id="1"/>)")};
    ASSERT_TRUE(inject_tables(p, wb));
    EXPECT_EQ(text(p, "xl/tables/table1.xml"), R"(<table id="1"/>)");
    EXPECT_EQ(text(p, "xl/tables/table2.xml"), "<absent>");
    EXPECT_NE(text(p, "xl/worksheets/sheet1.xml").find(R"(<tableParts count="1">)"), std::string::npos);
}

TEST(InjectTables, TablePartsBlockReplacedAtItsPlace) {
    struct Case {
        std::string_view name;
        std::string body;
        std::string want;
    };
    const std::string block = R"(<tableParts count="1"><tablePart r:id="rIdTable1"/></tableParts>)";
    const std::string cf = R"(<conditionalFormatting><cfRule><extLst><ext/></extLst></cfRule></conditionalFormatting>)";
    const Case cases[] = {
        {"old block", R"(<sheetData/><tableParts count="1"><tablePart r:id="rId3"/></tableParts>)", "<sheetData/>" + block},
        {"self-closing", R"(<sheetData/><tableParts count="0"/>)", "<sheetData/>" + block},
        {"before extLst", R"(<sheetData/><extLst><ext/></extLst>)", "<sheetData/>" + block + "<extLst><ext/></extLst>"},
        {"not inside a rule", "<sheetData/>" + cf, "<sheetData/>" + cf + block},
    };
    for (const Case& c : cases) {
        const std::string open =
            R"(<worksheet xmlns="urn:main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)";
        PackageEntries p = package({{"[Content_Types].xml", std::string(kTableTypes)},
                                    {"xl/worksheets/sheet1.xml", open + c.body + "</worksheet>"}});
        Workbook wb;
        wb.sheets.resize(1);
        wb.sheets[0].tables = {kept_table(R"(<table id="1"/>)")};
        ASSERT_TRUE(inject_tables(p, wb)) << c.name;
        EXPECT_EQ(text(p, "xl/worksheets/sheet1.xml"), open + c.want + "</worksheet>") << c.name;
    }
}

TEST(InjectTables, PartsThatAreNotUtf8) {
    Workbook wb;
    wb.sheets.resize(1);
    wb.sheets[0].tables = {kept_table(R"(<table id="1"/>)")};

    PackageEntries bad_sheet = package({{"[Content_Types].xml", std::string(kTableTypes)}, {"xl/worksheets/sheet1.xml", "<worksheet>\xff</worksheet>"}});
    const auto sheet_failed = inject_tables(bad_sheet, wb);
    ASSERT_FALSE(sheet_failed);
    EXPECT_NE(sheet_failed.error().message().find("xl/worksheets/sheet1.xml"), std::string::npos);

    PackageEntries bad_types = package({{"[Content_Types].xml", "<Types>\xfe</Types>"}, {"xl/worksheets/sheet1.xml", std::string(kTableSheet)}});
    const auto types_failed = inject_tables(bad_types, wb);
    ASSERT_FALSE(types_failed);
    EXPECT_NE(types_failed.error().message().find("[Content_Types].xml"), std::string::npos);

    // Without content types the parts are written, undeclared.
    PackageEntries no_types = package({{"xl/worksheets/sheet1.xml", std::string(kTableSheet)}});
    ASSERT_TRUE(inject_tables(no_types, wb));
    EXPECT_EQ(text(no_types, "xl/tables/table1.xml"), R"(<table id="1"/>)");
    EXPECT_FALSE(no_types.contains("[Content_Types].xml"));
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess

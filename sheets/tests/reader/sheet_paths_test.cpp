#include "sheets/reader/sheet_paths.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::reader {
namespace {

using namespace ondrel::sheets::styles::testing;

TEST(SheetPaths, ResolvedThroughTheWorkbookRelationships) {
    const auto pkg = open_package({
        {"xl/workbook.xml", workbook_xml({"rId1", "", "rId3", "rId4", "rId9", "rId5"})},
        {"xl/_rels/workbook.xml.rels",
         workbook_rels({{"rId1", "worksheets/sheet1.xml"},
                        {"rId3", "/xl/worksheets/sheet2.xml"},
                        {"rId4", "http://example.com/x.xml", true},
                        {"rId5", "..\\xl\\.\\worksheets\\Sheet3.xml"}})},
    });
    EXPECT_EQ(sheet_part_paths(pkg),
              (std::vector<std::string>{"xl/worksheets/sheet1.xml", "", "xl/worksheets/sheet2.xml", "", "",
                                        "xl/worksheets/Sheet3.xml"}));
    EXPECT_EQ(sheet_part_path(pkg, 2), "xl/worksheets/sheet2.xml");
    EXPECT_EQ(sheet_part_path(pkg, 1), std::nullopt);
    EXPECT_EQ(sheet_part_path(pkg, 6), std::nullopt);
}

TEST(SheetPaths, MissingPartsGiveEmptyPaths) {
    EXPECT_TRUE(sheet_part_paths(open_package({{"xl/styles.xml", "<styleSheet/>"}})).empty());
    // Without relationships every sheet keeps its position with an empty path.
    EXPECT_EQ(sheet_part_paths(open_package({{"xl/workbook.xml", workbook_xml({"rId1", "rId2"})}})),
              (std::vector<std::string>{"", ""}));
}

TEST(SheetPaths, SheetListBeyondThePrefixIsReadWhole) {
    // A comment of 300 KiB ahead of the sheet list pushes it past the first 256 KiB.
    std::string wb = workbook_xml({"rId1", "rId2"});
    wb.insert(wb.find("<sheets>"), "<!--" + std::string(300 * 1024, 'x') + "-->");
    const auto pkg = open_package({
        {"xl/workbook.xml", wb},
        {"xl/_rels/workbook.xml.rels", workbook_rels({{"rId1", "worksheets/a.xml"}, {"rId2", "worksheets/b.xml"}})},
    });
    EXPECT_EQ(sheet_part_paths(pkg), (std::vector<std::string>{"xl/worksheets/a.xml", "xl/worksheets/b.xml"}));
}

TEST(SheetPaths, IdScanStopsAtTheEndOfTheListOrAtAFault) {
    const struct {
        const char* what;
        std::string xml;
        std::vector<std::string> ids;
        bool complete;
    } cases[] = {
        {"prefixed and bare ids", "<sheets><sheet r:id=\"rId1\"/><sheet id=\"a&amp;b\"/></sheets><sheet r:id=\"z\"/>",
         {"rId1", "a&b"}, true},
        {"empty list", "<workbook><sheets/></workbook>", {}, true},
        {"cut inside a tag", "<sheets><sheet r:id=\"rId1\"/><sheet r:i", {"rId1"}, false},
        {"no end of the list", "<sheets><sheet r:id=\"rId1\"/>", {"rId1"}, false},
        {"malformed attribute skipped", "<sheets><sheet name r:id=\"rId7\"/></sheets>", {"rId7"}, true},
        {"value not UTF-8", "<sheets><sheet r:id=\"\xff\"/></sheets>", {""}, true},
    };
    for (const auto& c : cases) {
        const SheetIdScan s = scan_workbook_sheet_ids(c.xml);
        EXPECT_EQ(s.ids, c.ids) << c.what;
        EXPECT_EQ(s.complete, c.complete) << c.what;
    }
}

TEST(SheetPaths, StripSheetData) {
    const struct {
        const char* what;
        std::string in;
        std::string out;
    } cases[] = {
        {"cut whole, white space kept",
         "<worksheet> <sheetData><row/></sheetData>\n<pageSetup/></worksheet>", "<worksheet> \n<pageSetup/></worksheet>"},
        {"first opening to last closing", "<a><sheetData>1</sheetData>x</sheetData><b/></a>", "<a><b/></a>"},
        {"self-closing, no closing tag", "<worksheet><sheetData/><cols/></worksheet>",
         "<worksheet><sheetData/><cols/></worksheet>"},
        {"truncated", "<worksheet><sheetData><row>", "<worksheet><sheetData><row>"},
        {"closing before opening", "</sheetData><sheetData>", "</sheetData><sheetData>"},
        {"short", "<sheetData", "<sheetData"},
    };
    for (const auto& c : cases) EXPECT_EQ(strip_sheet_data(c.in), c.out) << c.what;
}

TEST(SheetPaths, SheetXmlWithoutData) {
    const auto bytes = make_package({
        {"xl/workbook.xml", workbook_xml({"rId1", "rId2"})},
        {"xl/_rels/workbook.xml.rels",
         workbook_rels({{"rId1", "worksheets/sheet1.xml"}, {"rId2", "worksheets/missing.xml"}})},
        {"xl/worksheets/sheet1.xml", worksheet_xml("<pageMargins left=\"1\"/>")},
    });
    auto one = read_sheet_xml_without_data(bytes, 0);
    ASSERT_TRUE(one && *one);
    EXPECT_EQ((*one)->part, "xl/worksheets/sheet1.xml");
    EXPECT_EQ((*one)->xml.find("sheetData"), std::string::npos);
    EXPECT_NE((*one)->xml.find("<pageMargins left=\"1\"/>"), std::string::npos);
    EXPECT_TRUE((*one)->package.find("xl/workbook.xml"));

    auto missing = read_sheet_xml_without_data(bytes, 1);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);

    auto not_zip = read_sheet_xml_without_data(std::make_shared<const std::string>("not a zip"), 0);
    ASSERT_FALSE(not_zip);
    EXPECT_EQ(not_zip.error().kind, zip::PackageReadError::Kind::Zip);
}

}  // namespace
}  // namespace ondrel::sheets::reader

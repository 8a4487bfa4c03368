#include "sheets/reader/caixa_das_parts.hpp"

#include "core/zip/package.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::reader {
namespace {

using styles::testing::Entries;
using styles::testing::make_package;

std::string rels_part(const std::string& body) { return "<Relationships>" + body + "</Relationships>"; }
std::string rel(const std::string& id, const std::string& target, bool external = false) {
    return "<Relationship Id=\"" + id + "\" Type=\"t\" Target=\"" + target + "\"" +
           (external ? " TargetMode=\"External\"" : "") + "/>";
}

std::vector<std::string> names_of(const std::shared_ptr<const std::string>& bytes) {
    std::vector<std::string> out;
    const auto package = zip::open_package(bytes);
    for (const zip::Entry& e : package->entries()) out.push_back(e.name);
    return out;
}

std::string entry(const std::shared_ptr<const std::string>& bytes, std::string_view name) {
    return *zip::read_zip_entry(*zip::open_package(bytes), name);
}

TEST(CaixaDasParts, EntriesTakeTheCaseOfTheirReferences) {
    const auto bytes = make_package({
        {"[Content_Types].xml", "<Types><Default Extension=\"XML\" ContentType=\"a\"/>"
                                "<Override PartName=\"//xl/worksheets/Sheet1.xml\" ContentType=\"w\"/>"
                                "<Override PartName=\"xl/Workbook.xml\" ContentType=\"b\"/></Types>"},
        {"xl/_rels/workbook.xml.rels", rels_part(rel("rId1", "worksheets/sheet1.xml") + rel("rId2", "WORKSHEETS/SHEET1.XML") +
                                            rel("rId3", "Media/x.png", true))},
        {"xl/workbook.xml", "<workbook/>"},
        {"xl/worksheets/Sheet1.xml", "<worksheet/>"},
        {"xl/worksheets/_rels/Sheet1.xml.rels", rels_part("")},
        {"xl/media/X.png", "png"},
    });
    const auto aligned = align_part_name_case(bytes);
    const auto reopened = zip::open_package(aligned);
    ASSERT_TRUE(reopened) << reopened.error().message();
    EXPECT_EQ(names_of(aligned),
              (std::vector<std::string>{"[Content_Types].xml", "xl/_rels/workbook.xml.rels", "xl/workbook.xml",
                                        "xl/worksheets/sheet1.xml", "xl/worksheets/_rels/sheet1.xml.rels",
                                        "xl/media/X.png"}));
    EXPECT_EQ(entry(aligned, "[Content_Types].xml"),
              "<Types><Default Extension=\"XML\" ContentType=\"a\"/>"
              "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"w\"/>"
              "<Override PartName=\"/xl/workbook.xml\" ContentType=\"b\"/></Types>");
    EXPECT_EQ(entry(aligned, "xl/worksheets/sheet1.xml"), "<worksheet/>");
}

TEST(CaixaDasParts, PackagesLeftAsTheyCame) {
    const std::vector<Entries> cases{
        // Names already match.
        {{"xl/_rels/workbook.xml.rels", rels_part(rel("rId1", "worksheets/sheet1.xml"))}, {"xl/worksheets/sheet1.xml", "w"}},
        // Two names equal but for case: never aligned, even when another name would need it.
        {{"xl/_rels/workbook.xml.rels", rels_part(rel("rId1", "worksheets/sheet1.xml"))},
         {"xl/worksheets/Sheet1.xml", "w"},
         {"xl/media/a.png", "1"},
         {"xl/media/A.png", "2"}},
    };
    for (const Entries& entries : cases) {
        const auto bytes = make_package(entries);
        EXPECT_EQ(align_part_name_case(bytes).get(), bytes.get());
    }
    const auto not_zip = std::make_shared<const std::string>("not a zip");
    EXPECT_EQ(align_part_name_case(not_zip).get(), not_zip.get());
}

}  // namespace
}  // namespace ondrel::sheets::reader

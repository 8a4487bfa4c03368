#include "sheets/vba.hpp"

#include "core/zip/archive.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"

#include <gtest/gtest.h>

#include <map>

namespace ondrel::sheets {
namespace {

using styles::testing::Entries;

std::string content_types(std::string_view workbook_type) {
    return "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>"
           "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + std::string(workbook_type) + "\"/>"
           "<Override PARTNAME=\"/xl/vbaProject.bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>"
           "<Override PartName=\"/xl/vbaProject.bin2\" ContentType=\"x\"/>"
           "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"s\"/></Types>";
}

constexpr std::string_view kSheetRel =
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>";
constexpr std::string_view kVbaRel =
    "<Relationship Id=\"rId9\" Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProject\" "
    "Target=\"vbaProject.bin\"/>";

std::string workbook_rels() {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           std::string(kSheetRel) + std::string(kVbaRel) + "</Relationships>";
}

std::map<std::string, std::string> entries_of(const std::string& bytes) {
    auto archive = zip::Archive::open_view(bytes);
    EXPECT_TRUE(archive);
    std::map<std::string, std::string> out;
    if (!archive) return out;
    for (std::size_t i = 0; i < archive->entries().size(); ++i) {
        out[archive->entries()[i].name] = archive->read_up_to(i, 1 << 20)->bytes;
    }
    return out;
}

Entries macro_package(std::string_view workbook_type) {
    return {{"[Content_Types].xml", content_types(workbook_type)},
            {"xl/workbook.xml", "<workbook/>"},
            {"xl/_rels/workbook.xml.rels", workbook_rels()},
            {"XL/VBAPROJECT.BIN", std::string("\xD0\xCF\x11\xE0\x00\x01", 6)},
            {"xl/vbaProjectSignature.bin", "sig"},
            {"xl/vbaProject.bin2", "outro"}};
}

TEST(MacroEnabledParts, MacroTargetKeepsTheProjectAndDeclaresTheMacroType) {
    const std::string plain = *styles::testing::make_package(macro_package(kPlainWorkbookType));
    auto saved = apply_macro_enabled_parts(plain, true);
    ASSERT_TRUE(saved);
    auto entries = entries_of(*saved);
    EXPECT_EQ(entries["[Content_Types].xml"], content_types(kMacroEnabledWorkbookType));
    EXPECT_EQ(entries["XL/VBAPROJECT.BIN"], std::string("\xD0\xCF\x11\xE0\x00\x01", 6));

    const std::string already = *styles::testing::make_package(macro_package(kMacroEnabledWorkbookType));
    EXPECT_EQ(apply_macro_enabled_parts(already, true), already);
    const std::string no_types = *styles::testing::make_package({{"xl/workbook.xml", "<workbook/>"}});
    EXPECT_EQ(apply_macro_enabled_parts(no_types, true), no_types);
}

TEST(MacroEnabledParts, OtherTargetsLoseTheProjectItsOverridesAndItsRelationship) {
    const std::string macro = *styles::testing::make_package(macro_package(kMacroEnabledWorkbookType));
    auto saved = apply_macro_enabled_parts(macro, false);
    ASSERT_TRUE(saved);
    auto entries = entries_of(*saved);
    EXPECT_FALSE(entries.contains("XL/VBAPROJECT.BIN"));
    EXPECT_FALSE(entries.contains("xl/vbaProjectSignature.bin"));
    EXPECT_EQ(entries["xl/vbaProject.bin2"], "outro");
    EXPECT_EQ(entries["[Content_Types].xml"],
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>"
              "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + std::string(kPlainWorkbookType) + "\"/>"
              "<Override PartName=\"/xl/vbaProject.bin2\" ContentType=\"x\"/>"
              "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"s\"/></Types>");
    EXPECT_EQ(entries["xl/_rels/workbook.xml.rels"],
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                  std::string(kSheetRel) + "</Relationships>");

    const std::string clean = *styles::testing::make_package(
        {{"[Content_Types].xml", "<Types><Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
                                     std::string(kPlainWorkbookType) + "\"/></Types>"},
         {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Target=\"a\"/><Relationship "}});
    EXPECT_EQ(apply_macro_enabled_parts(clean, false), clean);
    auto broken = apply_macro_enabled_parts("não é um zip", false);
    ASSERT_FALSE(broken);
    EXPECT_TRUE(std::holds_alternative<PostProcessError::Open>(broken.error().v));
}

}  // namespace
}  // namespace ondrel::sheets

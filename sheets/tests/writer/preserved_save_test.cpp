// A workbook carrying kept parts saved through the whole writer: the parts come back with their
// content types and relationships, two saves give the same entries in the same order with the
// same bytes, and a workbook made in the application gains nothing.
#include "sheets/writer/workbook_writer.hpp"

#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"

#include <gtest/gtest.h>

#include <map>

namespace ondrel::sheets::writer {
namespace {

Bytes as_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::vector<std::pair<std::string, std::string>> unpacked(const std::string& package) {
    std::vector<std::pair<std::string, std::string>> out;
    auto archive = zip::Archive::open(std::make_shared<const std::string>(package));
    EXPECT_TRUE(archive);
    if (!archive) return out;
    for (const zip::Entry& e : archive->entries()) out.emplace_back(e.name, *zip::read_zip_entry(*archive, e.name));
    return out;
}

Workbook with_sheets(std::size_t n) {
    Workbook wb;
    for (std::size_t i = 0; i < n; ++i) {
        Sheet s;
        s.name = "Aba" + std::to_string(i + 1);
        s.rows_loaded = true;
        std::vector<Row> rows(1);
        rows[0].cells.emplace_back(CellValue::number(static_cast<double>(i)));
        s.rows = RowList(std::move(rows));
        wb.sheets.push_back(std::move(s));
    }
    return wb;
}

TEST(PreservedSave, KeptPartsComeBackTheSameEverySave) {
    Workbook wb = with_sheets(3);
    PreservedParts& kept = wb.preserved_parts;
    for (int i = 1; i <= 12; ++i) {
        kept.parts["xl/media/image" + std::to_string(i) + ".png"] = as_bytes("PNG" + std::to_string(i));
        kept.parts["xl/drawings/drawing" + std::to_string(i) + ".xml"] = as_bytes("<xdr:wsDr/>");
        kept.content_types["/xl/drawings/drawing" + std::to_string(i) + ".xml"] = "application/vnd.openxmlformats-officedocument.drawing+xml";
    }
    kept.parts["xl/vbaProject.bin"] = as_bytes("VBA");
    kept.content_types["__default:png"] = "image/png";
    kept.content_types["__default:bin"] = "application/vnd.ms-office.vbaProject";
    kept.extra_relationships["xl/_rels/workbook.xml.rels"] = {
        R"(<Relationship Id="rId1" Type="http://schemas.microsoft.com/office/2006/relationships/vbaProject" Target="vbaProject.bin"/>)"};
    for (std::uint64_t s = 0; s < 3; ++s) kept.sheet_drawing_targets[s] = "../drawings/drawing" + std::to_string(s + 1) + ".xml";

    const auto first = write_workbook(wb);
    const auto second = write_workbook(wb);
    ASSERT_TRUE(first && second);
    const auto a = unpacked(*first);
    EXPECT_EQ(a, unpacked(*second));
    const std::map<std::string, std::string> by_name(a.begin(), a.end());
    EXPECT_EQ(by_name.at("xl/media/image7.png"), "PNG7");
    EXPECT_EQ(by_name.at("xl/vbaProject.bin"), "VBA");
    EXPECT_NE(by_name.at("[Content_Types].xml").find(R"(<Default Extension="png" ContentType="image/png"/>)"), std::string::npos);
    EXPECT_NE(by_name.at("[Content_Types].xml").find(R"(PartName="/xl/drawings/drawing12.xml")"), std::string::npos);
    EXPECT_NE(by_name.at("xl/_rels/workbook.xml.rels").find(R"(Target="vbaProject.bin")"), std::string::npos);
    EXPECT_NE(by_name.at("xl/worksheets/sheet3.xml").find(R"(<drawing r:id=")"), std::string::npos);
    EXPECT_NE(by_name.at("xl/worksheets/_rels/sheet3.xml.rels").find(R"(Target="../drawings/drawing3.xml")"), std::string::npos);

    // Nothing kept: the library's package, with no part of ours.
    const auto plain = write_workbook(with_sheets(1));
    ASSERT_TRUE(plain);
    for (const auto& [name, bytes] : unpacked(*plain)) {
        EXPECT_FALSE(name.starts_with("xl/media/") || name.starts_with("xl/drawings/")) << name;
    }
}

}  // namespace
}  // namespace ondrel::sheets::writer

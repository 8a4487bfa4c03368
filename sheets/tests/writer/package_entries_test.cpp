// The written package opened for the save steps and closed again: untouched entries keep their
// compressed bytes, edited and appended ones are written anew, a part that is not UTF-8 stops the
// step that opens it; and the rebuild with renamed entries.
#include "sheets/writer/package_entries.hpp"
#include "sheets/writer/repack.hpp"

#include "core/time/clock.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "core/zip/writer.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace ondrel::sheets::writer {
namespace {

std::string package() {
    zip::Writer zip(time::system_clock());
    EXPECT_TRUE(zip.add("[Content_Types].xml", "<Types/>"));
    EXPECT_TRUE(zip.add("xl/worksheets/sheet1.xml", std::string(100000, 'x'), {.method = zip::Method::Deflate, .level = 9}));
    EXPECT_TRUE(zip.add("xl/bad.xml", "\xff\xfe"));
    EXPECT_TRUE(zip.add("xl/workbook.xml", "<workbook/>"));
    return *zip.finish();
}

zip::Archive open(const std::string& bytes) {
    auto archive = zip::Archive::open(std::make_shared<const std::string>(bytes));
    EXPECT_TRUE(archive);
    return std::move(*archive);
}

TEST(PackageEntries, EditsAppendsAndRawCopies) {
    const std::string source = package();
    auto entries = PackageEntries::read(source);
    ASSERT_TRUE(entries);
    auto workbook = entries->text("xl/workbook.xml");
    ASSERT_TRUE(workbook && *workbook);
    **workbook = "<workbook><calcPr/></workbook>";
    entries->put("xl/new.xml", "<novo/>");
    EXPECT_EQ(*entries->text("xl/missing.xml"), nullptr);

    const auto bad = entries->text("xl/bad.xml");
    ASSERT_FALSE(bad);
    EXPECT_EQ(XlsxWriteError{XlsxWriteError::PostProcess{bad.error()}}.message(),
              "falha ao pós-processar .xlsx: conteúdo de \"xl/bad.xml\" não é UTF-8 — sheet XML corrompido?");

    const auto written = entries->write();
    ASSERT_TRUE(written);
    const zip::Archive before = open(source);
    const zip::Archive after = open(*written);
    ASSERT_EQ(after.entries().size(), 5u);
    EXPECT_EQ(after.entries()[1].name, "xl/worksheets/sheet1.xml");
    EXPECT_EQ(after.entries()[4].name, "xl/new.xml");
    // The large sheet was not opened: its compressed bytes are copied as they were.
    EXPECT_EQ(after.raw_data(1)->bytes(), before.raw_data(1)->bytes());
    EXPECT_EQ(*zip::read_zip_entry(after, "xl/workbook.xml"), "<workbook><calcPr/></workbook>");
    EXPECT_EQ(*zip::read_zip_entry(after, "xl/new.xml"), "<novo/>");
    EXPECT_EQ(*zip::read_zip_entry(after, "xl/bad.xml"), "\xff\xfe");
}

TEST(PackageEntries, ReadFailure) {
    const auto entries = PackageEntries::read("not a zip");
    ASSERT_FALSE(entries);
    EXPECT_TRUE(entries.error().message().starts_with("falha ao abrir ZIP do .xlsx para pós-processamento: "));
}

TEST(PackageEntries, RepackWithRenames) {
    const std::string source = package();
    const zip::Archive archive = open(source);
    const auto same = repack_with_renames(archive, {}, std::nullopt);
    ASSERT_TRUE(same);
    const zip::Archive copy = open(*same);
    ASSERT_EQ(copy.entries().size(), archive.entries().size());
    for (std::size_t i = 0; i < copy.entries().size(); ++i)
        EXPECT_EQ(copy.raw_data(i)->bytes(), archive.raw_data(i)->bytes()) << i;

    const auto renamed = repack_with_renames(archive, {{"xl/workbook.xml", "xl/Workbook.xml"}, {"nada", "x"}},
                                             std::string("<Types><Default/></Types>"));
    ASSERT_TRUE(renamed);
    const zip::Archive moved = open(*renamed);
    EXPECT_TRUE(zip::zip_entry_exists(moved, "xl/Workbook.xml"));
    EXPECT_FALSE(zip::zip_entry_exists(moved, "xl/workbook.xml"));
    EXPECT_EQ(*zip::read_zip_entry(moved, "[Content_Types].xml"), "<Types><Default/></Types>");
}

}  // namespace
}  // namespace ondrel::sheets::writer

// Sheet and workbook protection written from the model: attribute order and values, escaping of
// the copied verifiers, the library's element replaced at its schema place, and the parts left
// alone when there is nothing to write or nowhere to write it.
#include "sheets/xml_postprocess/protection.hpp"

#include "core/fidelity.hpp"
#include "sheets/tests/xml_postprocess/entries_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::xml_postprocess {
namespace {

using testing::package;
using testing::text;

TEST(ProtectionXml, SheetElement) {
    SheetProtection plain;
    plain.sheet = true;
    SheetProtection refused;
    refused.allow_select_locked_cells = false;
    refused.allow_select_unlocked_cells = false;
    SheetProtection full;
    full.sheet = true;
    full.spin_count = 100000;
    full.salt_value = "c2Fs";
    full.hash_value = "a&b\"c<d";
    full.algorithm_name = "SHA-512";
    full.password_hash = "CC3D";
    SheetProtectionFlags flags;
    flags.scenarios = true;
    flags.sort = false;
    flags.format_cells = true;
    full.flags = flags;
    const struct {
        std::string name;
        SheetProtection protection;
        std::string want;
    } cases[] = {
        {"plain", plain, R"(<sheetProtection sheet="1"/>)"},
        {"selections refused", refused, R"(<sheetProtection sheet="0" selectLockedCells="1" selectUnlockedCells="1"/>)"},
        {"full", full,
         R"(<sheetProtection sheet="1" password="CC3D" algorithmName="SHA-512" hashValue="a&amp;b&quot;c&lt;d" )"
         R"(saltValue="c2Fs" spinCount="100000" formatCells="1" sort="0" scenarios="1"/>)"},
    };
    for (const auto& c : cases) EXPECT_EQ(sheet_protection_xml(c.protection), c.want) << c.name;

    WorkbookProtection structure;
    structure.lock_structure = true;
    EXPECT_EQ(workbook_protection_xml(structure), R"(<workbookProtection lockStructure="1"/>)");
    WorkbookProtection hashed;
    hashed.lock_windows = hashed.lock_revision = true;
    hashed.password_hash = "ABCD";
    hashed.algorithm_name = "SHA-512";
    hashed.hash_value = "h";
    hashed.salt_value = "s";
    hashed.spin_count = 7;
    EXPECT_EQ(workbook_protection_xml(hashed),
              R"(<workbookProtection lockWindows="1" lockRevision="1" workbookPassword="ABCD" )"
              R"(workbookAlgorithmName="SHA-512" workbookHashValue="h" workbookSaltValue="s" workbookSpinCount="7"/>)");
    EXPECT_FALSE(workbook_protection_set(WorkbookProtection{}));
    EXPECT_FALSE(workbook_protection_set(std::nullopt));
}

TEST(ProtectionXml, PlaceInTheParts) {
    const std::string element = R"(<sheetProtection sheet="1"/>)";
    const struct {
        std::string name, sheet, want;
    } cases[] = {
        {"library element replaced before the filter",
         R"(<worksheet><sheetData/><sheetProtection sheet="1" objects="1" scenarios="1"/><autoFilter ref="A1"/></worksheet>)",
         R"(<worksheet><sheetData/><sheetProtection sheet="1"/><autoFilter ref="A1"/></worksheet>)"},
        {"before the margins", R"(<worksheet><sheetData/><pageMargins/></worksheet>)",
         R"(<worksheet><sheetData/><sheetProtection sheet="1"/><pageMargins/></worksheet>)"},
        {"before the end", R"(<worksheet><sheetData/></worksheet>)",
         R"(<worksheet><sheetData/><sheetProtection sheet="1"/></worksheet>)"},
        {"no place keeps the old element", R"(<other><sheetProtection sheet="0"/></other>)",
         R"(<other><sheetProtection sheet="0"/></other>)"},
    };
    for (const auto& c : cases) EXPECT_EQ(replace_sheet_protection(c.sheet, element), c.want) << c.name;

    Workbook wb;
    for (int i = 0; i < 3; ++i) {
        Sheet s;
        s.rows_loaded = true;
        wb.sheets.push_back(std::move(s));
    }
    wb.sheets[0].protection = SheetProtection{};
    wb.sheets[2].protection = SheetProtection{};
    wb.sheets[2].protection->sheet = true;
    auto p = package({{"xl/worksheets/sheet3.xml", "<worksheet><sheetData/></worksheet>"},
                      {"xl/workbook.xml", R"(<workbook xmlns="m"><workbookPr/><bookViews/><sheets/></workbook>)"}});
    ASSERT_TRUE(inject_protection_into_sheet_xml(p, wb));  // sheet1 is missing: skipped
    EXPECT_EQ(text(p, "xl/worksheets/sheet3.xml"), R"(<worksheet><sheetData/><sheetProtection sheet="1"/></worksheet>)");

    ASSERT_TRUE(inject_workbook_protection(p, wb));
    EXPECT_EQ(text(p, "xl/workbook.xml"), R"(<workbook xmlns="m"><workbookPr/><bookViews/><sheets/></workbook>)");
    wb.protection = WorkbookProtection{};
    wb.protection->lock_structure = true;
    ASSERT_TRUE(inject_workbook_protection(p, wb));
    EXPECT_EQ(text(p, "xl/workbook.xml"),
              R"(<workbook xmlns="m"><workbookPr/><workbookProtection lockStructure="1"/><bookViews/><sheets/></workbook>)");
    ASSERT_TRUE(inject_workbook_protection(p, wb));
    EXPECT_EQ(text(p, "xl/workbook.xml"),
              R"(<workbook xmlns="m"><workbookPr/><workbookProtection lockStructure="1"/><bookViews/><sheets/></workbook>)");

    auto bare = package({{"xl/workbook.xml", R"(<workbook xmlns="m"><x/></workbook>)"}});
    ASSERT_TRUE(inject_workbook_protection(bare, wb));
    EXPECT_EQ(text(bare, "xl/workbook.xml"), R"(<workbook xmlns="m"><workbookProtection lockStructure="1"/><x/></workbook>)");

    auto odd = package({{"xl/workbook.xml", R"(<book><workbookProtection lockWindows="1"/></book>)"}});
    FidelityScope scope;
    ASSERT_TRUE(inject_workbook_protection(odd, wb));
    EXPECT_EQ(text(odd, "xl/workbook.xml"), "<book></book>");
    const auto report = scope.take_fidelity_report();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].kind, "protecao_pasta_nao_gravada");

    auto bad = package({{"xl/worksheets/sheet1.xml", "<worksheet>\xff</worksheet>"}});
    EXPECT_FALSE(inject_protection_into_sheet_xml(bad, wb));
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess

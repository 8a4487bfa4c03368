#include "sheets/styles/workbook_part.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::styles {
namespace {

std::string workbook(const std::string& body) {
    return "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + body + "</workbook>";
}

TEST(WorkbookPart, ActiveTab) {
    const struct {
        std::string body;
        std::optional<std::uint64_t> want;
    } cases[] = {
        {"<bookViews><workbookView activeTab=\" 2 \"/></bookViews><sheets/>", 2},
        {"<bookViews><workbookView activeTab=\"-1\"/></bookViews>", std::nullopt},
        {"<bookViews><workbookView activeTab=\"x\"/></bookViews>", std::nullopt},
        {"<bookViews><workbookView/><workbookView activeTab=\"1\"/></bookViews>", std::nullopt},
        {"<sheets/><bookViews><workbookView activeTab=\"1\"/></bookViews>", std::nullopt},
        {"<bookViews><workbookView activeTab=\"+18446744073709551615\"/></bookViews>", 18446744073709551615ull},
        {"<bookViews><workbookView activeTab=\"18446744073709551616\"/></bookViews>", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(read_active_tab(workbook(c.body)), c.want) << c.body;
}

TEST(WorkbookPart, SheetStates) {
    const auto got = read_sheet_state(workbook(
        "<sheets><sheet name=\"a\" state=\"veryhidden\"/><sheet name=\"b\" state=\"Hidden\"/><sheet name=\"c\"/>"
        "<sheet name=\"d\" state=\" hidden \"></sheet><sheet name=\"e\" state=\"veryHidden\"/></x>"));
    const std::vector<SheetVisibility> want{SheetVisibility::very_hidden, SheetVisibility::visible,
                                            SheetVisibility::visible, SheetVisibility::hidden,
                                            SheetVisibility::very_hidden};
    EXPECT_EQ(got, want);
}

TEST(WorkbookPart, Protection) {
    WorkbookProtection structure;
    structure.lock_structure = true;
    WorkbookProtection spin;
    spin.spin_count = 100000;
    spin.algorithm_name = "SHA-512";
    spin.hash_value = "aA==";
    const struct {
        std::string body;
        std::optional<WorkbookProtection> want;
    } cases[] = {
        {"<workbookProtection lockStructure=\"True\"/>", WorkbookProtection{}},
        {"<workbookProtection lockStructure=\"1\" workbookPassword=\"\"/>", structure},
        {"<workbookProtection workbookSpinCount=\"100000\" spinCount=\"x\" algorithmName=\"SHA-1\" "
         "workbookAlgorithmName=\"SHA-512\" workbookHashValue=\"aA==\"/>",
         spin},
        {"<sheets/>", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = read_workbook_protection(workbook(c.body));
        ASSERT_TRUE(got) << c.body;
        EXPECT_EQ(*got, c.want) << c.body;
    }
    const auto bad = read_workbook_protection("<workbook><a></b><workbookProtection/></workbook>");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().starts_with("leitor XML workbookProtection: ")) << bad.error();
}

TEST(WorkbookPart, DefinedNames) {
    const auto got = read_defined_names(workbook(
        "<definedNames><definedName name=\"Taxa\" localSheetId=\"0\" comment=\"a&amp;b &lt;'c'&gt; &quot;\">"
        "\n Plan1!$B$2 \n</definedName>"
        "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Plan1!$A$1</definedName>"
        "<definedName name=\"Oculto\" hidden=\"True\" localSheetId=\"x\">1&amp;2</definedName>"
        "<definedName name=\"Vazio\"/><definedName>semnome</definedName>"
        "<definedName name=\"Cortado\">A1</x></definedNames>"));
    NamedRange taxa;
    taxa.name = "Taxa";
    taxa.range = "Plan1!$B$2";
    taxa.local_sheet_id = 0;
    taxa.extra_attrs_xml = " comment=\"a&amp;b &lt;'c'&gt; &quot;\"";
    NamedRange oculto;
    oculto.name = "Oculto";
    oculto.range = "1&2";
    oculto.hidden = true;
    EXPECT_EQ(got, (std::vector<NamedRange>{taxa, oculto}));
}

TEST(WorkbookPart, RangeText) {
    EXPECT_EQ(format_range_ref(1, 2, 10, 27), "C2:AB11");
    EXPECT_EQ(format_range_ref(0, 0, 0, 0), "A1:A1");
    EXPECT_EQ(format_range_ref(5, 702, 0, 701), "AAA6:ZZ1");
}

}  // namespace
}  // namespace ondrel::sheets::styles

// The rename map and the sheet prefix written for one sheet or a range of sheets.
#include "sheets/xml_postprocess/sheet_renames.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::xml_postprocess {
namespace {

TEST(SheetRenames, RecordedChanges) {
    RenameMap map;
    record_sheet_rename(map, "Vendas", "Vendas");
    EXPECT_TRUE(map.empty());
    record_sheet_rename(map, "Vendas", "VENDAS");
    record_sheet_rename(map, "Plan1", "Dados");
    record_sheet_rename(map, "PLAN1", "Final");
    record_sheet_rename(map, "ÁREA", "Zona");
    record_sheet_rename(map, "X", "");
    record_sheet_rename(map, "VENDAS", "VENDAS");
    EXPECT_EQ(map, (RenameMap{{"vendas", "VENDAS"}, {"plan1", "Final"}, {"área", "Zona"}, {"x", ""}}));
}

TEST(SheetRenames, QuotedRanges) {
    const struct {
        std::vector<std::string> names;
        std::string want;
    } cases[] = {
        {{"Vendas"}, "Vendas"},
        {{"Jan", "Mar"}, "Jan:Mar"},
        {{"Jan", "Mar 2"}, "'Jan:Mar 2'"},
        {{"O'Brien"}, "'O''Brien'"},
        {{"O'Brien", "Smith"}, "'O''Brien:Smith'"},
        {{"3T"}, "'3T'"},
        {{"T3"}, "'T3'"},  // reads as a cell
        {{"R1C1"}, "'R1C1'"},
        {{"Total1"}, "Total1"},
        {{"_base"}, "_base"},
        {{"Previsão"}, "'Previsão'"},
        {{"Jan.2"}, "'Jan.2'"},
        {{"", "Vendas"}, ":Vendas"},
        {{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(quote_sheet_range(c.names), c.want) << c.want;
    EXPECT_EQ(quote_sheet_name("XFD1"), "'XFD1'");
    EXPECT_EQ(quote_sheet_name(""), "");
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess

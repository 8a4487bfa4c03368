#include "sheets/aba_fria/aba_fria.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ondrel::sheets {
namespace {

std::vector<Row> mixed_rows() {
    std::vector<Row> rows(3);
    rows[0].cells.emplace_back(CellValue::string("Região"));
    rows[0].cells.emplace_back(CellValue::number(2.5));
    rows[2].cells.emplace_back(CellValue::boolean(true));
    rows[2].cells.emplace_back(CellValue::error("#DIV/0!"));
    rows[2].cells.back().formula = "1/0";
    return rows;
}

TEST(ColdRows, ThawGivesBackTheRowsFrozen) {
    for (const auto& rows : {std::vector<Row>{}, mixed_rows()}) {
        auto blob = congelar_grade(std::make_shared<const std::vector<Row>>(rows));
        auto back = descongelar_grade(blob);
        ASSERT_TRUE(back.has_value()) << back.error();
        EXPECT_EQ(**back, rows);
    }
}

TEST(ColdRows, DamagedBlobsAreRefusedWithTheirCause) {
    const auto good = congelar_grade(std::make_shared<const std::vector<Row>>(mixed_rows()));
    std::vector<std::uint8_t> truncated_body(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<std::uint8_t> other_signature = good;
    other_signature[0] ^= 0xFF;
    // A stored deflate block holding the MessagePack nil: it inflates, but is no row list.
    std::vector<std::uint8_t> not_rows(good.begin(), good.begin() + 8);
    for (std::uint8_t b : {0x01, 0x01, 0x00, 0xFE, 0xFF, 0xC0}) not_rows.push_back(b);
    const struct {
        const char* name;
        std::vector<std::uint8_t> blob;
        std::string prefix;
    } cases[] = {
        {"empty", {}, "bytes não são uma aba fria (assinatura ausente ou truncada)"},
        {"short", {'O', 'N', 'D'}, "bytes não são uma aba fria (assinatura ausente ou truncada)"},
        {"other signature", other_signature, "bytes não são uma aba fria (assinatura ausente ou truncada)"},
        {"truncated body", truncated_body, "o corpo comprimido da aba fria não descomprime: "},
        {"not rows", not_rows, "o corpo da aba fria não desserializa: "},
    };
    for (const auto& c : cases) {
        auto back = descongelar_grade(c.blob);
        ASSERT_FALSE(back.has_value()) << c.name;
        EXPECT_TRUE(back.error().starts_with(c.prefix)) << c.name << ": " << back.error();
    }
}

Sheet full_sheet() {
    Sheet sheet;
    sheet.name = "Resumo";
    sheet.rows = RowList(mixed_rows());
    sheet.max_col = 2;
    sheet.column_widths[3] = 20.0;
    sheet.row_hidden[1] = true;
    sheet.merges.push_back(MergeRange{0, 0, 0, 1});
    sheet.rows_loaded = true;
    sheet.source_name = "Resumo";
    sheet.print_setup_raw = "<printOptions gridLines=\"1\"/>";
    sheet.ignored_errors_raw = "<ignoredErrors/>";
    return sheet;
}

TEST(ColdSheets, ThawGivesBackTheWholeSheetRawBlocksIncluded) {
    for (const Sheet& sheet : {Sheet{}, full_sheet()}) {
        auto back = descongelar_aba(congelar_aba(sheet));
        ASSERT_TRUE(back.has_value()) << back.error();
        EXPECT_EQ(*back, sheet) << sheet.name;
    }
}

TEST(ColdSheets, DamagedBlobsAreRefusedWithTheirCause) {
    const auto good = congelar_aba(full_sheet());
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    const auto rows_blob = congelar_grade(std::make_shared<const std::vector<Row>>(mixed_rows()));
    const struct {
        const char* name;
        std::vector<std::uint8_t> blob;
        std::string prefix;
    } cases[] = {
        {"short", {'O', 'N'}, "bytes não são uma aba fria (assinatura ausente ou truncada)"},
        {"truncated body", truncated, "o corpo comprimido da aba fria não descomprime: "},
        {"a row blob", rows_blob, "o corpo da aba fria não desserializa: "},
    };
    for (const auto& c : cases) {
        auto back = descongelar_aba(c.blob);
        ASSERT_FALSE(back.has_value()) << c.name;
        EXPECT_TRUE(back.error().starts_with(c.prefix)) << c.name << ": " << back.error();
    }
}

}  // namespace
}  // namespace ondrel::sheets

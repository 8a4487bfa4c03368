#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docs/package/value_parsers.hpp"
#include "docs/preservation/table_raw_preserve.hpp"
#include "storage/tests/log_capture.hpp"

namespace ondrel::docs::preservation {
namespace {

using Texts = std::vector<std::optional<std::string>>;

Table model_table(std::size_t rows, std::size_t cells, std::vector<Block> first_cell = {}) {
    Table table;
    for (std::size_t r = 0; r < rows; ++r) {
        TableRow row;
        for (std::size_t c = 0; c < cells; ++c) row.cells.push_back(TableCell{});
        table.rows.push_back(std::move(row));
    }
    table.rows.at(0).cells.at(0).blocks = std::move(first_cell);
    return table;
}

TEST(TableRawScan, ScanNumbersTablesRowsAndCellsInPreOrder) {
    const std::string tbl_pr = "<w:tblPr><w:tblStyle w:val=\"G\"/></w:tblPr>";
    const std::string inner = "<w:tbl><w:tblPr/><w:tr><w:trPr><w:cantSplit/></w:trPr><w:tc><w:p/></w:tc></w:tr></w:tbl>";
    const std::string box = "<w:txbxContent><w:tbl><w:tr><w:tc/></w:tr></w:tbl></w:txbxContent>";
    const std::string xml = "<w:tbl>" + tbl_pr + "<w:tblGrid><w:gridCol/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w=\"1\"/>"
                            "<w:shd w:fill=\"F\"/><w:noWrap/></w:tcPr>" + inner + "</w:tc><w:tc>" + box +
                            "<w:tcPr> </w:tcPr></w:tc></w:tr></w:tbl>";
    const RawTableScan scan = scan_raw_tables(xml);
    EXPECT_EQ(scan.tbl_pr, (Texts{tbl_pr, std::nullopt}));
    EXPECT_EQ(scan.tbl_grid, (Texts{"<w:tblGrid><w:gridCol/></w:tblGrid>", std::nullopt}));
    EXPECT_EQ(scan.tr_pr, (Texts{std::nullopt, "<w:trPr><w:cantSplit/></w:trPr>"}));
    // The outer first cell, then the nested table's cell, then the outer second cell.
    EXPECT_EQ(scan.tc_pr_extras, (Texts{"<w:tcW w:w=\"1\"/><w:noWrap/>", std::nullopt, std::nullopt}));
    EXPECT_TRUE(scan_raw_tables("<w:p/>").tbl_pr.empty());
}

TEST(TableRawScan, ContentControlsAroundOneRowOrCell) {
    const std::string row = "<w:tr><w:tc><w:p/></w:tc></w:tr>";
    const std::string around_row =
        "<w:sdt><w:sdtPr/><w:sdtContent> <w:bookmarkStart w:id=\"1\"/>" + row + " </w:sdtContent></w:sdt>";
    const std::string around_cell = "<w:sdt><w:sdtContent><w:sdt><w:sdtContent><w:tc><w:p/></w:tc></w:sdtContent></w:sdt>"
                                    " </w:sdtContent>\n</w:sdt>";
    const std::string two_rows = "<w:sdt><w:sdtContent>" + row + row + "</w:sdtContent></w:sdt>";
    const RawTableScan scan = scan_raw_tables("<w:tbl>" + around_row + "<w:tr>" + around_cell + "</w:tr>" + two_rows + "</w:tbl>");
    EXPECT_EQ(scan.row_sdt_wrapper, (Texts{around_row, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(scan.cell_sdt_wrapper, (Texts{std::nullopt, around_cell, std::nullopt, std::nullopt}));
}

TEST(TableRawScan, CountsMustAgreeBeforeAnythingIsApplied) {
    const std::string borders = "<w:tblPr><w:tblBorders><w:top w:val=\"double\" w:sz=\"8\"/></w:tblBorders>"
                                "<w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>";
    const std::string xml = "<w:tbl>" + borders + "<w:tr><w:tc><w:tbl><w:tr><w:tc/></w:tr></w:tbl></w:tc></w:tr></w:tbl>"
                            "<w:tbl><w:tblPr/><w:tr><w:tc/></w:tr></w:tbl>";
    const RawTableScan scan = scan_raw_tables(xml);
    ASSERT_TRUE(raw_table_scan_has_text(scan));

    std::vector<Block> blocks = {Block{model_table(1, 1, {Block{model_table(1, 1)}})}, Block{Paragraph{}},
                                 Block{model_table(1, 1)}};
    blocks.back().value = [] {
        Table t = model_table(1, 1);
        t.borders = TableBorders{};  // set by the reader before: replaced by none
        return t;
    }();
    check_raw_table_counts(blocks, scan);
    const Table& first = std::get<Table>(blocks[0].value);
    EXPECT_EQ(first.raw_tbl_pr_xml, borders);
    ASSERT_TRUE(first.borders && first.borders->top);
    EXPECT_EQ(first.borders->top->width_eighths_pt, 8u);
    EXPECT_EQ(first.cell_margins_twips, (CellMarginsTwips{std::nullopt, std::nullopt, 108, std::nullopt}));
    EXPECT_EQ(std::get<Table>(blocks[2].value).borders, std::nullopt);

    auto& log = storage::testing::LogCapture::instance();
    std::vector<Block> fewer = {Block{model_table(1, 1)}, Block{model_table(1, 1)}};
    check_raw_table_counts(fewer, scan);
    EXPECT_FALSE(std::get<Table>(fewer[0].value).raw_tbl_pr_xml);
    EXPECT_NE(log.text().find("BUG-075"), std::string::npos);
    EXPECT_NE(log.text().find("raw_tables"), std::string::npos);
}

TEST(TableRawScan, BordersAndMarginsFromProperties) {
    struct Case {
        std::string what;
        std::string xml;
        std::optional<BorderProperties> inside_h;
    };
    BorderProperties single{parse_border_style("single"), 4, "auto", 0};
    BorderProperties capped{parse_border_style("single"), 4, "auto", 255};
    const std::vector<Case> cases = {
        {"no value reads as single", "<w:insideH w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>", single},
        {"unreadable size", "<w:insideH w:sz=\"abc\"/>", single},
        {"space capped", "<w:insideH w:space=\"300\"/>", capped},
        {"space over 16 bits unreadable", "<w:insideH w:space=\"70000\"/>", single},
        {"nil", "<w:insideH w:val=\"nil\"/><w:top w:val=\"single\"/>", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto borders = parse_tbl_borders("<w:tblBorders>" + c.xml + "</w:tblBorders>");
        ASSERT_TRUE(borders) << c.what;
        EXPECT_EQ(borders->inside_h, c.inside_h) << c.what;
    }
    EXPECT_FALSE(parse_tbl_borders("<w:tblBorders><w:top w:val=\"none\"/><w:left w:val=\"nil\"/></w:tblBorders>"));
    EXPECT_FALSE(parse_tbl_borders("<w:tblBorders/>"));

    const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> sides = {
        {"<w:top w:w=\"108.9\"/>", 108}, {"<w:top w:w=\"5\" w:type=\"pct\"/>", std::nullopt},
        {"<w:top w:w=\"-5\"/>", std::nullopt}, {"<w:top w:w=\"x\"/>", std::nullopt}, {"<w:top/>", std::nullopt},
    };
    for (const auto& [xml, value] : sides) EXPECT_EQ(parse_cell_margin_side(xml, "top"), value) << xml;
    EXPECT_EQ(parse_tbl_cell_mar("<w:tblCellMar><w:top w:w=\"1\"/><w:start w:w=\"2\"/></w:tblCellMar>"),
              (CellMarginsTwips{1, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_FALSE(parse_tbl_cell_mar("<w:tblCellMar><w:start w:w=\"2\"/></w:tblCellMar>"));
}

TEST(TableRawScan, TopLevelTablesInheritFromTheirStyleChain) {
    const auto style = [](std::string id, std::optional<std::string> based_on, std::string children) {
        StyleDefinition s;
        s.style_id = std::move(id);
        s.style_type = StyleType::Table;
        s.based_on = std::move(based_on);
        s.raw_children = std::move(children);
        return s;
    };
    Document document;
    document.styles = {
        style("A", "B", "<w:tblPr><w:tblBorders><w:top w:val=\"single\"/></w:tblBorders></w:tblPr>"),
        style("B", "A", "<w:tblPr><w:tblCellMar><w:left w:w=\"5\"/></w:tblCellMar></w:tblPr>"),
        style("L", "M", ""),
        style("M", "L", ""),
    };
    const auto styled = [](std::string id, std::vector<Block> first_cell = {}) {
        Table t = model_table(1, 1, std::move(first_cell));
        t.raw_tbl_pr_xml = "<w:tblPr><w:tblStyle w:val=\"" + id + "\"/></w:tblPr>";
        return Block{t};
    };
    document.blocks = {styled("A", {styled("A")}), styled("L"), Block{model_table(1, 1)}};
    document.headers = {styled("B")};
    inherit_table_style_formatting(document);
    const Table& a = std::get<Table>(document.blocks[0].value);
    EXPECT_TRUE(a.borders && a.borders->top);
    EXPECT_EQ(a.cell_margins_twips, (CellMarginsTwips{std::nullopt, std::nullopt, 5, std::nullopt}));
    // A table in a cell keeps what its own properties gave; a loop ends; no raw properties, no style.
    const Table& nested = std::get<Table>(a.rows[0].cells[0].blocks[0].value);
    EXPECT_FALSE(nested.borders);
    EXPECT_FALSE(std::get<Table>(document.blocks[1].value).borders);
    EXPECT_FALSE(std::get<Table>(document.blocks[2].value).cell_margins_twips);
    EXPECT_TRUE(std::get<Table>(document.headers[0].value).borders);
}

// Row and cell properties the writer had nothing to write for come back after the start tag.
TEST(TableRawScan, KeptRowAndCellPropertiesComeBackWhereTheWriterWroteNone) {
    RawTableScan scan;
    scan.tbl_pr = {std::nullopt};
    scan.tbl_grid = {std::nullopt};
    scan.tr_pr = {"<w:trPr><w:tblHeader/></w:trPr>", "<w:trPr><w:cantSplit/></w:trPr>"};
    scan.row_sdt_wrapper = {std::nullopt, std::nullopt};
    scan.tc_pr_extras = {"<w:vAlign w:val=\"bottom\"/>", std::nullopt};
    scan.cell_sdt_wrapper = {std::nullopt, std::nullopt};
    const std::string written = "<w:tbl><w:tr>\n<w:tc><w:p/></w:tc></w:tr><w:tr><w:tblPrEx/><w:tc><w:p/></w:tc></w:tr></w:tbl>";
    EXPECT_EQ(reinject_table_raw(written, scan),
              "<w:tbl><w:tr><w:trPr><w:tblHeader/></w:trPr>\n<w:tc><w:tcPr><w:vAlign w:val=\"bottom\"/></w:tcPr><w:p/></w:tc>"
              "</w:tr><w:tr><w:tblPrEx/><w:tc><w:p/></w:tc></w:tr></w:tbl>");
}

}  // namespace
}  // namespace ondrel::docs::preservation

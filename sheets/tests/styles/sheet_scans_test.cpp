// The per-sheet scans over the worksheet without its cells: protection, validations, page setup
// and views.
#include "sheets/styles/data_validation.hpp"
#include "sheets/styles/page_setup.hpp"
#include "sheets/styles/sheet_protection.hpp"
#include "sheets/styles/sheet_view.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"

#include <gtest/gtest.h>

// The tables name only the fields a case sets; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace ondrel::sheets::styles {
namespace {

std::string sheet(const std::string& body) {
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:x14=\"urn:x14\" xmlns:xm=\"urn:xm\">" +
           body + "</worksheet>";
}

TEST(SheetProtectionScan, Attributes) {
    const struct {
        const char* what;
        std::string body;
        std::optional<SheetProtection> want;
    } cases[] = {
        {"sheet only", "<sheetProtection sheet=\"1\"/>", SheetProtection{.sheet = true}},
        {"no attributes", "<sheetProtection/>", SheetProtection{.sheet = true}},
        {"sheet off", "<sheetProtection sheet=\"false\"/>", SheetProtection{.sheet = false}},
        {"selection", "<sheetProtection selectLockedCells=\"1\" selectUnlockedCells=\"0\"/>",
         SheetProtection{.sheet = true, .allow_select_locked_cells = false, .allow_select_unlocked_cells = true}},
        {"one flag", "<sheetProtection formatCells=\"0\" sort=\"yes\"/>",
         SheetProtection{.sheet = true, .flags = SheetProtectionFlags{.format_cells = false, .sort = false}}},
        {"hash", "<sheetProtection algorithmName=\"SHA-512\" hashValue=\"aGFz&#x61;\" saltValue=\"c2FsdA==\" "
                 "spinCount=\"100000\" password=\"\" objects=\"1\"/>",
         SheetProtection{.sheet = true, .algorithm_name = "SHA-512", .salt_value = "c2FsdA==", .hash_value = "aGFza",
                         .spin_count = 100000, .flags = SheetProtectionFlags{.objects = true}}},
        {"bad spin count", "<sheetProtection spinCount=\"-1\" password=\"CC1A\"/>",
         SheetProtection{.sheet = true, .password_hash = "CC1A"}},
        {"first element only", "<sheetProtection sheet=\"1\"/><sheetProtection sort=\"1\"/>", SheetProtection{.sheet = true}},
        {"none", "<sheetViews/>", std::nullopt},
        {"fault before it", "<a></b><sheetProtection/>", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(scan_sheet_protection(sheet(c.body)), c.want) << c.what;
}

TEST(DataValidationScan, Validations) {
    const auto got = scan_data_validations(sheet(
        "<dataValidation sqref=\"Z1\"/>"
        "<dataValidations count=\"5\">"
        "<dataValidation type=\"whole\" operator=\"between\" sqref=\"A1:A10\"><formula1>1</formula1>"
        "<formula2>10</formula2></dataValidation>"
        "<dataValidation sqref=\"B1\" allowBlank=\"0\" showErrorMessage=\"1\" showInputMessage=\"true\" prompt=\"\" "
        "promptTitle=\"T&amp;\"><formula1>&lt;5</formula1></dataValidation>"
        "<dataValidation type=\"\" sqref=\"B2\" prompt=\"p\"/>"
        "<dataValidation type=\"list\" showErrorMessage=\"True\" sqref=\"C1:C5\"><formula1>\"a,b\"</formula1></dataValidation>"
        "<dataValidation type=\"list\"><formula1>1</formula1></dataValidation>"
        "<dataValidation type=\"decimal\" sqref=\"\"><formula1>1</formula1></dataValidation>"
        "</dataValidations>"
        "<extLst><ext><x14:dataValidations><x14:dataValidation type=\"custom\" errorStyle=\"warning\">"
        "<x14:formula1><xm:f>Lista!$A$1:$A$3</xm:f></x14:formula1><xm:sqref>C1:C5 </xm:sqref></x14:dataValidation>"
        "<x14:dataValidation><xm:sqref>D1</xm:sqref></x14:dataValidation>"
        "</x14:dataValidations></ext></extLst>"));
    const std::vector<DataValidation> want{
        {.type = "whole", .sqref = "A1:A10", .op = "between", .formula1 = "1", .formula2 = "10"},
        {.type = "list", .sqref = "B1", .formula1 = "<5", .allow_blank = false, .show_input_message = true,
         .prompt_title = "T&", .show_error_alert = true},
        {.type = "custom", .sqref = "C1:C5", .formula1 = "Lista!$A$1:$A$3", .error_style = "warning"},
        {.type = "list", .sqref = "D1"},
    };
    EXPECT_EQ(got, want);
    EXPECT_TRUE(scan_data_validations(sheet("<dataValidations><dataValidation sqref=\"A1\"></dataValidation>"
                                            "<dataValidation sqref=\"A2\"></dataValidation></x></dataValidations>"))
                    .empty());
}

TEST(DataValidationScan, RawBlock) {
    const struct {
        const char* what;
        std::string body;
        std::optional<std::string> want;
    } cases[] = {
        {"whole block", "<a/><dataValidations count=\"1\"><dataValidation sqref=\"A1\"/></dataValidations><b/>",
         "<dataValidations count=\"1\"><dataValidation sqref=\"A1\"/></dataValidations>"},
        {"longer name first", "<dataValidationsX/><dataValidations/>", std::nullopt},
        {"no end tag", "<dataValidations count=\"1\"><dataValidation/>", "<dataValidations count=\"1\">"},
        {"self-closed", "<dataValidations/>", "<dataValidations/>"},
        {"not UTF-8", "<dataValidations a=\"\xff\"/>", std::nullopt},
        {"none", "<b/>", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(capture_data_validations_xml(c.body), c.want) << c.what;
}

TEST(PageSetupScan, Elements) {
    const PageMargins defaults{0.7, 0.7, 0.75, 0.75, 0.3, 0.3};
    PageMargins left = defaults;
    left.left = 0.25;
    const struct {
        const char* what;
        std::string body;
        std::optional<PageSetup> want;
    } cases[] = {
        {"margins", "<pageMargins left=\"0.25\" top=\"x\"/>", PageSetup{.fit_to_page = false, .margins = left}},
        {"fit alone", "<sheetPr><pageSetUpPr fitToPage=\" 1 \"/></sheetPr>", PageSetup{.fit_to_page = true}},
        {"fit off alone", "<sheetPr><pageSetUpPr fitToPage=\"0\"/></sheetPr>", std::nullopt},
        {"page setup",
         "<pageSetup orientation=\"landscape\" scale=\"85\" paperSize=\"9\" fitToWidth=\"+2\" fitToHeight=\"0\"/>",
         PageSetup{.orientation = Orientation::landscape, .paper_size = 9, .scale = 85, .fit_to_width = 2,
                   .fit_to_height = 0, .fit_to_page = false}},
        {"bad values", "<pageSetup orientation=\"Landscape\" scale=\" 85\" paperSize=\"-1\"/>",
         PageSetup{.fit_to_page = false}},
        {"later page setup names only its own", "<pageSetup scale=\"50\" paperSize=\"9\"/><pageSetup scale=\"x\"/>",
         PageSetup{.paper_size = 9, .fit_to_page = false}},
        {"print options", "<printOptions gridLines=\"true\" horizontalCentered=\" on\" gridLinesSet=\"1\" x:y=\"a&amp;'\"/>",
         PageSetup{.fit_to_page = false,
                   .print_options = PrintOptions{.grid_lines = true, .horizontal_centered = true,
                                                 .extra_attrs_xml = " gridLinesSet=\"1\" x:y=\"a&amp;&apos;\""}}},
        {"none", "<sheetViews/>", std::nullopt},
        {"fault", "<pageSetup scale=\"50\"/><a></b>", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(scan_page_setup(sheet(c.body)), c.want) << c.what;
}

TEST(PageSetupScan, PrintLayoutBlock) {
    const std::string hf = "<headerFooter><oddHeader>&amp;CTítulo</oddHeader></headerFooter>";
    auto only_hf = apply_print_layout_xml(scan_page_setup(sheet(hf)), sheet(hf));
    ASSERT_TRUE(only_hf.page_setup);
    EXPECT_EQ(only_hf.page_setup->fit_to_page, std::nullopt);
    ASSERT_TRUE(only_hf.page_setup->header_footer);
    EXPECT_EQ(only_hf.page_setup->header_footer->odd_header, "&CTítulo");
    EXPECT_EQ(only_hf.raw, hf);

    const std::string breaks = "<rowBreaks count=\"1\"><brk id=\"5\" man=\"1\"/></rowBreaks>";
    auto only_breaks = apply_print_layout_xml(std::nullopt, sheet(breaks));
    ASSERT_TRUE(only_breaks.page_setup);
    EXPECT_EQ(only_breaks.page_setup->row_breaks, (std::vector<PageBreak>{{.id = 5, .man = true}}));
    EXPECT_EQ(only_breaks.page_setup->header_footer, std::nullopt);
    EXPECT_EQ(only_breaks.page_setup->col_breaks, std::nullopt);

    const std::string margins = "<pageMargins left=\"1\"/>";
    auto kept = apply_print_layout_xml(scan_page_setup(sheet(margins)), sheet(margins));
    EXPECT_EQ(kept.page_setup, scan_page_setup(sheet(margins)));
    EXPECT_EQ(kept.raw, margins);

    auto nothing = apply_print_layout_xml(std::nullopt, sheet("<sheetViews/>"));
    EXPECT_FALSE(nothing.page_setup || nothing.raw);

    // A fault after the header: the scan gives nothing, the header still makes a page setup.
    const std::string broken = sheet(hf + "<pageSetup scale=\"50\"/><a></b>");
    auto after_fault = apply_print_layout_xml(scan_page_setup(broken), broken);
    ASSERT_TRUE(after_fault.page_setup);
    EXPECT_EQ(after_fault.page_setup->scale, std::nullopt);
    EXPECT_TRUE(after_fault.page_setup->header_footer);
}

TEST(SheetViewScans, FrozenPane) {
    const struct {
        std::string body;
        std::optional<FrozenPane> want;
    } cases[] = {
        {"<sheetViews><sheetView><pane xSplit=\"2\" ySplit=\"1\" state=\"frozen\"/></sheetView></sheetViews>", FrozenPane{2, 1}},
        {"<sheetViews><sheetView><pane xSplit=\"2\" ySplit=\"1\" state=\"split\"/></sheetView></sheetViews>", std::nullopt},
        {"<sheetViews><sheetView><pane state=\"frozen\" xSplit=\"0\"/></sheetView></sheetViews>", std::nullopt},
        {"<sheetViews><sheetView><pane xSplit=\"1.5\" ySplit=\"3\" state=\"frozenSplit\"/></sheetView></sheetViews>",
         FrozenPane{0, 3}},
        {"<sheetViews><sheetView><pane ySplit=\"1\"/><pane ySplit=\"4\" state=\"frozen\"/></sheetView></sheetViews>",
         FrozenPane{0, 4}},
        {"<pane xSplit=\"2\" state=\"frozen\"/><sheetViews/>", std::nullopt},
        {"<sheetViews></sheetViews><pane xSplit=\"2\" state=\"frozen\"/>", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(scan_frozen_pane(sheet(c.body)), c.want) << c.body;
}

TEST(SheetViewScans, GridLines) {
    const struct {
        std::string body;
        std::optional<bool> want;
    } cases[] = {
        {"<sheetViews><sheetView showGridLines=\"FALSE\"/></sheetViews>", false},
        {"<sheetViews><sheetView showGridLines=\"0\"/></sheetViews>", false},
        {"<sheetViews><sheetView showGridLines=\"no\"/></sheetViews>", true},
        {"<sheetViews><sheetView/><sheetView showGridLines=\"0\"/></sheetViews>", std::nullopt},
        {"<sheetView showGridLines=\"0\"/>", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(scan_show_gridlines(sheet(c.body)), c.want) << c.body;
}

TEST(SheetViewScans, TabColourAndZoom) {
    const struct {
        std::string body;
        std::optional<std::string> tab;
        std::optional<std::uint16_t> zoom;
    } cases[] = {
        {"<sheetPr><tabColor rgb=\"ff00b050\" theme=\"4\"/></sheetPr>", "00B050", std::nullopt},
        {"<sheetPr><tabColor theme=\"4\" tint=\"-0.25\"/></sheetPr>", "2F5597", std::nullopt},
        {"<sheetPr><tabColor theme=\"99\"/><tabColor rgb=\"FF123456\"/></sheetPr>", "123456", std::nullopt},
        {"<sheetViews><sheetView zoomScale=\"100\"/></sheetViews>", std::nullopt, std::nullopt},
        {"<sheetViews><sheetView zoomScale=\"10\"/><sheetView zoomScale=\"50\"/></sheetViews>", std::nullopt, 10},
        {"<sheetViews><sheetView zoomScale=\"400\"/></sheetViews>", std::nullopt, 400},
        {"<sheetViews><sheetView zoomScale=\"9\"/></sheetViews>", std::nullopt, std::nullopt},
        {"<sheetViews><sheetView zoomScale=\"401\"/></sheetViews>", std::nullopt, std::nullopt},
        {"<sheetViews><sheetView zoomScale=\"75.5\"/></sheetViews>", std::nullopt, std::nullopt},
        {"<sheetPr><tabColor rgb=\"FF000001\"/></sheetPr><a></b>", "000001", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = scan_tab_color_and_zoom(sheet(c.body), testing::kOfficeColors);
        EXPECT_EQ(got.tab_color, c.tab) << c.body;
        EXPECT_EQ(got.zoom, c.zoom) << c.body;
    }
}

TEST(SheetViewScans, ActiveCell) {
    const struct {
        std::string body;
        std::optional<std::string> want;
    } cases[] = {
        {"<sheetViews><sheetView><selection activeCell=\" \" sqref=\"C3:D4 F6\"/></sheetView></sheetViews>", "C3"},
        {"<sheetViews><sheetView><selection sqref=\"A1\"/><selection activeCell=\"B2\"/></sheetView></sheetViews>", "A1"},
        {"<sheetViews><sheetView><selection pane=\"bottomLeft\" activeCell=\"B5\" sqref=\"B5\"/></sheetView></sheetViews>",
         "B5"},
        {"<sheetViews><sheetView/><sheetView><selection activeCell=\"B2\"/></sheetView></sheetViews>", std::nullopt},
        {"<selection activeCell=\"B2\"/>", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(scan_active_cell(sheet(c.body)), c.want) << c.body;
}

}  // namespace
}  // namespace ondrel::sheets::styles

#include "sheets/styles/read_styles.hpp"

#include "core/fidelity.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::styles {
namespace {

using namespace testing;

const std::string kStyles = styles_xml(
    "<fonts><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/></font>"
    "<font><b/><color theme=\"4\" tint=\"-0.25\"/></font></fonts>"
    "<fills><fill/><fill/><fill><patternFill patternType=\"solid\"><fgColor theme=\"5\"/></patternFill></fill></fills>"
    "<borders><border/></borders>"
    "<cellStyleXfs><xf/><xf fontId=\"1\"/></cellStyleXfs>"
    "<cellXfs><xf xfId=\"0\"/><xf fontId=\"1\" fillId=\"2\" xfId=\"1\"/><xf numFmtId=\"14\" xfId=\"0\"/></cellXfs>"
    "<cellStyles><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
    "<cellStyle name=\"Destaque\" xfId=\"1\" customBuiltin=\"1\"/>"
    "<cellStyle name=\"Perdido\" xfId=\"7\"/></cellStyles>"
    "<dxfs><dxf><fill><patternFill><bgColor theme=\"4\" tint=\"0.4\"/></patternFill></fill></dxf>"
    "<dxf><font><color rgb=\"FF9C0006\"/></font></dxf></dxfs>");

Entries three_sheets(const std::string& styles, bool with_theme = true) {
    Entries e{
        {"xl/workbook.xml", workbook_xml({"rId1", "rId2", "rId3"})},
        {"xl/_rels/workbook.xml.rels",
         workbook_rels({{"rId1", "worksheets/sheet1.xml"},
                        {"rId2", "worksheets/sheet2.xml"},
                        {"rId3", "worksheets/sheet3.xml"}})},
        {"xl/worksheets/sheet1.xml", worksheet_xml("<extLst><ext uri=\"{A}\"><x/></ext></extLst>")},
        {"xl/worksheets/sheet2.xml", worksheet_xml("<extLst><ext uri=\"{B}\"/></extLst>")},
        {"xl/worksheets/sheet3.xml", worksheet_xml("<extLst><ext uri=\"{C}\"/></extLst>")},
    };
    if (!styles.empty()) e.emplace_back("xl/styles.xml", styles);
    if (with_theme) e.emplace_back("xl/theme/theme1.xml", theme_xml(kOfficeScheme));
    return e;
}

// The package stored uncompressed with one byte after `needle` changed, so that the entry holding
// it fails its checksum when read.
zip::Archive corrupted_package(const Entries& entries, std::string_view needle) {
    zip::Writer w(time::UtcTime{1'600'000'000, 0});
    for (const auto& [name, bytes] : entries) (void)w.add(name, bytes, {.method = zip::Method::Stored});
    std::string bytes = *w.finish();
    const std::size_t at = bytes.find(needle);
    EXPECT_NE(at, std::string::npos) << needle;
    if (at != std::string::npos) bytes[at + 1] = 'X';
    return *zip::Archive::open(std::make_shared<const std::string>(bytes));
}

TEST(ReadStyles, StylesPartWithThemeColours) {
    const auto pkg = open_package(three_sheets(kStyles));
    auto r = read_styles(pkg, std::nullopt);
    ASSERT_TRUE(r) << r.error().message();

    ASSERT_EQ(r->cell_formats.size(), 3u);
    EXPECT_TRUE(cell_format_is_default(r->cell_formats[0]));
    EXPECT_EQ(r->cell_formats[1].color, "2F5597");
    EXPECT_EQ(r->cell_formats[1].bg_color, "ED7D31");
    EXPECT_TRUE(r->cell_formats[1].bold);
    EXPECT_EQ(r->cell_formats[1].style_xf_id, 1u);
    EXPECT_EQ(r->cell_formats[2].num_format, "dd/mm/yyyy");
    EXPECT_EQ(r->cell_formats[2].style_xf_id, std::nullopt);  // the normal style's xf

    ASSERT_EQ(r->cell_format_handles.size(), 3u);
    EXPECT_EQ(r->cell_format_handles[0], nullptr);
    ASSERT_NE(r->cell_format_handles[1], nullptr);
    EXPECT_EQ(r->cell_format_handles[1]->format, r->cell_formats[1]);
    EXPECT_EQ(r->cell_format_handles[1]->format_id, std::nullopt);

    ASSERT_EQ(r->cell_styles.size(), 3u);
    EXPECT_EQ(r->cell_styles[0].name, "Normal");
    EXPECT_EQ(r->cell_styles[0].builtin_id, 0u);
    EXPECT_TRUE(cell_format_is_default(r->cell_styles[0].format));
    EXPECT_EQ(r->cell_styles[1].name, "Destaque");
    EXPECT_TRUE(r->cell_styles[1].custom_builtin);
    EXPECT_TRUE(r->cell_styles[1].format.bold);
    EXPECT_EQ(r->cell_styles[1].format.color, "2F5597");
    EXPECT_EQ(r->cell_styles[1].format.style_xf_id, std::nullopt);
    EXPECT_FALSE(r->cell_styles[1].deleted || r->cell_styles[1].modified);
    EXPECT_EQ(r->cell_styles[2].xf_id, 7u);
    EXPECT_EQ(r->cell_styles[2].format, CellFormat{});  // xfId past the style xfs

    ASSERT_EQ(r->dxf_records.size(), 2u);
    EXPECT_EQ(r->dxf_records[0].fill_color, "8FAADC");
    EXPECT_EQ(r->dxf_records[1].font_color, "9C0006");

    ASSERT_EQ(r->sheets.size(), 3u);
    EXPECT_EQ(r->sheets[0].worksheet_ext_lst_raw, "<extLst><ext uri=\"{A}\"><x/></ext></extLst>");
    EXPECT_EQ(r->sheets[2].worksheet_ext_lst_raw, "<extLst><ext uri=\"{C}\"/></extLst>");
    EXPECT_EQ(r->sheet(3), SheetFormatting{});
}

TEST(ReadStyles, MissingThemeOrStylesPartIsNoFailure) {
    auto no_theme = read_styles(open_package(three_sheets(kStyles, false)), std::nullopt);
    ASSERT_TRUE(no_theme);
    EXPECT_EQ(no_theme->cell_formats[1].color, std::nullopt);
    EXPECT_EQ(no_theme->cell_formats[1].bg_color, std::nullopt);
    EXPECT_EQ(no_theme->dxf_records[0].fill_color, std::nullopt);
    EXPECT_TRUE(no_theme->cell_formats[1].bold);

    auto no_styles = read_styles(open_package(three_sheets("")), std::nullopt);
    ASSERT_TRUE(no_styles);
    EXPECT_TRUE(no_styles->cell_formats.empty());
    EXPECT_TRUE(no_styles->cell_format_handles.empty());
    EXPECT_TRUE(no_styles->dxf_records.empty());
    EXPECT_TRUE(no_styles->cell_styles.empty());
    ASSERT_EQ(no_styles->sheets.size(), 3u);
    EXPECT_TRUE(no_styles->sheets[1].worksheet_ext_lst_raw);
}

TEST(ReadStyles, StyleXfIdWithoutANormalStyle) {
    const std::string styles =
        styles_xml("<cellXfs><xf xfId=\"0\"/><xf xfId=\"3\"/><xf/></cellXfs>"
                   "<cellStyles><cellStyle name=\"Outro\" xfId=\"3\" builtinId=\"4\"/></cellStyles>");
    auto r = read_styles(open_package(three_sheets(styles)), std::nullopt);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->cell_formats[0].style_xf_id, std::nullopt);
    EXPECT_EQ(r->cell_formats[1].style_xf_id, 3u);
    EXPECT_EQ(r->cell_formats[2].style_xf_id, std::nullopt);
    // A format whose only setting is its named style is not the default format.
    EXPECT_NE(r->cell_format_handles[1], nullptr);
}

TEST(ReadStyles, OnlySheetAndMissingSheetParts) {
    auto only = read_styles(open_package(three_sheets(kStyles)), 1);
    ASSERT_TRUE(only);
    ASSERT_EQ(only->sheets.size(), 3u);
    EXPECT_EQ(only->sheets[0], SheetFormatting{});
    EXPECT_EQ(only->sheets[1].worksheet_ext_lst_raw, "<extLst><ext uri=\"{B}\"/></extLst>");
    EXPECT_EQ(only->sheets[2], SheetFormatting{});

    Entries e = three_sheets(kStyles);
    std::erase_if(e, [](const auto& entry) { return entry.first == "xl/worksheets/sheet2.xml"; });
    auto missing = read_styles(open_package(e), std::nullopt);
    ASSERT_TRUE(missing);
    ASSERT_EQ(missing->sheets.size(), 3u);
    EXPECT_EQ(missing->sheets[1], SheetFormatting{});
    EXPECT_TRUE(missing->sheets[2].worksheet_ext_lst_raw);
}

TEST(ReadStyles, FailuresEndTheRead) {
    auto bad_xml = read_styles(open_package(three_sheets(styles_xml("<fonts><font></fonts>"))), std::nullopt);
    ASSERT_FALSE(bad_xml);
    EXPECT_EQ(bad_xml.error().kind, StylesError::Kind::Xml);
    EXPECT_EQ(bad_xml.error().part, "xl/styles.xml");
    EXPECT_TRUE(bad_xml.error().message().starts_with("falha ao parsear XML em xl/styles.xml: leitor XML: "))
        << bad_xml.error().message();

    // A worksheet whose bytes no longer match their checksum.
    auto broken = read_styles(corrupted_package(three_sheets(kStyles), "{B}"), std::nullopt);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind, StylesError::Kind::Package);
    EXPECT_EQ(broken.error().package.subject, "xl/worksheets/sheet2.xml");
    EXPECT_TRUE(broken.error().message().starts_with("falha ao abrir pacote OOXML para parsear estilos: "))
        << broken.error().message();
}

TEST(ReadStyles, GradientFillsAreReportedOnce) {
    const std::string styles = styles_xml(
        "<fills><fill/><fill/>"
        "<fill><gradientFill><stop position=\"0\"><color rgb=\"FFFF0000\"/></stop></gradientFill></fill>"
        "<fill><gradientFill type=\"path\"/></fill></fills>");
    FidelityScope scope;
    ASSERT_TRUE(read_styles(open_package(three_sheets(styles)), std::nullopt));
    const auto report = scope.take_fidelity_report();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].kind, "gradiente_aproximado_por_cor_solida");
    EXPECT_EQ(report[0].detail,
              "2 preenchimento(s) em degradê aparecem com a cor da primeira parada — a grade ainda não pinta "
              "gradiente. O degradê original é preservado no arquivo salvo.");
    EXPECT_EQ(report[0].location, "xl/styles.xml");

    FidelityScope none;
    ASSERT_TRUE(read_styles(open_package(three_sheets(kStyles)), std::nullopt));
    EXPECT_TRUE(none.take_fidelity_report().empty());
}

// A package whose three worksheets carry formatting; `second` replaces the second one.
Entries formatted_sheets(const std::string& second) {
    Entries e = three_sheets(kStyles);
    for (auto& [name, bytes] : e) {
        if (name == "xl/worksheets/sheet1.xml") {
            bytes = "<worksheet><sheetPr><tabColor rgb=\"FF00B050\"/></sheetPr><sheetViews><sheetView zoomScale=\"80\">"
                    "<pane ySplit=\"1\" state=\"frozen\"/><selection activeCell=\"B2\"/></sheetView></sheetViews>"
                    "<cols><col min=\"1\" max=\"2\" width=\"20\" style=\"1\"/></cols>"
                    "<sheetData><row r=\"1\" ht=\"30\"><c r=\"A1\" s=\"1\"/></row></sheetData>"
                    "<sheetProtection sheet=\"1\"/><autoFilter ref=\"A1:B9\"><filterColumn colId=\"0\">"
                    "<colorFilter dxfId=\"1\" cellColor=\"0\"/></filterColumn></autoFilter>"
                    "<conditionalFormatting sqref=\"A1:A9\"><cfRule type=\"containsText\" dxfId=\"1\" priority=\"1\" "
                    "text=\"x\"><formula>NOT(ISERROR(SEARCH(\"x\",A1)))</formula></cfRule>"
                    "<cfRule type=\"timePeriod\" timePeriod=\"today\" priority=\"2\"/></conditionalFormatting>"
                    "<dataValidations><dataValidation type=\"whole\" sqref=\"B1\"><formula1>1</formula1>"
                    "</dataValidation></dataValidations><pageMargins left=\"1\"/></worksheet>";
        } else if (name == "xl/worksheets/sheet2.xml") {
            bytes = second;
        } else if (name == "xl/workbook.xml") {
            bytes.insert(bytes.rfind("</workbook>"),
                         "<definedNames><definedName name=\"_xlnm.Print_Area\" localSheetId=\"2\">"
                         "S3!$A$1:$B$2</definedName></definedNames>");
        }
    }
    return e;
}

TEST(ReadStyles, WorksheetFormattingPerSheet) {
    FidelityScope scope;
    auto r = read_styles(open_package(formatted_sheets(worksheet_xml())), std::nullopt);
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_EQ(r->sheets.size(), 3u);
    const SheetFormatting& s = r->sheets[0];
    EXPECT_EQ(s.tab_color, "00B050");
    EXPECT_EQ(s.zoom, 80u);
    EXPECT_EQ(s.frozen_pane, (FrozenPane{0, 1}));
    EXPECT_EQ(s.active_cell, "B2");
    EXPECT_EQ(s.cell_style_ids, (CellStyleIds{{{0, 0}, 1}}));
    EXPECT_EQ(s.dimensions.column_widths, (IndexMap<double>{{0, 20}, {1, 20}}));
    EXPECT_EQ(s.dimensions.column_style_ranges, (std::vector<ColumnStyleRange>{{0, 1, 1}}));
    EXPECT_EQ(s.dimensions.row_heights, (IndexMap<double>{{0, 30}}));
    EXPECT_TRUE(s.protection);
    ASSERT_EQ(s.data_validations.size(), 1u);
    EXPECT_EQ(s.data_validations_raw,
              "<dataValidations><dataValidation type=\"whole\" sqref=\"B1\"><formula1>1</formula1>"
              "</dataValidation></dataValidations>");
    ASSERT_TRUE(s.page_setup && s.page_setup->margins);
    EXPECT_EQ(s.page_setup->margins->left, 1.0);
    EXPECT_EQ(s.print_setup_raw, "<pageMargins left=\"1\"/>");

    // The containsText rule reads as the formula rule it stands for, with the dxf's format.
    ASSERT_EQ(s.conditional_formats.size(), 1u);
    const auto* expr = std::get_if<CfExpression>(&s.conditional_formats[0].kind);
    ASSERT_NE(expr, nullptr);
    EXPECT_EQ(expr->formula, "NOT(ISERROR(SEARCH(\"x\",A1)))");
    EXPECT_EQ(expr->dxf_id, 1u);
    EXPECT_EQ(expr->format.font_color, "9C0006");

    // The colour filter names the second dxf, whose font colour it selects.
    ASSERT_TRUE(s.auto_filter);
    ASSERT_EQ(s.auto_filter->filter_columns.size(), 1u);
    const auto& color = s.auto_filter->filter_columns[0].color;
    ASSERT_TRUE(color);
    EXPECT_EQ(color->color, "9C0006");
    EXPECT_EQ(color->dxf_xml, "<dxf><font><color rgb=\"FF9C0006\"/></font></dxf>");

    // The print area of the workbook part lands in the third sheet, which gets a page setup for it.
    ASSERT_TRUE(r->sheets[2].page_setup);
    EXPECT_EQ(r->sheets[2].page_setup->print_area, "$A$1:$B$2");

    // The timePeriod rule without a formula is lost: the user is told.
    const auto report = scope.take_fidelity_report();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].kind, "regra_cf_nao_lida");
    EXPECT_EQ(report[0].location, "xl/worksheets/sheet1.xml");
    EXPECT_NE(report[0].detail.find("timePeriod"), std::string::npos) << report[0].detail;
}

// A worksheet that is not well-formed costs only its own formatting.
TEST(ReadStyles, BrokenWorksheetLeavesTheOthersFormatted) {
    FidelityScope scope;
    const std::string broken = worksheet_xml("<sheetProtection sheet=\"1\"/>").substr(0, 150) + "<row></x>";
    auto r = read_styles(open_package(formatted_sheets(broken)), std::nullopt);
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_EQ(r->sheets.size(), 3u);
    EXPECT_EQ(r->sheets[1], SheetFormatting{});
    EXPECT_TRUE(r->sheets[0].protection);
    EXPECT_EQ(r->sheets[0].conditional_formats.size(), 1u);
    EXPECT_TRUE(r->sheets[2].worksheet_ext_lst_raw);
    const auto report = scope.take_fidelity_report();
    const auto it = std::find_if(report.begin(), report.end(),
                                 [](const auto& item) { return item.kind == "formatacao_de_planilha_nao_lida"; });
    ASSERT_NE(it, report.end());
    EXPECT_EQ(it->location, "xl/worksheets/sheet2.xml");
}

TEST(ReadStyles, UnreadableWorkbookPartEndsTheRead) {
    auto broken = read_styles(corrupted_package(formatted_sheets(worksheet_xml()), "_xlnm.Print_Area"), std::nullopt);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().package.subject, "xl/workbook.xml");
}

TEST(ReadStyles, WorksheetExtensionList) {
    const struct {
        const char* what;
        std::string xml;
        std::optional<std::string> want;
    } cases[] = {
        {"elements joined, white space and comments dropped",
         "<extLst>\n  <ext uri=\"{1}\"/>\n  <!-- c --><ext\turi=\"{2}\"><x14:a/></ext>\n</extLst>",
         "<extLst><ext uri=\"{1}\"/><ext\turi=\"{2}\"><x14:a/></ext></extLst>"},
        {"prefixed list, unprefixed ext", "<x:extLst><ext uri=\"{1}\"/></x:extLst>", std::nullopt},
        {"no ext elements", "<extLst></extLst>", std::nullopt},
        {"only the last list counts", "<extLst><ext uri=\"{1}\"/></extLst><extLst><ext uri=\"{2}\"/></extLst>",
         "<extLst><ext uri=\"{2}\"/></extLst>"},
        {"unclosed list", "<extLst><ext uri=\"{1}\"/>", std::nullopt},
        {"an unclosed ext ends the collection", "<extLst><ext uri=\"{1}\"/><ext uri=\"{2}\"></extLst>",
         "<extLst><ext uri=\"{1}\"/></extLst>"},
        {"no list", "<worksheet/>", std::nullopt},
        {"not UTF-8", "<extLst><ext uri=\"\xff\"/></extLst>", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(capture_worksheet_ext_lst_xml(c.xml), c.want) << c.what;
}

}  // namespace
}  // namespace ondrel::sheets::styles

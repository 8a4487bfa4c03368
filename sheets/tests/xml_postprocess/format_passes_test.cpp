// The styles passes of the save: fonts trimmed to what the model sets, gradient fills put back by
// colour with their collisions reported, differential formats patched by index and appended for
// colour filters, and the dxf list they all count.
#include "sheets/xml_postprocess/dxf_alignment.hpp"
#include "sheets/xml_postprocess/dxfs.hpp"
#include "sheets/xml_postprocess/fills.hpp"
#include "sheets/xml_postprocess/fonts.hpp"

#include "core/fidelity.hpp"
#include "sheets/tests/xml_postprocess/entries_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::xml_postprocess {
namespace {

using testing::package;
using testing::text;

constexpr std::string_view kFullFont =
    R"(<font><b/><sz val="11"/><color theme="1"/><name val="Calibri"/><family val="2"/><scheme val="minor"/></font>)";

std::string fonts_styles(std::string_view second) {
    return "<styleSheet><fonts count=\"2\">" + std::string(kFullFont) + std::string(second) + "</fonts></styleSheet>";
}

Workbook workbook_of(std::vector<CellFormat> formats) {
    Workbook wb;
    Sheet s;
    s.name = "A";
    s.rows_loaded = true;
    Row row;
    for (CellFormat& f : formats) {
        Cell c(CellValue::number(1));
        c.format = make_format(std::move(f));
        row.cells.push_back(std::move(c));
    }
    s.rows = RowList({row});
    wb.sheets.push_back(std::move(s));
    return wb;
}

TEST(FontsPass, WrittenFontsSayNoMoreThanTheModel) {
    CellFormat bold;
    bold.bold = true;
    CellFormat bold_sized = bold;
    bold_sized.font_size = 11;
    CellFormat arial = bold;
    arial.font_family = "Arial";
    CellFormat red = bold;
    red.color = "#ff0000";
    CellFormat theme = bold;
    theme.color = "theme:1";
    CellFormat accounting;
    accounting.underline = UnderlineStyle::single_accounting;
    CellFormat half;
    half.font_size = 10.5;
    const struct {
        std::string name;
        std::vector<CellFormat> formats;
        std::string written, want;
    } cases[] = {
        {"only bold", {bold}, std::string(kFullFont), "<font><b/></font>"},
        {"size set by a format of the same key", {bold, bold_sized}, std::string(kFullFont),
         R"(<font><b/><sz val="11"/></font>)"},
        {"a name other than Calibri stays", {arial},
         R"(<font><b/><sz val="11"/><name val="Arial"/><family val="2"/></font>)",
         R"(<font><b/><name val="Arial"/></font>)"},
        {"rgb colour matches its model colour", {red},
         R"(<font><b/><sz val="11"/><color rgb="FFFF0000"/><name val="Calibri"/></font>)",
         R"(<font><b/><color rgb="FFFF0000"/></font>)"},
        {"theme 1 set by the model stays", {theme}, std::string(kFullFont),
         R"(<font><b/><color theme="1"/></font>)"},
        {"underline by name", {accounting},
         R"(<font><u val="singleAccounting"/><sz val="11"/><scheme val="minor"/></font>)",
         R"(<font><u val="singleAccounting"/></font>)"},
        {"size 10.5 matches 10.5", {half}, R"(<font><sz val="10.5"/><name val="Calibri"/></font>)",
         R"(<font><sz val="10.5"/></font>)"},
        {"no model key", {half}, R"(<font><sz val="10"/><name val="Calibri"/></font>)",
         R"(<font><sz val="10"/><name val="Calibri"/></font>)"},
    };
    for (const auto& c : cases) {
        FontMap map;
        for (const CellFormat& f : c.formats) add_font_key(map, f);
        // The first font is the workbook default and is never touched, even when its key matches.
        EXPECT_EQ(trim_written_fonts(fonts_styles(c.written), map), fonts_styles(c.want)) << c.name;
    }

    auto p = package({{"xl/styles.xml", fonts_styles(kFullFont)}});
    ASSERT_TRUE(inject_fonts(p, workbook_of({bold})));
    EXPECT_EQ(text(p, "xl/styles.xml"), fonts_styles("<font><b/></font>"));
    const std::string no_fonts = "<styleSheet><fills/></styleSheet>";
    EXPECT_EQ(trim_written_fonts(no_fonts, FontMap{}), no_fonts);
    auto bad = package({{"xl/styles.xml", "<styleSheet>\xff</styleSheet>"}});
    EXPECT_FALSE(inject_fonts(bad, workbook_of({bold})));
}

TEST(FillsPass, ColoursAndFillElements) {
    for (const auto& [in, want] : std::vector<std::pair<std::string, std::string>>{
             {"ffff0000", "FF0000"}, {"ff0000", "FF0000"}, {"#ff0000", "#FF0000"}, {"80ff00", "80FF00"}})
        EXPECT_EQ(normalize_fill_rgb(in), want) << in;
    EXPECT_EQ(element_rgb_attr(R"(<fill><fgColor rgb="FF00FF00"/></fill>)", "<fgColor"), "FF00FF00");
    EXPECT_EQ(element_rgb_attr(R"(<fill><fgColor theme="4"/></fill>)", "<fgColor"), std::nullopt);
    EXPECT_EQ(element_rgb_attr(R"(<fgColor rgb="">)", "<fgColor"), "");

    const std::string styles = R"(<a/><fills count="2"><fill><patternFill patternType="none"/></fill>)"
                               R"(<fill><patternFill/></fill></fills><b/>)";
    EXPECT_EQ(rewrite_fill_elements(styles, [](std::string_view f) { return "[" + std::string(f) + "]"; }),
              R"(<a/><fills count="2">[<fill><patternFill patternType="none"/></fill>][<fill><patternFill/></fill>]</fills><b/>)");
    EXPECT_EQ(rewrite_fill_elements("<x/>", [](std::string_view) { return std::string("!"); }), "<x/>");
}

TEST(FillsPass, GradientsByAnchorColour) {
    const std::string g1 = R"(<gradientFill degree="90"><stop position="0"><color rgb="FFFF0000"/></stop></gradientFill>)";
    const std::string g2 = R"(<gradientFill degree="45"/>)";
    const std::string red = R"(<fill><patternFill patternType="solid"><fgColor rgb="FFFF0000"/></patternFill></fill>)";
    const std::string blue = R"(<fill><patternFill patternType="solid"><fgColor rgb="FF0000FF"/></patternFill></fill>)";
    const std::string styles = "<fills count=\"3\"><fill><patternFill patternType=\"gray125\"/></fill>" + red + blue + "</fills>";
    const auto gradient = [](std::string colour, std::optional<std::string> xml) {
        CellFormat f;
        if (!colour.empty()) f.bg_color = colour;
        f.gradient_fill_xml = std::move(xml);
        return f;
    };
    const struct {
        std::string name;
        std::vector<CellFormat> formats;
        std::string want;
        std::optional<std::string> report;
    } cases[] = {
        {"written once for equal gradients", {gradient("ff0000", g1), gradient("FFFF0000", g1)},
         "<fills count=\"3\"><fill><patternFill patternType=\"gray125\"/></fill><fill>" + g1 + "</fill>" + blue + "</fills>",
         std::nullopt},
        {"a solid cell of the same colour", {gradient("FF0000", g1), gradient("FF0000", std::nullopt)}, styles,
         "1 preenchimento(s)"},
        {"two gradients of one colour", {gradient("FF0000", g1), gradient("FF0000", g2), gradient("FF0000", g2)}, styles,
         "1 preenchimento(s)"},
        {"anchorless and disputed", {gradient("", g1), gradient("", g1), gradient("", g2), gradient("FF0000", g1),
                                     gradient("FF0000", g2), gradient("0000FF", g1), gradient("0000FF", std::nullopt)},
         styles, "5 preenchimento(s)"},
    };
    for (const auto& c : cases) {
        auto p = package({{"xl/styles.xml", styles}});
        FidelityScope scope;
        ASSERT_TRUE(inject_gradient_fills(p, workbook_of(c.formats))) << c.name;
        EXPECT_EQ(text(p, "xl/styles.xml"), c.want) << c.name;
        const auto report = scope.take_fidelity_report();
        ASSERT_EQ(report.size(), c.report ? 1u : 0u) << c.name;
        if (c.report) {
            EXPECT_EQ(report[0].kind, "gradiente_nao_regravado");
            EXPECT_TRUE(report[0].detail.starts_with(*c.report)) << report[0].detail;
        }
    }
    auto missing = package({{"xl/workbook.xml", "<workbook/>"}});
    FidelityScope scope;
    ASSERT_TRUE(inject_gradient_fills(missing, workbook_of({gradient("FF0000", g1)})));
    EXPECT_EQ(scope.take_fidelity_report().size(), 1u);
}

TEST(DxfPatches, PatchOneDxf) {
    using writer::CfDxfPatch;
    CfDxfPatch bold_off;
    bold_off.negate_bold = true;
    CfDxfPatch both_off = bold_off;
    both_off.negate_italic = true;
    CfDxfPatch centre;
    centre.align_horizontal = "center";
    CfDxfPatch top;
    top.align_vertical = "top";
    CfDxfPatch quoted;
    quoted.align_horizontal = "a\"b";
    const std::string fill = R"(<fill><patternFill><bgColor rgb="FFFF0000"/></patternFill></fill>)";
    const struct {
        std::string name;
        std::string dxf;
        CfDxfPatch patch;
        std::string want;
    } cases[] = {
        {"bold off without a font", "<dxf>" + fill + "</dxf>", bold_off, "<dxf><font><b val=\"0\"/></font>" + fill + "</dxf>"},
        {"both off in a font", R"(<dxf><font><color rgb="FFFF0000"/></font></dxf>)", both_off,
         R"(<dxf><font><b val="0"/><i val="0"/><color rgb="FFFF0000"/></font></dxf>)"},
        {"a bold already there stays", "<dxf><font><b/></font></dxf>", bold_off, "<dxf><font><b/></font></dxf>"},
        {"alignment before the border", "<dxf>" + fill + "<border><left/></border></dxf>", centre,
         "<dxf>" + fill + "<alignment horizontal=\"center\"/><border><left/></border></dxf>"},
        {"alignment before the end", "<dxf>" + fill + "</dxf>", top, "<dxf>" + fill + "<alignment vertical=\"top\"/></dxf>"},
        {"an alignment already there", "<dxf><alignment horizontal=\"left\"/></dxf>", centre,
         "<dxf><alignment horizontal=\"left\"/></dxf>"},
        {"escaped value", "<dxf></dxf>", quoted, "<dxf><alignment horizontal=\"a&quot;b\"/></dxf>"},
        {"nothing to do", "<dxf>" + fill + "</dxf>", CfDxfPatch{}, "<dxf>" + fill + "</dxf>"},
    };
    for (const auto& c : cases) EXPECT_EQ(patch_dxf(c.dxf, c.patch), c.want) << c.name;
    EXPECT_EQ(escape_attr_value("&<>\"'"), "&amp;&lt;&gt;&quot;'");
    EXPECT_EQ(escape_attr_value("&amp;"), "&amp;amp;");
}

TEST(DxfPatches, ByIndexAndReported) {
    writer::LibraryPatches patches;
    writer::CfDxfPatch centre;
    centre.align_horizontal = "center";
    patches.cf_dxfs = {{1, centre}, {5, centre}};
    auto p = package({{"xl/styles.xml", "<dxfs count=\"2\"><dxf><font/></dxf><dxf><fill/></dxf></dxfs>"}});
    FidelityScope scope;
    ASSERT_TRUE(inject_dxf_alignment(p, patches));
    EXPECT_EQ(text(p, "xl/styles.xml"),
              "<dxfs count=\"2\"><dxf><font/></dxf><dxf><fill/><alignment horizontal=\"center\"/></dxf></dxfs>");
    const auto report = scope.take_fidelity_report();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].kind, "formato_condicional_incompleto");
    EXPECT_TRUE(report[0].detail.starts_with("1 formato(s)")) << report[0].detail;
}

TEST(ColourFilterDxfs, ListedAndAppended) {
    EXPECT_EQ(list_dxf_elements("<dxfs count=\"3\"><dxf><b/></dxf><dxf/><dxfx/><dxf >x</dxf></dxfs>"),
              (std::vector<std::string_view>{"<dxf><b/></dxf>", "<dxf/>", "<dxf >x</dxf>"}));
    EXPECT_TRUE(list_dxf_elements("<dxfs><dxf></dxf>").empty());
    EXPECT_TRUE(list_dxf_elements("<dxfs>\xff</dxfs>").empty());
    for (const auto& [in, want] : std::vector<std::pair<std::string, std::string>>{
             {" #ff0000 ", "FF0000"}, {"80FF0000", "FF0000"}, {"##abc", "ABC"}})
        EXPECT_EQ(normalize_filter_color(in), want) << in;

    const auto colour_column = [](std::uint32_t col, std::optional<std::string> colour, std::optional<std::string> dxf) {
        FilterColumn c;
        c.col_id = col;
        c.color = ColorFilter{true, std::move(colour), std::move(dxf)};
        return c;
    };
    Workbook wb = workbook_of({});
    AutoFilter first;
    first.range = "A1:F9";
    first.filter_columns = {colour_column(5, "#ff0000", std::nullopt), colour_column(2, std::nullopt, "<dxf><font><b/></font></dxf>")};
    FilterColumn top = colour_column(1, "00FF00", std::nullopt);
    top.top10 = Top10Filter{};
    first.filter_columns.push_back(top);
    wb.sheets[0].auto_filter = first;
    Sheet second;
    second.rows_loaded = true;
    AutoFilter other;
    other.range = "A1:A9";
    other.filter_columns = {colour_column(0, "80FF0000", "abc"), colour_column(3, std::nullopt, std::nullopt)};
    second.auto_filter = other;
    wb.sheets.push_back(second);
    const std::string red = R"(<dxf><fill><patternFill patternType="solid"><fgColor rgb="FFFF0000"/><bgColor rgb="FFFFFFFF"/></patternFill></fill></dxf>)";
    const std::vector<std::string> want{"<dxf><font><b/></font></dxf>", red, red, "<dxf><fill><patternFill/></fill></dxf>"};
    EXPECT_EQ(autofilter_color_dxfs(wb), want);
    std::string joined;
    for (const auto& d : want) joined += d;

    const struct {
        std::string name, styles, want;
    } cases[] = {
        {"after the written ones", R"(<styleSheet><dxfs count="2"><dxf><b/></dxf><dxf><i/></dxf></dxfs></styleSheet>)",
         R"(<styleSheet><dxfs count="6"><dxf><b/></dxf><dxf><i/></dxf>)" + joined + "</dxfs></styleSheet>"},
        {"an empty block", R"(<styleSheet><dxfs count="0"/><tableStyles/></styleSheet>)",
         R"(<styleSheet><dxfs count="4">)" + joined + "</dxfs><tableStyles/></styleSheet>"},
        {"a new block before tableStyles", "<styleSheet><colors/><tableStyles/></styleSheet>",
         R"(<styleSheet><colors/><dxfs count="4">)" + joined + "</dxfs><tableStyles/></styleSheet>"},
        {"a new block before extLst", "<styleSheet><extLst/></styleSheet>",
         R"(<styleSheet><dxfs count="4">)" + joined + "</dxfs><extLst/></styleSheet>"},
        {"no place", "<other/>", "<other/>"},
    };
    for (const auto& c : cases) {
        auto p = package({{"xl/styles.xml", c.styles}});
        ASSERT_TRUE(inject_dxfs(p, wb)) << c.name;
        EXPECT_EQ(text(p, "xl/styles.xml"), c.want) << c.name;
    }
    // A filter written as kept from the file brings no format of its own.
    wb.sheets[1].auto_filter->raw_xml = R"(<autoFilter ref="A1:A9"><filterColumn colId="0"><colorFilter dxfId="0"/></filterColumn><filterColumn colId="3"><colorFilter dxfId="1"/></filterColumn></autoFilter>)";
    EXPECT_EQ(autofilter_color_dxfs(wb).size(), 2u);
    wb.sheets[1].auto_filter->filter_columns.pop_back();
    EXPECT_EQ(autofilter_color_dxfs(wb).size(), 3u) << "an edited filter is written from the model";
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess

// The pure conversions of the XLSX writer: colours, alignment and border names, whole formats,
// value texts, date-times, formula prefixes, query detection and the calculation settings.
#include "sheets/consulta/formulas.hpp"
#include "sheets/writer/calc_pr.hpp"
#include "sheets/writer/cell_format_conversion.hpp"
#include "sheets/writer/cell_writer.hpp"
#include "sheets/writer/future_functions.hpp"
#include "sheets/writer/iso_datetime.hpp"
#include "sheets/writer/library_patches.hpp"
#include "sheets/writer/number_text.hpp"
#include "sheets/writer/xml_safe_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ondrel::sheets::writer {
namespace {

TEST(WriterNames, ColoursAndNames) {
    const struct {
        std::string text;
        std::optional<std::uint32_t> want;
    } colours[] = {{"#FF0000", 0xFF0000}, {"FF0000", 0xFF0000}, {"FFFF0000", 0xFF0000}, {"##00FF00", 0x00FF00},
                   {"F00", std::nullopt}, {"red", std::nullopt}, {"zz00zz", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : colours) EXPECT_EQ(parse_color_rgb(c.text), c.want) << c.text;

    EXPECT_EQ(align_from_name("Center"), HAlign::center);
    EXPECT_EQ(align_from_name("centre"), HAlign::center);
    EXPECT_EQ(align_from_name(" left"), std::nullopt);
    EXPECT_EQ(align_from_name("centerContinuous"), HAlign::center_across);
    EXPECT_EQ(align_from_name("top"), std::nullopt);
    EXPECT_EQ(valign_from_name("middle"), VAlign::center);
    EXPECT_EQ(valign_from_name(""), std::nullopt);
    EXPECT_EQ(border_style_from_name(" Thin "), BorderStyle::thin);
    EXPECT_EQ(border_style_from_name("mediumDashDotDot"), BorderStyle::medium_dash_dot_dot);
    EXPECT_EQ(border_style_from_name("none"), std::nullopt);
    EXPECT_EQ(script_from_vert_align(" SuperScript"), Script::superscript);
    EXPECT_EQ(script_from_vert_align("baseline"), Script::none);
}

TEST(WriterNames, FormatConversion) {
    const auto convert = [](auto edit) {
        CellFormat f;
        edit(f);
        return cell_format_to_writer_format(f);
    };
    LibFormat bold;
    bold.bold = true;
    EXPECT_EQ(convert([](CellFormat& f) { f.bold = true; }), bold);

    const struct {
        std::optional<std::int16_t> rotation, want;
    } rotations[] = {{45, 45}, {135, -45}, {180, -90}, {181, std::nullopt}, {255, 270}, {0, 0}, {-5, std::nullopt}};
    for (const auto& r : rotations)
        EXPECT_EQ(convert([&](CellFormat& f) { f.text_rotation = r.rotation; }).rotation, r.want) << *r.rotation;

    EXPECT_EQ(convert([](CellFormat& f) { f.border = "ALL"; }).left.style, BorderStyle::thin);
    EXPECT_EQ(convert([](CellFormat& f) { f.border = "all "; }).left.style, BorderStyle::none);
    // An edge present (even the diagonal without its flags) keeps the shorthand out.
    const LibFormat diagonal_only = convert([](CellFormat& f) {
        f.border = "all";
        CellBorders b;
        b.diagonal = BorderEdge{"thin", std::nullopt};
        f.borders = b;
    });
    EXPECT_EQ(diagonal_only, LibFormat{});
    const LibFormat edges = convert([](CellFormat& f) {
        CellBorders b;
        b.top = BorderEdge{"thick", "FF0000FF"};
        b.right = BorderEdge{"none", "00FF00"};
        b.bottom = BorderEdge{"thin", "zz"};
        b.diagonal = BorderEdge{"dotted", "123456"};
        b.diagonal_up = b.diagonal_down = true;
        f.borders = b;
    });
    EXPECT_EQ(edges.top, (Side{BorderStyle::thick, 0x0000FF}));
    EXPECT_EQ(edges.right, Side{});
    EXPECT_EQ(edges.bottom, (Side{BorderStyle::thin, std::nullopt}));
    EXPECT_EQ(edges.diagonal_type, DiagonalType::up_down);
    EXPECT_EQ(edges.diagonal, (Side{BorderStyle::dotted, 0x123456}));

    EXPECT_EQ(convert([](CellFormat& f) { f.indent = 0; }), LibFormat{});
    EXPECT_EQ(convert([](CellFormat& f) { f.locked = true; f.formula_hidden = false; }), LibFormat{});
    EXPECT_TRUE(convert([](CellFormat& f) { f.locked = false; }).unlocked);
}

// A pattern other than solid draws the format's colour as its foreground, so two formats of one
// colour keep two fills; solid, none and names outside the file format keep the plain fill.
TEST(WriterFormatConversion, PatternFills) {
    const auto convert = [](auto edit) {
        CellFormat f;
        edit(f);
        return cell_format_to_writer_format(f);
    };
    const struct {
        std::optional<std::string> pattern;
        std::optional<std::string> bg;
        FillPattern want_pattern;
        std::optional<std::uint32_t> want_fg, want_bg;
    } cases[] = {
        {"gray125", "00FF00", FillPattern::gray_125, 0x00FF00, std::nullopt},
        {"darkGray", "FFFF0000", FillPattern::dark_gray, 0xFF0000, std::nullopt},
        {"lightTrellis", std::nullopt, FillPattern::light_trellis, std::nullopt, std::nullopt},
        {"solid", "00FF00", FillPattern::none, std::nullopt, 0x00FF00},
        {"none", "00FF00", FillPattern::none, std::nullopt, 0x00FF00},
        {"zigzag", "00FF00", FillPattern::none, std::nullopt, 0x00FF00},
    };
    for (const auto& c : cases) {
        const LibFormat got = convert([&](CellFormat& f) {
            f.pattern_type = c.pattern;
            f.bg_color = c.bg;
        });
        EXPECT_EQ(got.pattern, c.want_pattern) << c.pattern.value_or("-");
        EXPECT_EQ(got.fg_color, c.want_fg) << c.pattern.value_or("-");
        EXPECT_EQ(got.bg_color, c.want_bg) << c.pattern.value_or("-");
    }
    const LibFormat dark = convert([](CellFormat& f) { f.pattern_type = "darkGray"; f.bg_color = "00FF00"; });
    const LibFormat light = convert([](CellFormat& f) { f.pattern_type = "lightGray"; f.bg_color = "00FF00"; });
    EXPECT_NE(dark, light);
}

TEST(WriterNames, ValueTexts) {
    const struct {
        CellValue value;
        std::string want;
    } cases[] = {
        {CellValue::number(3), "3"},
        {CellValue::number(0.1 + 0.2), "0.30000000000000004"},
        {CellValue::number(-0.0), "0"},
        {CellValue::number(1e15), "1000000000000000"},
        {CellValue::number(1e-7), "0.0000001"},
        {CellValue::number(std::nan("")), "NaN"},
        {CellValue::number(-std::numeric_limits<double>::infinity()), "-inf"},
        {CellValue::boolean(true), "TRUE"},
        {CellValue::empty(), ""},
        {CellValue::error("#N/A"), "#N/A"},
        {CellValue::datetime("2024-03-05"), "2024-03-05"},
    };
    for (const auto& c : cases) EXPECT_EQ(cell_value_text(c.value), c.want) << c.want;
    EXPECT_EQ(format_xml_number(std::numeric_limits<double>::infinity()), "0");
    EXPECT_EQ(format_xml_number(2.5), "2.5");
}

TEST(WriterNames, IsoDateTimes) {
    const struct {
        std::string text;
        std::optional<double> serial_1900, serial_1904;
    } cases[] = {
        {"2024-03-05", 45356, 43894},
        {"2024-03-05T12:00:00", 45356.5, 43894.5},
        {"2024-03-05 06:00:00.5Z", 45356.25 + 0.5 / 86400, std::nullopt},
        {"2024-03-05T06:00+02:00", 45356.25, std::nullopt},
        {"1900-03-01", 61, std::nullopt},
        {"05/03/2024", std::nullopt, std::nullopt},
        {"2023-02-29", std::nullopt, std::nullopt},
        {"2024-03-05T25:00", std::nullopt, std::nullopt},
        {"2024-03-05x", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_iso_datetime(c.text);
        EXPECT_EQ(parsed.has_value(), c.serial_1900.has_value()) << c.text;
        if (!parsed) continue;
        EXPECT_NEAR(date_serial(*parsed, false), *c.serial_1900, 1e-9) << c.text;
        if (c.serial_1904) {
            EXPECT_NEAR(date_serial(*parsed, true), *c.serial_1904, 1e-9) << c.text;
        }
    }
}

TEST(WriterNames, FuturePrefixes) {
    const struct {
        std::string in, want;
    } cases[] = {
        {"=XLOOKUP(A1,B:B,C:C)", "=_xlfn.XLOOKUP(A1,B:B,C:C)"},
        {"=SORT(UNIQUE(A1:A9))", "=_xlfn._xlws.SORT(_xlfn.UNIQUE(A1:A9))"},
        {"=concat(\"XLOOKUP(\",A1)", "=_xlfn.concat(\"XLOOKUP(\",A1)"},
        {"=SUM(A1:A3)+'IFS('!A1", "=SUM(A1:A3)+'IFS('!A1"},
        {"=_xlfn.IFS(A1,1)+XOR(1,0)", "=_xlfn.IFS(A1,1)+XOR(1,0)"},
        {"=STDEV.S(A1:A4)", "=_xlfn.STDEV.S(A1:A4)"},
        {"=DAYS360(A1,B1)", "=DAYS360(A1,B1)"},
    };
    for (const auto& c : cases) EXPECT_EQ(add_future_prefixes(c.in), c.want) << c.in;
}

TEST(WriterNames, QueryFormulas) {
    const struct {
        std::string formula;
        bool want;
    } cases[] = {
        {"CONSULTA(\"select 1\")", true}, {"soma(1;consulta (\"x\"))", true}, {"_xlfn.SQLQUERY(\"x\")", true},
        {"\"CONSULTA(\"", false},         {"MINHACONSULTA(1)", false},        {"CONSULTA", false},
    };
    for (const auto& c : cases) EXPECT_EQ(consulta::formula_uses_consulta(c.formula), c.want) << c.formula;
}

TEST(WriterNames, CalcProperties) {
    const auto calc = [](auto edit) {
        CalcProperties c;
        edit(c);
        return c;
    };
    const struct {
        CalcProperties calc;
        std::string xml, want;
    } cases[] = {
        {calc([](CalcProperties& c) { c.iterate = true; }), "<w><calcPr calcId=\"9\"/></w>",
         "<w><calcPr calcId=\"9\" iterate=\"1\" iterateCount=\"100\" iterateDelta=\"0.001\"/></w>"},
        {calc([](CalcProperties& c) { c.iterate = true; c.iterate_delta = 1; }), "<w><calcPr/></w>",
         "<w><calcPr iterate=\"1\" iterateCount=\"100\" iterateDelta=\"1\"/></w>"},
        {calc([](CalcProperties& c) {
             c.calc_mode = CalcMode::manual;
             c.full_calc_on_load = false;
             c.calc_on_save = false;
         }),
         "<w><calcPr calcId=\"9\" fullCalcOnLoad=\"1\" iterate=\"1\"/></w>",
         "<w><calcPr calcId=\"9\" calcMode=\"manual\" fullCalcOnLoad=\"0\" calcOnSave=\"0\"/></w>"},
        {calc([](CalcProperties& c) {
             c.calc_mode = CalcMode::auto_;
             c.iterate = true;
             c.iterate_delta = 2.5;
         }),
         "<w><calcPr calcMode=\"manual\"></calcPr></w>",
         "<w><calcPr calcMode=\"manual\" iterate=\"1\" iterateCount=\"100\" iterateDelta=\"2.5\"></calcPr></w>"},
        // Without a calcPr the element goes where the schema puts it, after the defined names.
        {calc([](CalcProperties& c) { c.calc_mode = CalcMode::auto_no_table; }),
         "<workbook><sheets/><definedNames/><extLst/></workbook>",
         "<workbook><sheets/><definedNames/><calcPr calcMode=\"autoNoTable\"/><extLst/></workbook>"},
        {calc([](CalcProperties& c) { c.calc_mode = CalcMode::manual; }), "<workbook><sheets/></workbook>",
         "<workbook><sheets/><calcPr calcMode=\"manual\"/></workbook>"},
        {calc([](CalcProperties& c) { c.calc_mode = CalcMode::manual; }), "<calcPr calcId=\"1\"", "<calcPr calcId=\"1\""},
    };
    for (const auto& c : cases) EXPECT_EQ(apply_calc_pr(c.xml, c.calc), c.want) << c.xml;
    EXPECT_FALSE(needs_calc_pr(calc([](CalcProperties& c) { c.calc_mode = CalcMode::auto_; })));
}

TEST(WriterNames, LibraryPatches) {
    const std::string workbook =
        "<workbook><workbookPr defaultThemeVersion=\"1\"/><sheets><sheet name=\"A\" sheetId=\"1\"/>"
        "<sheet name=\"B\" sheetId=\"2\" state=\"hidden\" r:id=\"rId2\"/></sheets></workbook>";
    const std::size_t second[] = {1};
    EXPECT_EQ(mark_very_hidden(workbook, second),
              "<workbook><workbookPr defaultThemeVersion=\"1\"/><sheets><sheet name=\"A\" sheetId=\"1\"/>"
              "<sheet name=\"B\" sheetId=\"2\" r:id=\"rId2\" state=\"veryHidden\"/></sheets></workbook>");
    EXPECT_NE(mark_date1904(workbook).find("<workbookPr defaultThemeVersion=\"1\" date1904=\"1\"/>"), std::string::npos);
    EXPECT_EQ(mark_date1904("<workbook><bookViews/></workbook>"),
              "<workbook><workbookPr date1904=\"1\"/><bookViews/></workbook>");
    const std::string styles = "<styleSheet><cellStyleXfs><xf a=\"0\"/></cellStyleXfs><cellXfs count=\"3\">"
                               "<xf a=\"0\"/><xf a=\"1\"><alignment/></xf><xf a=\"2\"/></cellXfs></styleSheet>";
    const std::uint32_t xfs[] = {1, 2};
    EXPECT_EQ(mark_quote_prefix(styles, xfs),
              "<styleSheet><cellStyleXfs><xf a=\"0\"/></cellStyleXfs><cellXfs count=\"3\"><xf a=\"0\"/>"
              "<xf a=\"1\" quotePrefix=\"1\"><alignment/></xf><xf a=\"2\" quotePrefix=\"1\"/></cellXfs></styleSheet>");
}

TEST(WriterNames, XmlSafeText) {
    const struct {
        std::string in;
        bool keep_controls;
        std::optional<std::string> want;
    } cases[] = {
        {"plain text\tand\nlines", false, std::nullopt},
        {"ação", false, std::nullopt},
        {"a\x01" "b", true, std::nullopt},
        {"a\x01" "b", false, "ab"},
        {"b\xff" "c", true, "b\xEF\xBF\xBD" "c"},
        {"x\xEF\xBF\xBFy\xEF\xBF\xBEz", true, "xyz"},
    };
    for (const auto& c : cases) EXPECT_EQ(xml_safe_text(c.in, c.keep_controls), c.want) << c.in;
}

TEST(WriterNames, QuotePrefixClones) {
    const std::string styles = "<styleSheet><cellXfs count=\"2\"><xf a=\"0\"/><xf a=\"1\"><alignment/></xf>"
                               "</cellXfs></styleSheet>";
    const QuotePrefixClone clones[] = {{1, {}}, {7, {}}, {0, {}}};
    std::vector<std::optional<std::uint32_t>> index;
    EXPECT_EQ(append_quote_prefix_clones(styles, clones, index),
              "<styleSheet><cellXfs count=\"4\"><xf a=\"0\"/><xf a=\"1\"><alignment/></xf>"
              "<xf a=\"1\" quotePrefix=\"1\"><alignment/></xf><xf a=\"0\" quotePrefix=\"1\"/></cellXfs></styleSheet>");
    EXPECT_EQ(index, (std::vector<std::optional<std::uint32_t>>{2, std::nullopt, 3}));

    const std::map<std::string, std::uint32_t> restyle = {{"B2", 5}, {"C1", 6}};
    EXPECT_EQ(restyle_cells("<c r=\"B2\" s=\"1\" t=\"s\"><v>0</v></c><c r=\"B22\" s=\"1\"/><c r=\"C1\"/>", restyle),
              "<c r=\"B2\" t=\"s\" s=\"5\"><v>0</v></c><c r=\"B22\" s=\"1\"/><c r=\"C1\" s=\"6\"/>");
}

}  // namespace
}  // namespace ondrel::sheets::writer

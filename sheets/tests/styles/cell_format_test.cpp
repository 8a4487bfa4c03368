#include "sheets/styles/cell_format.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::styles {
namespace {

using testing::kOfficeColors;
using testing::styles_xml;

// A styles part whose first font is the default: Calibri 11, theme colour 1, scheme minor.
StylesParseState tables(const std::string& extra_fonts, const std::string& rest = "") {
    auto s = read_styles_part(styles_xml(
        "<fonts><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/><family val=\"2\"/>"
        "<scheme val=\"minor\"/><b/><vertAlign val=\"baseline\"/><charset val=\"0\"/></font>" +
        extra_fonts + "</fonts>" + rest));
    EXPECT_TRUE(s);
    return s ? std::move(*s) : StylesParseState{};
}

RawXf xf(std::uint32_t font, bool apply_font = false) {
    RawXf x;
    x.font_id = font;
    x.apply_font = apply_font;
    return x;
}

TEST(CellFormatAssembly, DefaultFontPropertiesAreLeftOutUnlessApplied) {
    const StylesParseState t = tables(
        "<font><sz val=\"11.0\"/><color rgb=\"FF000000\"/><name val=\"CALIBRI\"/><scheme val=\"Minor\"/>"
        "<family val=\"2\"/></font>"
        "<font><sz val=\"11.5\"/><color rgb=\"FFFF0000\"/><name val=\"Arial\"/><scheme val=\"major\"/>"
        "<family val=\"1\"/><u/><strike/></font>");

    const CellFormat own = xf_to_cell_format(xf(0), t, kOfficeColors);
    EXPECT_TRUE(own.bold);
    EXPECT_EQ(own.vert_align, "baseline");
    EXPECT_EQ(own.font_charset, 0);
    EXPECT_FALSE(own.color || own.font_family || own.font_size || own.font_scheme || own.font_family_id);

    const CellFormat applied = xf_to_cell_format(xf(0, true), t, kOfficeColors);
    EXPECT_EQ(applied.color, "000000");
    EXPECT_EQ(applied.font_family, "Calibri");
    EXPECT_EQ(applied.font_size, 11.0);
    EXPECT_EQ(applied.font_scheme, "minor");
    EXPECT_EQ(applied.font_family_id, 2);

    // Equal to the default in all but letter case and text form: still left out, colour too
    // (FF000000 is the default's theme colour 1 resolved).
    const CellFormat same = xf_to_cell_format(xf(1), t, kOfficeColors);
    EXPECT_FALSE(same.color || same.font_family || same.font_size || same.font_scheme || same.font_family_id);
    EXPECT_FALSE(same.bold);

    const CellFormat other = xf_to_cell_format(xf(2), t, kOfficeColors);
    EXPECT_EQ(other.color, "FF0000");
    EXPECT_EQ(other.font_family, "Arial");
    EXPECT_EQ(other.font_size, 11.5);
    EXPECT_EQ(other.font_scheme, "major");
    EXPECT_EQ(other.font_family_id, 1);
    EXPECT_EQ(other.underline, UnderlineStyle::single);
    EXPECT_TRUE(other.strike);

    // A font id beyond the table contributes nothing.
    EXPECT_TRUE(cell_format_is_default(xf_to_cell_format(xf(9), t, kOfficeColors)));
}

TEST(CellFormatAssembly, DefaultFontWithoutFamilyOrSchemeCountsAsFamily2AndMinor) {
    auto s = read_styles_part(styles_xml(
        "<fonts><font><sz val=\"11\"/></font><font><family val=\"2\"/><scheme val=\"MINOR\"/></font>"
        "<font><family val=\"3\"/><scheme val=\"none\"/></font></fonts>"));
    ASSERT_TRUE(s);
    const CellFormat f = xf_to_cell_format(xf(1), *s, kOfficeColors);
    EXPECT_FALSE(f.font_family_id || f.font_scheme);
    const CellFormat g = xf_to_cell_format(xf(2), *s, kOfficeColors);
    EXPECT_EQ(g.font_family_id, 3);
    EXPECT_EQ(g.font_scheme, "none");
}

TEST(CellFormatAssembly, FillsBordersNumberFormatsAndAlignment) {
    const StylesParseState t = tables(
        "",
        "<numFmts><numFmt numFmtId=\"14\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
        "<fills><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/></patternFill></fill>"
        "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF00FF00\"/></patternFill></fill>"
        "<fill><patternFill patternType=\"solid\"><fgColor theme=\"4\" tint=\"-0.25\"/></patternFill></fill>"
        "<fill><patternFill patternType=\"lightGrid\"><fgColor rgb=\"FF0000FF\"/></patternFill></fill></fills>"
        "<borders><border><left style=\"thin\"/></border>"
        "<border><left style=\"thin\"/><right style=\"double\"/></border>"
        "<border><right style=\"DOUBLE\"/></border>"
        "<border><left style=\"none\"/></border>"
        "<border diagonalUp=\"1\"><diagonal style=\"thin\"><color rgb=\"ffaabbcc \"/></diagonal></border>"
        "<border diagonalUp=\"1\"/>"
        "<border><top style=\"\"/><bottom style=\"medium\"/></border>"
        "<border><bottom style=\"Thick\"><color rgb=\"ff00ff00\"/></bottom></border></borders>");

    const struct {
        const char* what;
        std::uint32_t fill;
        std::optional<std::string> bg;
        std::optional<std::string> pattern;
    } fills[] = {
        {"fill 0 is never used", 0, std::nullopt, std::nullopt},
        {"fill 1 is never used", 1, std::nullopt, std::nullopt},
        {"theme fill with tint", 2, "2F5597", std::nullopt},
        {"pattern fill", 3, "0000FF", "lightGrid"},
        {"beyond the table", 4, std::nullopt, std::nullopt},
    };
    for (const auto& c : fills) {
        RawXf x;
        x.fill_id = c.fill;
        const CellFormat f = xf_to_cell_format(x, t, kOfficeColors);
        EXPECT_EQ(f.bg_color, c.bg) << c.what;
        EXPECT_EQ(f.pattern_type, c.pattern) << c.what;
    }

    const struct {
        const char* what;
        std::uint32_t border;
        std::optional<std::string> summary;
        bool has_borders;
    } borders[] = {
        {"border 0 is never used", 0, std::nullopt, false},
        {"left first", 1, "all", true},
        {"right DOUBLE alone", 2, "double", true},
        {"left none alone", 3, std::nullopt, false},
        {"diagonal only", 4, std::nullopt, true},
        {"diagonal flags only", 5, std::nullopt, false},
        {"an empty first style ends the search", 6, std::nullopt, true},
        {"Thick", 7, "thick", true},
        {"beyond the table", 8, std::nullopt, false},
    };
    for (const auto& c : borders) {
        RawXf x;
        x.border_id = c.border;
        const CellFormat f = xf_to_cell_format(x, t, kOfficeColors);
        EXPECT_EQ(f.border, c.summary) << c.what;
        EXPECT_EQ(f.borders.has_value(), c.has_borders) << c.what;
    }
    RawXf diag;
    diag.border_id = 4;
    const auto d = xf_to_cell_format(diag, t, kOfficeColors).borders;
    ASSERT_TRUE(d && d->diagonal);
    EXPECT_EQ(d->diagonal->color, "AABBCC");
    EXPECT_TRUE(d->diagonal_up);
    EXPECT_FALSE(d->left);

    RawXf n;
    EXPECT_EQ(xf_to_cell_format(n, t, kOfficeColors).num_format, std::nullopt);
    n.num_fmt_id = 14;
    EXPECT_EQ(xf_to_cell_format(n, t, kOfficeColors).num_format, "yyyy-mm-dd");
    n.num_fmt_id = 10;
    EXPECT_EQ(xf_to_cell_format(n, t, kOfficeColors).num_format, "0.00%");

    RawXf a;
    a.horizontal = "centerContinuous";
    a.vertical = "top";
    a.wrap_text = a.shrink_to_fit = a.quote_prefix = true;
    a.text_rotation = 255;
    a.indent = 2;
    a.locked = false;
    a.hidden = true;
    a.xf_id = 3;
    const CellFormat f = xf_to_cell_format(a, t, kOfficeColors);
    EXPECT_EQ(f.align, "centerContinuous");
    EXPECT_EQ(f.valign, "top");
    EXPECT_TRUE(f.wrap_text && f.shrink_to_fit && f.quote_prefix);
    EXPECT_EQ(f.text_rotation, 255);
    EXPECT_EQ(f.indent, 2);
    EXPECT_EQ(f.locked, false);
    EXPECT_EQ(f.formula_hidden, true);
    EXPECT_EQ(f.style_xf_id, std::nullopt);
}

TEST(CellFormatAssembly, GradientsBecomeASolidColourAndTheirRebuiltXml) {
    const StylesParseState t = tables(
        "",
        "<fills><fill/><fill/>"
        "<fill><gradientFill degree=\"90\" type=\"linear\">"
        "<stop position=\"1\"><color rgb=\"ff0000ff\"/></stop>"
        "<stop position=\"0\"><color theme=\"1\" tint=\"0.5\"/></stop></gradientFill></fill>"
        "<fill><gradientFill><stop><color rgb=\"FFFF0000\"/></stop><stop><color rgb=\"FF00FF00\"/></stop>"
        "</gradientFill></fill>"
        "<fill><gradientFill left=\"a&quot;b\"><stop position=\"x\"><color auto=\"1\"/></stop><stop/>"
        "</gradientFill></fill>"
        "</fills>");
    RawXf x;
    x.fill_id = 2;
    CellFormat f = xf_to_cell_format(x, t, kOfficeColors);
    EXPECT_EQ(f.bg_color, "808080");  // the stop at position 0: dk1 lightened by half
    EXPECT_EQ(f.gradient_fill_xml,
              "<gradientFill type=\"linear\" degree=\"90\"><stop position=\"1\"><color rgb=\"ff0000ff\"/></stop>"
              "<stop position=\"0\"><color theme=\"1\" tint=\"0.5\"/></stop></gradientFill>");

    x.fill_id = 3;
    EXPECT_EQ(xf_to_cell_format(x, t, kOfficeColors).bg_color, "FF0000");  // ties: the first stop

    x.fill_id = 4;
    f = xf_to_cell_format(x, t, kOfficeColors);
    EXPECT_EQ(f.bg_color, std::nullopt);  // auto is not a colour
    EXPECT_EQ(f.gradient_fill_xml,
              "<gradientFill left=\"a&quot;b\"><stop position=\"x\"><color auto=\"1\"/></stop>"
              "<stop><color/></stop></gradientFill>");
}

TEST(CellFormatAssembly, BorderEdgesAndFormatLookup) {
    EXPECT_EQ(border_edge_from_raw(RawBorderEdge{}), std::nullopt);
    EXPECT_EQ(border_edge_from_raw(RawBorderEdge{"", "FF000000"}), std::nullopt);
    EXPECT_EQ(border_edge_from_raw(RawBorderEdge{"NoNe", std::nullopt}), std::nullopt);
    EXPECT_EQ(border_edge_from_raw(RawBorderEdge{"slantDashDot", std::nullopt}),
              (BorderEdge{"slantDashDot", std::nullopt}));
    EXPECT_EQ(border_edge_from_raw(RawBorderEdge{"thin", " 12ab "}), (BorderEdge{"thin", "12AB"}));

    CellFormat bold;
    bold.bold = true;
    const std::vector<CellFormat> formats{CellFormat{}, bold};
    EXPECT_EQ(cell_format_at(formats, 0), std::nullopt);
    EXPECT_EQ(cell_format_at(formats, 1), bold);
    EXPECT_EQ(cell_format_at(formats, 2), std::nullopt);

    std::string buf;
    push_xml_attr(buf, "rgb", "a<b&\"c");
    EXPECT_EQ(buf, " rgb=\"a&lt;b&amp;&quot;c\"");
}

}  // namespace
}  // namespace ondrel::sheets::styles

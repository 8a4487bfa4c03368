#include "sheets/styles/styles_part.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::styles {
namespace {

using testing::styles_xml;

StylesParseState parse(const std::string& body) {
    auto state = read_styles_part(styles_xml(body));
    EXPECT_TRUE(state.has_value()) << (state ? "" : state.error().message());
    return state ? std::move(*state) : StylesParseState{};
}

RawFont one_font(const std::string& font_body) {
    const auto s = parse("<fonts count=\"9\"><font>" + font_body + "</font></fonts>");
    EXPECT_EQ(s.fonts.size(), 1u);
    return s.fonts.empty() ? RawFont{} : s.fonts[0];
}

TEST(StylesPart, FontFlagsAndValues) {
    const struct {
        const char* body;
        bool bold;
        bool italic;
        bool strike;
        std::optional<UnderlineStyle> underline;
    } cases[] = {
        {"<b/>", true, false, false, std::nullopt},
        {"<b val=\"0\"/>", false, false, false, std::nullopt},
        {"<b val=\"false\"/>", false, false, false, std::nullopt},
        {"<b val=\"TRUE\"/>", true, false, false, std::nullopt},  // as rich-text runs read it
        {"<b val=\" 1\"/>", false, false, false, std::nullopt},
        {"<b val=\"True\"/><i val=\"1\"/><strike/>", true, true, true, std::nullopt},
        {"<i val=\"true\"/><b val=\"1\" val=\"0\"/>", true, true, false, std::nullopt},  // the first val counts
        {"<u/>", false, false, false, UnderlineStyle::single},
        {"<u val=\"none\"/>", false, false, false, std::nullopt},
        {"<u val=\"double\"/>", false, false, false, UnderlineStyle::double_},
        {"<u val=\"wavy\"/>", false, false, false, UnderlineStyle::single},
        {"<u val=\"\xff\"/>", false, false, false, UnderlineStyle::single},
    };
    for (const auto& c : cases) {
        const RawFont f = one_font(c.body);
        EXPECT_EQ(f.bold, c.bold) << c.body;
        EXPECT_EQ(f.italic, c.italic) << c.body;
        EXPECT_EQ(f.strike, c.strike) << c.body;
        EXPECT_EQ(f.underline, c.underline) << c.body;
    }

    const RawFont f = one_font(
        "<sz val=\"11.5\"/><color rgb=\"ff1f497d\" theme=\"x\"/><name val=\"Calibri &amp; Co\"/>"
        "<family val=\" 2 \"/><charset val=\"300\"/><scheme val=\"minor\"/><vertAlign val=\"superscript\"/>");
    EXPECT_EQ(f.size, 11.5);
    EXPECT_EQ(f.rgb, "1F497D");
    EXPECT_EQ(f.theme, std::nullopt);
    EXPECT_EQ(f.name, "Calibri & Co");
    EXPECT_EQ(f.family, 2);
    EXPECT_EQ(f.charset, std::nullopt);  // beyond a byte
    EXPECT_EQ(f.scheme, "minor");
    EXPECT_EQ(f.vert_align, "superscript");

    const RawFont t = one_font("<sz val=\"big\"/><color theme=\"1\" tint=\"-0.25\" indexed=\"8\" auto=\"1\"/>");
    EXPECT_EQ(t.size, std::nullopt);
    EXPECT_EQ(t.rgb, std::nullopt);
    EXPECT_EQ(t.theme, 1u);
    EXPECT_EQ(t.tint, -0.25);
    EXPECT_EQ(t.indexed, 8u);
}

TEST(StylesPart, PrefixedNamesAndUnclosedRecords) {
    // The input ends with the second font still open: it is not kept.
    auto r = read_styles_part(
        "<styleSheet><x:fonts xmlns:x=\"urn:x\"><x:font><x:b/><x:sz x:val=\"9\"/></x:font></x:fonts>"
        "<fonts><font><b/></font><font><i/>");
    ASSERT_TRUE(r);
    const StylesParseState& s = *r;
    ASSERT_EQ(s.fonts.size(), 2u);
    EXPECT_TRUE(s.fonts[0].bold);
    EXPECT_EQ(s.fonts[0].size, 9.0);
    EXPECT_TRUE(s.fonts[1].bold);
    EXPECT_FALSE(s.fonts[1].italic);
    EXPECT_EQ(qualified_local_name("a:b:c"), "c");
    EXPECT_EQ(qualified_local_name("plain"), "plain");
    EXPECT_EQ(qualified_local_name("a\xff:b"), "");
}

TEST(StylesPart, XfAttributesAndChildren) {
    const auto s = parse(
        "<cellStyleXfs><xf numFmtId=\"0\" fontId=\"1\" applyFont=\"true\"/></cellStyleXfs>"
        "<cellXfs count=\"99\">"
        "<xf/>"
        "<xf numFmtId=\"+14\" fontId=\"2\" fillId=\"-1\" borderId=\"3\" xfId=\"4\" applyFont=\"1\" quotePrefix=\"true\">"
        "<alignment horizontal=\"center\" vertical=\"top\" wrapText=\"1\" shrinkToFit=\"yes\" textRotation=\"-90\" "
        "indent=\"300\"/>"
        "<protection locked=\"0\" hidden=\"true\"/></xf>"
        "<xf><alignment textRotation=\"x\" indent=\"2\"/><protection locked=\"\xff\"/></xf>"
        "</cellXfs>");
    ASSERT_EQ(s.cell_style_xfs.size(), 1u);
    EXPECT_FALSE(s.cell_style_xfs[0].apply_font);  // only "1" applies the font
    EXPECT_EQ(s.cell_style_xfs[0].font_id, 1u);
    ASSERT_EQ(s.cell_xfs.size(), 3u);

    EXPECT_EQ(s.cell_xfs[0], RawXf{});

    const RawXf& x = s.cell_xfs[1];
    EXPECT_EQ(x.num_fmt_id, 14u);
    EXPECT_EQ(x.font_id, 2u);
    EXPECT_EQ(x.fill_id, 0u);
    EXPECT_EQ(x.border_id, 3u);
    EXPECT_EQ(x.xf_id, 4u);
    EXPECT_TRUE(x.apply_font);
    EXPECT_TRUE(x.quote_prefix);
    EXPECT_EQ(x.horizontal, "center");
    EXPECT_EQ(x.vertical, "top");
    EXPECT_TRUE(x.wrap_text);
    EXPECT_FALSE(x.shrink_to_fit);
    EXPECT_EQ(x.text_rotation, -90);
    EXPECT_EQ(x.indent, std::nullopt);
    EXPECT_EQ(x.locked, false);
    EXPECT_EQ(x.hidden, true);

    const RawXf& y = s.cell_xfs[2];
    EXPECT_EQ(y.text_rotation, std::nullopt);
    EXPECT_EQ(y.indent, 2);
    EXPECT_EQ(y.locked, false);  // present but not UTF-8
    EXPECT_EQ(y.hidden, std::nullopt);
}

TEST(StylesPart, NumberFormatsKeepTheLaterCodeAndDropUnparsableIds) {
    const auto s = parse(
        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"0.0\"/><numFmt numFmtId=\"164\" formatCode=\"0.00&quot;x&quot;\"/>"
        "<numFmt numFmtId=\"abc\" formatCode=\"@\"/><numFmt numFmtId=\"165\"/></numFmts>"
        "<numFmt numFmtId=\"166\" formatCode=\"0\"/>");  // outside numFmts
    EXPECT_EQ(s.num_formats, (NumFormatMap{{164, "0.00\"x\""}}));
}

TEST(StylesPart, PatternFills) {
    const auto s = parse(
        "<fills>"
        "<fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"><fgColor rgb=\"FF00FF00\"/><bgColor rgb=\"FF0000FF\"/></patternFill></fill>"
        "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"ffff0000\" theme=\"4\" tint=\"0.5\"/></patternFill></fill>"
        "<fill><patternFill patternType=\"solid\"><fgColor theme=\"4\" tint=\"0.5\"/><bgColor rgb=\"FF00FF00\"/></patternFill></fill>"
        "<fill><patternFill patternType=\"darkGray\"><fgColor rgb=\"FF112233\" theme=\"3\"/><bgColor rgb=\"FF445566\"/></patternFill></fill>"
        "<fill><patternFill patternType=\"darkGray\"><fgColor theme=\"3\"/></patternFill></fill>"
        "<fill><patternFill><fgColor rgb=\"FF112233\"/></patternFill></fill>"
        "<fill><patternFill patternType=\"solid\"><fgColor indexed=\"64\"/><bgColor indexed=\"65\"/></patternFill></fill>"
        "</fills>");
    ASSERT_EQ(s.fills.size(), 8u);
    EXPECT_EQ(s.fills[0], RawFill{});
    EXPECT_EQ(s.fills[1], RawFill{});  // gray125 keeps no pattern and reads no colour
    EXPECT_EQ(s.fills[2].fg_rgb, "FF0000");
    EXPECT_EQ(s.fills[2].fg_theme, 4u);
    EXPECT_EQ(s.fills[2].fg_tint, 0.5);
    EXPECT_EQ(s.fills[2].pattern_type, std::nullopt);
    EXPECT_EQ(s.fills[3].fg_rgb, "00FF00");  // bgColor fills in for a theme-only foreground
    EXPECT_EQ(s.fills[3].fg_theme, 4u);
    EXPECT_EQ(s.fills[4].pattern_type, "darkGray");
    EXPECT_EQ(s.fills[4].fg_rgb, "112233");
    EXPECT_EQ(s.fills[4].fg_theme, std::nullopt);
    EXPECT_EQ(s.fills[5].pattern_type, "darkGray");
    EXPECT_EQ(s.fills[5].fg_rgb, std::nullopt);
    EXPECT_EQ(s.fills[5].fg_theme, std::nullopt);
    EXPECT_EQ(s.fills[6], RawFill{});  // no patternType: the colour is not read
    EXPECT_EQ(s.fills[7].fg_indexed, 64u);
    EXPECT_EQ(s.fills[7].fg_rgb, std::nullopt);
}

TEST(StylesPart, GradientFillsKeepTheirTextsAsWritten) {
    const auto s = parse(
        "<fonts><font><b/>"
        "<fills><fill><gradientFill type=\"linear\" degree=\"90\" left=\"0.5&amp;\">"
        "<stop position=\"0\"><color rgb=\"ff00ff00\"/></stop>"
        "<stop position=\"1\"><color theme=\"4\" tint=\"0.5\" indexed=\"x\" auto=\"1\"/></stop>"
        "<color rgb=\"FF123456\"/>"  // after the stop ended: belongs to no stop
        "</gradientFill></fill></fills>"
        "</font></fonts>");
    ASSERT_EQ(s.fills.size(), 1u);
    ASSERT_TRUE(s.fills[0].gradient);
    const RawGradient& g = *s.fills[0].gradient;
    EXPECT_EQ(g.type, "linear");
    EXPECT_EQ(g.degree, "90");
    EXPECT_EQ(g.left, "0.5&");
    EXPECT_EQ(g.bottom, std::nullopt);
    ASSERT_EQ(g.stops.size(), 2u);
    EXPECT_EQ(g.stops[0].position, "0");
    EXPECT_EQ(g.stops[0].rgb, "ff00ff00");  // not normalised
    EXPECT_EQ(g.stops[1].theme, "4");
    EXPECT_EQ(g.stops[1].tint, "0.5");
    EXPECT_EQ(g.stops[1].indexed, "x");
    EXPECT_EQ(g.stops[1].auto_, "1");
    EXPECT_EQ(g.stops[1].rgb, std::nullopt);
    // The colours inside the stops went to the stops even though a font was open; the one after
    // the stops went to the font.
    ASSERT_EQ(s.fonts.size(), 1u);
    EXPECT_EQ(s.fonts[0].rgb, "123456");
}

TEST(StylesPart, BordersTakeStylesAndRgbEdgeColoursOnly) {
    const auto s = parse(
        "<borders>"
        "<border/>"
        "<border diagonalUp=\" on \" diagonalDown=\"TRUE\">"
        "<start style=\"thin\"/><end style=\"thin\"/>"
        "<left style=\"thin\"><color rgb=\"FF00FF00\"/></left>"
        "<right style=\"double\"><color theme=\"4\"/></right>"
        "<top/>"
        "<diagonal style=\"dashed\"><color indexed=\"8\" rgb=\"ff000000 \"/></diagonal>"
        "<vertical style=\"thin\"/>"
        "</border>"
        "</borders>");
    ASSERT_EQ(s.borders.size(), 2u);
    EXPECT_EQ(s.borders[0], RawBorder{});
    const RawBorder& b = s.borders[1];
    EXPECT_TRUE(b.diagonal_up);
    EXPECT_FALSE(b.diagonal_down);
    EXPECT_EQ(b.left, (RawBorderEdge{"thin", "FF00FF00"}));
    EXPECT_EQ(b.right, (RawBorderEdge{"double", std::nullopt}));
    EXPECT_EQ(b.top, RawBorderEdge{});
    EXPECT_EQ(b.bottom, RawBorderEdge{});
    EXPECT_EQ(b.diagonal, (RawBorderEdge{"dashed", "ff000000 "}));
}

TEST(StylesPart, CellStylesAndTheNormalStyle) {
    const auto s = parse(
        "<cellStyles>"
        "<cellStyle name=\"Broken\" xfId=\"x\" builtinId=\"0\"/>"
        "<cellStyle name=\"Normal\" xfId=\"2\" builtinId=\"0\"/>"
        "<cellStyle name=\"Second normal\" xfId=\"5\" builtinId=\"0\"/>"
        "<cellStyle xfId=\"1\" customBuiltin=\"1\" hidden=\"true\"/>"
        "</cellStyles>");
    EXPECT_EQ(s.normal_style_xf, 2u);
    ASSERT_EQ(s.cell_styles.size(), 3u);
    EXPECT_EQ(s.cell_styles[0], (RawCellStyle{"Normal", 0u, 2, false, false}));
    EXPECT_EQ(s.cell_styles[1].xf_id, 5u);
    EXPECT_EQ(s.cell_styles[2], (RawCellStyle{"", std::nullopt, 1, true, true}));
}

TEST(StylesPart, DifferentialFormats) {
    const auto s = parse(
        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"0.0\"/></numFmts>"
        "<dxfs count=\"1\">"
        "<dxf><font><b/><i val=\"0\"/><sz val=\"20\"/><u/><color rgb=\"FF9C0006\"/></font>"
        "<numFmt numFmtId=\"9\"/>"
        "<fill><patternFill patternType=\"solid\"><bgColor rgb=\"FFFFC7CE\"/></patternFill></fill>"
        "<alignment horizontal=\"center\"/>"
        "<border><left style=\"thin\"><color rgb=\"FF000000\"/></left><diagonal style=\"thin\"/>"
        "<bottom style=\"none\"/></border></dxf>"
        "<dxf><fill><patternFill><bgColor theme=\"4\" tint=\"0.4\"/><fgColor theme=\"5\"/></patternFill></fill>"
        "<font><color theme=\"1\"/></font><numFmt numFmtId=\"164\" formatCode=\"#\"/></dxf>"
        "<dxf><fill><patternFill><bgColor rgb=\"FF00FF00\" theme=\"4\"/></patternFill></fill>"
        "<numFmt numFmtId=\"164\"/></dxf>"
        "<dxf><fill><patternFill><bgColor indexed=\"10\"/></patternFill></fill><numFmt numFmtId=\"30\"/></dxf>"
        "<dxf/>"
        "</dxfs>");
    ASSERT_EQ(s.dxfs.size(), 5u);
    ASSERT_EQ(s.dxf_theme_colors.size(), 5u);

    const RawDxf& a = s.dxfs[0];
    EXPECT_EQ(a.bold, true);
    EXPECT_EQ(a.italic, false);
    EXPECT_EQ(a.font_color, "9C0006");
    EXPECT_EQ(a.fill_color, "FFC7CE");
    EXPECT_EQ(a.num_format, "0%");
    EXPECT_EQ(a.align_horizontal, "center");
    EXPECT_EQ(a.align_vertical, std::nullopt);
    ASSERT_TRUE(a.border);
    EXPECT_EQ(a.border->left, (RawBorderEdge{"thin", "FF000000"}));
    EXPECT_EQ(a.border->bottom, (RawBorderEdge{"none", std::nullopt}));
    EXPECT_EQ(a.border->diagonal, RawBorderEdge{});  // a dxf's diagonal is never read
    EXPECT_EQ(s.dxf_theme_colors[0], DxfThemeColor{});

    const RawDxf& b = s.dxfs[1];
    EXPECT_EQ(b.fill_color, std::nullopt);
    EXPECT_EQ(s.dxf_theme_colors[1], (DxfThemeColor{4u, 0.4}));  // the first theme colour waits
    EXPECT_EQ(b.font_color, std::nullopt);                         // a theme font colour is dropped
    EXPECT_EQ(b.num_format, "#");                                  // the code wins over the id

    EXPECT_EQ(s.dxfs[2].fill_color, "00FF00");
    EXPECT_EQ(s.dxf_theme_colors[2], DxfThemeColor{});
    EXPECT_EQ(s.dxfs[2].num_format, "0.0");

    EXPECT_EQ(s.dxfs[3].fill_color, std::nullopt);
    EXPECT_EQ(s.dxfs[3].num_format, std::nullopt);
    EXPECT_EQ(s.dxfs[4], RawDxf{});
    // Fonts inside dxfs are not fonts of the fonts table.
    EXPECT_TRUE(s.fonts.empty());
}

TEST(StylesPart, MalformedXmlIsAnError) {
    auto r = read_styles_part(styles_xml("<fonts><font></fonts>"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, xml::XmlError::Kind::MismatchedEnd);
}

TEST(StylesPart, FlagHelpers) {
    for (const char* t : {"1", "on", "true", " true\t"}) EXPECT_TRUE(parse_diagonal_flag(t)) << t;
    for (const char* t : {"0", "ON", "True", "yes", ""}) EXPECT_FALSE(parse_diagonal_flag(t)) << t;
}

}  // namespace
}  // namespace ondrel::sheets::styles

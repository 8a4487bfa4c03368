#include "sheets/reader/default_font.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::reader {
namespace {

std::string font(const std::string& body) { return "<font>" + body + "</font>"; }

TEST(DefaultFont, FontOfTheNormalStyle) {
    const std::string two_fonts = "<fonts count=\"2\">" + font("<sz val=\"10\"/><name val=\"Arial\"/>") +
                                  font("<sz val=\"11\"/><name val=\" Calibri \"/>") + "</fonts>";
    const std::string style_xfs = "<cellStyleXfs count=\"2\"><xf fontId=\"1\"/><xf fontId=\"9\"/></cellStyleXfs>";
    struct Case {
        std::string styles;
        std::optional<DefaultFont> want;
    };
    const std::vector<Case> cases{
        {two_fonts + style_xfs + "<cellStyles><cellStyle name=\"Normal\" xfId=\"0\"/></cellStyles>",
         DefaultFont{"Calibri", 11.0}},
        {two_fonts + style_xfs + "<cellStyles><cellStyle name=\"Bad\" xfId=\"0\"/><cellStyle name=\" NORMAL \" xfId=\"0\"/></cellStyles>",
         DefaultFont{"Calibri", 11.0}},
        {two_fonts + style_xfs, DefaultFont{"Arial", 10.0}},  // no cellStyles: the first font
        {two_fonts + style_xfs + "<cellStyles><cellStyle name=\"Normal\" xfId=\"1\"/></cellStyles>",
         DefaultFont{"Arial", 10.0}},  // fontId beyond the fonts
        {"<fonts>" + font("<sz val=\"0\"/><name val=\"X\"/>") + "</fonts>", DefaultFont{"X", std::nullopt}},
        {"<fonts>" + font("<sz val=\"inf\"/>") + "</fonts>", std::nullopt},
        {"<fonts>" + font("<b/>") + "</fonts>", std::nullopt},
        {"<fonts><font>", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_default_font("<styleSheet>" + c.styles + "</styleSheet>"), c.want) << c.styles;
    }
}

}  // namespace
}  // namespace ondrel::sheets::reader

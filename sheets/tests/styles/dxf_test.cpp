#include "sheets/styles/dxf.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::styles {
namespace {

using testing::kOfficeColors;

TEST(Dxf, FormatAtAnIdCopiesTheDxfAndDropsEmptyBorders) {
    RawDxf full;
    full.fill_color = "FFC7CE";
    full.font_color = "9C0006";
    full.bold = true;
    full.italic = false;
    full.num_format = "0%";
    full.align_horizontal = "center";
    full.align_vertical = "top";
    full.border = RawBorder{};
    full.border->left = RawBorderEdge{"thin", "ff000000"};
    RawDxf none_edges;
    none_edges.border = RawBorder{};
    none_edges.border->top = RawBorderEdge{"none", std::nullopt};
    none_edges.border->bottom = RawBorderEdge{"", std::nullopt};
    const std::vector<RawDxf> dxfs{full, none_edges, RawDxf{}};

    const DxfFormat f = dxf_format_at(0u, dxfs);
    EXPECT_EQ(f.background_color, "FFC7CE");
    EXPECT_EQ(f.font_color, "9C0006");
    EXPECT_EQ(f.bold, true);
    EXPECT_EQ(f.italic, false);
    EXPECT_EQ(f.num_format, "0%");
    EXPECT_EQ(f.align_horizontal, "center");
    EXPECT_EQ(f.align_vertical, "top");
    ASSERT_TRUE(f.border && f.border->left);
    EXPECT_EQ(f.border->left->color, "000000");
    EXPECT_FALSE(f.border->diagonal_up || f.border->diagonal_down);

    EXPECT_EQ(dxf_format_at(1u, dxfs).border, std::nullopt);
    EXPECT_EQ(dxf_format_at(3u, dxfs), DxfFormat{});
    EXPECT_EQ(dxf_format_at(std::nullopt, dxfs), DxfFormat{});
}

TEST(Dxf, ThemeFillsResolveOnlyWhereNoRgbWasGiven) {
    RawDxf with_rgb;
    with_rgb.fill_color = "00FF00";
    std::vector<RawDxf> dxfs{RawDxf{}, with_rgb, RawDxf{}, RawDxf{}, RawDxf{}};
    const std::vector<DxfThemeColor> pending{
        {4u, 0.4}, {4u, std::nullopt}, {std::nullopt, 0.5}, {12u, std::nullopt}};  // one short
    apply_dxf_theme_fills(dxfs, pending, kOfficeColors);
    EXPECT_EQ(dxfs[0].fill_color, "8FAADC");  // accent1 lightened by 40 %
    EXPECT_EQ(dxfs[1].fill_color, "00FF00");
    EXPECT_EQ(dxfs[2].fill_color, std::nullopt);
    EXPECT_EQ(dxfs[3].fill_color, std::nullopt);  // theme 12 resolves to nothing
    EXPECT_EQ(dxfs[4].fill_color, std::nullopt);
}

TEST(Dxf, RawBlocksAreCutByteForByte) {
    const struct {
        const char* what;
        std::string part;
        std::vector<std::string> want;
    } cases[] = {
        {"self-closing and full",
         "<styleSheet><dxfs count=\"2\"><dxf/>\n  <dxf><font><b/></font></dxf></dxfs></styleSheet>",
         {"<dxf/>", "<dxf><font><b/></font></dxf>"}},
        {"attributes after a space", "<dxfs><dxf x=\"1\"><fill/></dxf></dxfs>", {"<dxf x=\"1\"><fill/></dxf>"}},
        {"line break after the name is not taken", "<dxfs><dxf\n><fill/></dxf><dxf/></dxfs>", {"<dxf/>"}},
        {"empty block", "<dxfs count=\"0\"></dxfs>", {}},
        {"self-closing block", "<dxfs/><dxf/>", {}},
        {"no block", "<styleSheet/>", {}},
        {"truncated element", "<dxfs><dxf/><dxf><font></dxfs>", {"<dxf/>"}},
        {"not UTF-8", "<dxfs><dxf/>\xff</dxfs>", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(extract_dxf_blocks(c.part), c.want) << c.what;
}

}  // namespace
}  // namespace ondrel::sheets::styles

// Relationship placeholders after a shape tree: pictures and picture fills become content ids
// (also inside nested groups), unresolved ones are emptied, links become web or slide links.
#include <gtest/gtest.h>

#include "slides/reader/rid_resolver.hpp"

namespace ondrel::slides {
namespace {

const ResolvedImages pictures{
    {"rId2", ResolvedImage{std::pair<std::int64_t, std::int64_t>{9525, 19050}, "ppt/media/a.png", "aaaaaaaaaaaaaaaa", "image/png"}},
    {"rId3", ResolvedImage{std::nullopt, "ppt/media/b.svg", "bbbbbbbbbbbbbbbb", "image/svg+xml"}},
    {"", ResolvedImage{std::nullopt, "ppt/media/empty.png", "eeeeeeeeeeeeeeee", "image/png"}},
};

Shape image_with(std::string source, std::optional<std::string> svg) {
    Shape::Image image;
    image.source_path_in_zip = std::move(source);
    image.image_id = "old";
    image.svg_image_id = std::move(svg);
    return Shape{std::move(image)};
}

TEST(RidResolver, Pictures) {
    std::vector<Shape> shapes{image_with("__rid:rId2", "__rid:rId3"), image_with("__rid:rId9", "__rid:rId3"),
                              image_with("__rid:", std::nullopt), image_with("ppt/media/kept.png", "__rid:rId8")};
    Shape::Group inner;
    inner.children.push_back(image_with("__rid:rId2", std::nullopt));
    Shape::Group outer;
    outer.children.push_back(Shape{inner});
    shapes.push_back(Shape{outer});
    resolve_shape_blips(shapes, pictures);

    const auto& resolved = std::get<Shape::Image>(shapes[0].value);
    EXPECT_EQ(resolved.source_path_in_zip, "ppt/media/a.png");
    EXPECT_EQ(resolved.image_id, "aaaaaaaaaaaaaaaa");
    EXPECT_EQ(resolved.mime_type, "image/png");
    EXPECT_EQ(resolved.svg_image_id, "bbbbbbbbbbbbbbbb");
    const auto& missing = std::get<Shape::Image>(shapes[1].value);
    EXPECT_EQ(missing.source_path_in_zip, "");
    EXPECT_EQ(missing.image_id, "old") << "an unresolved picture keeps its id";
    EXPECT_EQ(missing.svg_image_id, "bbbbbbbbbbbbbbbb");
    EXPECT_EQ(std::get<Shape::Image>(shapes[2].value).source_path_in_zip, "ppt/media/empty.png") << "the empty id is looked up";
    const auto& plain = std::get<Shape::Image>(shapes[3].value);
    EXPECT_EQ(plain.source_path_in_zip, "ppt/media/kept.png");
    EXPECT_EQ(plain.svg_image_id, std::nullopt);
    const auto& nested = std::get<Shape::Group>(std::get<Shape::Group>(shapes[4].value).children[0].value);
    EXPECT_EQ(std::get<Shape::Image>(nested.children[0].value).image_id, "aaaaaaaaaaaaaaaa");
}

TEST(RidResolver, CustomGeometryBlips) {
    Shape::CustomGeometry found;
    found.blip_image_id = "__rid:rId2";
    found.blip_svg_image_id = "__rid:rId3";
    found.fill = Fill{Fill::Blip{"__rid:rId2", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    Shape::CustomGeometry lost = found;
    lost.blip_image_id = "__rid:rId7";
    lost.blip_mime = "image/gif";
    lost.blip_svg_image_id = "__rid:rId7";
    lost.fill = Fill{Fill::Blip{"__rid:rId7", "image/gif", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    std::vector<Shape> shapes{Shape{found}, Shape{lost}};
    resolve_shape_blips(shapes, pictures);

    const auto& a = std::get<Shape::CustomGeometry>(shapes[0].value);
    EXPECT_EQ(a.blip_image_id, "aaaaaaaaaaaaaaaa");
    EXPECT_EQ(a.blip_mime, "image/png");
    EXPECT_EQ(a.blip_svg_image_id, "bbbbbbbbbbbbbbbb");
    const auto& fill = std::get<Fill::Blip>(a.fill->value);
    EXPECT_EQ(fill.image_id, "aaaaaaaaaaaaaaaa");
    EXPECT_EQ(fill.src_cx_emu, 9525);
    EXPECT_EQ(fill.src_cy_emu, 19050);
    const auto& b = std::get<Shape::CustomGeometry>(shapes[1].value);
    EXPECT_FALSE(b.blip_image_id || b.blip_mime || b.blip_svg_image_id);
    const auto& lost_fill = std::get<Fill::Blip>(b.fill->value);
    EXPECT_FALSE(lost_fill.image_id || lost_fill.mime);
}

TEST(RidResolver, Hyperlinks) {
    auto rels = parse_rels(R"(<Relationships>)"
                           R"(<Relationship Id="rS12" Type="http://x/slide" Target="slide12.xml"/>)"
                           R"(<Relationship Id="rS3" Type="http://x/slide" Target="../slides/slide3.xml"/>)"
                           R"(<Relationship Id="rSA" Type="http://x/slide" Target="slideA.xml"/>)"
                           R"(<Relationship Id="rSB" Type="http://x/slide" Target="..\slides\slide3.xml"/>)"
                           R"(<Relationship Id="rWeb" Type="http://x/hyperlink" Target="https://example.com/?a=1&amp;b=2" TargetMode="External"/>)"
                           R"(<Relationship Id="rS7" Type="http://x/slide" Target="slide7.xml"/>)"
                           "</Relationships>");
    ASSERT_TRUE(rels.has_value());
    // slide7.xml is the second slide of the show; slide12.xml is not in the order.
    const SlidePartPositions positions{{"ppt/slides/slide7.xml", 1}, {"ppt/slides/slide3.xml", 0}};
    const LinkTargets targets{*rels, "ppt/slides/slide1.xml", positions};
    using Kind = RidHyperlinkOutcome::Kind;
    const auto url = [](std::string href) { return Hyperlink{Hyperlink::Url{std::move(href), "dica"}}; };
    const auto slide = [](std::uint32_t index) { return Hyperlink{Hyperlink::Slide{index, "dica"}}; };
    const std::tuple<std::optional<Hyperlink>, Kind, std::optional<Hyperlink>> cases[] = {
        {url("__rid:rS12"), Kind::Replace, slide(12)},
        {url("__rid:rS3"), Kind::Replace, slide(1)},
        {url("__rid:rS7"), Kind::Replace, slide(2)},
        {url("__rid:rSA"), Kind::Replace, url("slideA.xml")},
        {url("__rid:rSB"), Kind::Replace, slide(1)},
        {url("__rid:rWeb"), Kind::Replace, url("https://example.com/?a=1&b=2")},
        {url("__rid:rNone"), Kind::Remove, std::nullopt},
        {url("https://plain"), Kind::Leave, std::nullopt},
        {Hyperlink{Hyperlink::Action{}}, Kind::Leave, std::nullopt},
        {std::nullopt, Kind::Leave, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& [link, kind, replacement] = cases[i];
        const auto outcome = resolve_rid_hyperlink(link, targets);
        EXPECT_EQ(outcome.kind, kind) << "case " << i;
        EXPECT_EQ(outcome.replacement, replacement) << "case " << i;
    }

    // Applied over shapes: a run link, a shape link and a group link.
    Shape::Text text;
    Paragraph paragraph;
    slides::Run run;
    run.hyperlink = url("__rid:rS7");
    run.hyperlink_mouse_over = url("__rid:rNone");
    paragraph.runs.push_back(run);
    text.paragraphs.push_back(paragraph);
    text.hyperlink = url("__rid:rWeb");
    Shape::Group group;
    group.hyperlink = url("__rid:rS3");
    group.children.push_back(Shape{text});
    std::vector<Shape> shapes{Shape{group}};
    resolve_shape_hyperlinks(shapes, targets);
    const auto& resolved_group = std::get<Shape::Group>(shapes[0].value);
    EXPECT_EQ(resolved_group.hyperlink, slide(1));
    const auto& resolved_text = std::get<Shape::Text>(resolved_group.children[0].value);
    EXPECT_EQ(resolved_text.hyperlink, url("https://example.com/?a=1&b=2"));
    EXPECT_EQ(resolved_text.paragraphs[0].runs[0].hyperlink, slide(2));
    EXPECT_EQ(resolved_text.paragraphs[0].runs[0].hyperlink_mouse_over, std::nullopt);
}

TEST(RidResolver, SvgBlipRid) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {R"(<a:extLst><a:ext uri="u"><asvg:svgBlip xmlns:asvg="x" r:embed="rId5"/></a:ext></a:extLst>)", "rId5"},
        {R"(<asvg:svgBlip r:embed=""/>)", std::nullopt},
        {R"(<asvg:svgBlip r:link="rId5"/>)", std::nullopt},
        {R"(<a:ext/>)", std::nullopt},
        {R"(<asvg:svgBlip r:embed="rId5")", std::nullopt},
    };
    for (const auto& [xml, expected] : cases) EXPECT_EQ(svg_blip_rid(xml), expected) << xml;
}

}  // namespace
}  // namespace ondrel::slides

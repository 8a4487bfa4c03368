// Picture bullets: finding their elements and the image ids a slide must carry for them.
#include <gtest/gtest.h>

#include "slides/writer/bullet_pictures.hpp"

namespace ondrel::slides {
namespace {

TEST(WriterBulletPictures, Elements) {
    const std::string text = R"(<a:buBlipX/><a:buBlip><a:blip r:embed="__img:a"/></a:buBlip><a:buBlip	/>)"
                             R"(<a:buBlip/><a:buBlip><a:blip/>)";
    const auto ranges = find_bu_blip_elements(text);
    ASSERT_EQ(ranges.size(), 2u);  // the tab does not qualify; the unfinished element ends the scan
    EXPECT_EQ(text.substr(ranges[0].first, ranges[0].second - ranges[0].first),
              R"(<a:buBlip><a:blip r:embed="__img:a"/></a:buBlip>)");
    EXPECT_EQ(text.substr(ranges[1].first, ranges[1].second - ranges[1].first), "<a:buBlip/>");
    EXPECT_TRUE(find_bu_blip_elements("<a:buBlip").empty());
}

Paragraph bulleted(std::optional<std::string> extras, std::optional<std::string> children) {
    Paragraph p;
    p.ppr_bu_extras_xml = std::move(extras);
    p.ppr_extra_children_xml = std::move(children);
    return p;
}

TEST(WriterBulletPictures, CollectedIds) {
    const auto bullet = [](std::string value) {
        return R"(<a:buBlip><a:blip r:embed=")" + value + R"("/></a:buBlip>)";
    };
    Shape::Text text;
    text.paragraphs = {bulleted(bullet("__img:b"), bullet("__img:a")), bulleted(bullet("rId4") + bullet("__img:"), std::nullopt),
                       bulleted(bullet("__img:b"), "<a:buBlip><a:blip r:embed=\"__img:c/></a:buBlip>")};
    Shape::Table table;
    TableCell cell;
    cell.text_blocks = {bulleted(std::nullopt, bullet("__img:t"))};
    table.rows = {TableRow{0, {cell}}};
    Shape::Group inner;
    inner.children = {Shape{table}};
    Shape::Text after;
    after.paragraphs = {bulleted(bullet("__img:z"), std::nullopt)};
    Shape::Image picture;
    const std::vector<Shape> shapes = {Shape{text}, Shape{picture}, Shape{inner}, Shape{after}};

    std::vector<std::string> ids = {"z"};
    collect_bullet_picture_ids(shapes, ids);
    EXPECT_EQ(ids, (std::vector<std::string>{"z", "b", "a", "t"}));
}

}  // namespace
}  // namespace ondrel::slides

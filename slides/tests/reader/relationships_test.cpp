// Relationship parts, part names and content ids: the map keeps document order, a broken .rels
// is an error naming the part, and targets become part names by the package's own rules.
#include <gtest/gtest.h>

#include "slides/reader/part_paths.hpp"
#include "slides/reader/relationships.hpp"
#include "slides/reader/slide_images.hpp"
#include "slides/tests/reader/package_fixture.hpp"
#include "slides/tests/reader/tag_fixture.hpp"

namespace ondrel::slides {
namespace {

using test::package_of;
using test::TagFixture;

TEST(Relationships, ParseKeepsDocumentOrderAndDecodes) {
    const std::string xml = R"(<Relationships xmlns="urn:r">)"
                            R"(<Relationship Id="rId9" Type="http://t/slide" Target="slides/slide2.xml"/>)"
                            R"(<Relationship Id="rId1" Type="http://t/image" Target="a&amp;b.png" TargetMode="external"/>)"
                            R"(<Relationship Id="rId2" Type="http://t/slide" Target="slides/slide1.xml" TargetMode="Internal"/>)"
                            R"(<Relationship Id="rId3" Target="no-type.xml"/>)"
                            R"(<x:Relationship Id="rId9" Type="http://t/slide" Target="second.xml" TargetMode="EXTERNAL"/>)"
                            "</Relationships>";
    const auto map = parse_rels(xml);
    ASSERT_TRUE(map.has_value()) << map.error();
    ASSERT_EQ(map->size(), 3u) << "the entry without Type is dropped";
    EXPECT_EQ(map->items()[0].first, "rId9") << "a repeated id keeps the place of its first occurrence";
    EXPECT_EQ(*map->find("rId9"), (RelEntry{"second.xml", "http://t/slide", true}));
    EXPECT_EQ(*map->find("rId1"), (RelEntry{"a&b.png", "http://t/image", true}));
    EXPECT_FALSE(map->find("rId2")->external);
    EXPECT_EQ(map->find("rId3"), nullptr);
    EXPECT_EQ(map->first_of_type("slide")->first, "rId9") << "first of a type in document order";
    EXPECT_EQ(map->first_of_type("theme"), nullptr);

    const auto broken = parse_rels(R"(<Relationships><Relationship Id="a" Type="t" Target="x"></Relationships>)");
    ASSERT_FALSE(broken.has_value());
    EXPECT_TRUE(broken.error().starts_with("leitor XML: ")) << broken.error();
}

TEST(Relationships, TypeSuffixNeedsWholeSegment) {
    EXPECT_TRUE(rel_type_is("http://x/slide", "slide"));
    EXPECT_FALSE(rel_type_is("http://x/notesSlide", "slide"));
    EXPECT_FALSE(rel_type_is("slide", "slide"));
    EXPECT_FALSE(rel_type_is("http://x/slideLayout", "slide"));
}

TEST(Relationships, ReadPartRels) {
    const auto archive = package_of({
        {"ppt/slides/_rels/slide1.xml.rels", test::rels_of({{"rId1", "image|../media/a.png"}})},
        {"ppt/slides/_rels/slide2.xml.rels", "<Relationships><Relationship></Relationships>"},
        {"ppt/slides/_rels/slide3.xml.rels", "<Relationships/>"},
    });
    const auto one = read_part_rels(archive, "ppt/slides/_rels/slide1.xml.rels");
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->find("rId1")->target, "../media/a.png");

    for (const char* absent : {"ppt/slides/_rels/slide9.xml.rels", "PPT/slides/_rels/slide1.xml.rels",
                               "ppt\\slides\\_rels\\slide1.xml.rels", "ppt/slides/_rels/slide3.xml.rels"}) {
        const auto empty = read_part_rels(archive, absent);
        ASSERT_TRUE(empty.has_value()) << absent;
        EXPECT_TRUE(empty->empty()) << absent;
    }
    const auto bad = read_part_rels(archive, "ppt/slides/_rels/slide2.xml.rels");
    ASSERT_FALSE(bad.has_value());
    const auto* xml_error = std::get_if<PptxReadError::Xml>(&bad.error().value);
    ASSERT_NE(xml_error, nullptr);
    EXPECT_EQ(xml_error->part, "ppt/slides/_rels/slide2.xml.rels");
    EXPECT_TRUE(bad.error().message().starts_with("falha ao parsear XML em \"ppt/slides/_rels/slide2.xml.rels\": ")) << bad.error().message();
}

TEST(Relationships, RelsPartPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"ppt/slides/slide3.xml", "ppt/slides/_rels/slide3.xml.rels"},
        {"presentation.xml", "_rels/presentation.xml.rels"},
        {"/x.xml", "/_rels/x.xml.rels"},
        {"ppt/charts/chart1.xml", "ppt/charts/_rels/chart1.xml.rels"},
    };
    for (const auto& [part, rels] : cases) EXPECT_EQ(rels_part_path(part), rels) << part;
}

TEST(Relationships, RelIdAttributeAndCustomShows) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {R"(<p:sldId id="256" r:id="rId2"/>)", "rId2"},
        {R"(<p:sldId r:id="rId2" id="256"/>)", "rId2"},
        {R"(<p:sldId id="7"/>)", "7"},
        {R"(<p:sldId id="7" id2="8"/>)", "7"},
        {R"(<p:sldId x="1"/>)", std::nullopt},
    };
    for (const auto& [tag, expected] : cases) {
        const TagFixture fixture(tag);
        EXPECT_EQ(read_rel_id_attr(fixture.event), expected) << tag;
    }

    const SlidePositionMap positions{{"rId2", 0}, {"rId5", 3}};
    CustomShow show = new_custom_show(TagFixture(R"(<p:custShow name="A &amp; B" id="+7">)").event);
    EXPECT_EQ(show.name, "A & B");
    EXPECT_EQ(show.id, 7u);
    add_custom_show_slide(&show, TagFixture(R"(<p:sld r:id="rId5"/>)").event, positions);
    add_custom_show_slide(&show, TagFixture(R"(<p:sld r:id="rId4"/>)").event, positions);
    add_custom_show_slide(&show, TagFixture(R"(<p:sld/>)").event, positions);
    add_custom_show_slide(&show, TagFixture(R"(<p:sld r:id="rId2"/>)").event, positions);
    add_custom_show_slide(nullptr, TagFixture(R"(<p:sld r:id="rId2"/>)").event, positions);
    EXPECT_EQ(show.slide_indices, (std::vector<std::uint32_t>{3, 0}));
    const CustomShow bare = new_custom_show(TagFixture(R"(<p:custShow id="x7">)").event);
    EXPECT_EQ(bare, (CustomShow{"", 0, {}}));
}

TEST(Relationships, ContentIdsAndTypesByName) {
    EXPECT_EQ(short_sha256_hex("abc"), "ba7816bf8f01cfea");
    EXPECT_EQ(short_sha256_hex(""), "e3b0c44298fc1c14");
    const std::pair<const char*, const char*> images[] = {
        {"photo.JPEG", "image/jpeg"}, {"x.webp", "image/webp"}, {".svg", "image/svg+xml"},
        {"a.tif", "application/octet-stream"}, {"ab", "application/octet-stream"}, {"p.PNG", "image/png"},
        {"g.gif", "image/gif"}, {"b.bmp", "image/bmp"}, {"j.jpg", "image/jpeg"},
    };
    for (const auto& [name, type] : images) EXPECT_EQ(image_content_type_for_name(name), type) << name;
    const std::pair<const char*, const char*> media[] = {
        {"clip.MP4", "video/mp4"}, {"a.webm", "video/webm"}, {"song.m4a", "audio/mp4"},
        {"x.mkv", "application/octet-stream"}, {".mp", "application/octet-stream"}, {"a.mov", "video/quicktime"},
        {"a.avi", "video/x-msvideo"}, {"a.wmv", "video/x-ms-wmv"}, {"a.mp3", "audio/mpeg"},
        {"a.wav", "audio/wav"}, {"a.ogg", "audio/ogg"},
    };
    for (const auto& [name, type] : media) EXPECT_EQ(media_content_type_for_name(name), type) << name;
}

TEST(PartPaths, ResolveAndNormalizeTargets) {
    const std::tuple<const char*, const char*, const char*> resolved[] = {
        {"ppt/slides/slide1.xml", "../media/image1.png", "ppt/media/image1.png"},
        {"ppt/slides/slide1.xml", "..\\media\\image1.png", "ppt/media/image1.png"},
        {"ppt/slides/slide1.xml", "/ppt/media/image1.png", "ppt/media/image1.png"},
        {"ppt/slides/slide1.xml", "/ppt/../x.png", "ppt/../x.png"},
        {"ppt/charts/chart1.xml", "./style1.xml", "ppt/charts/style1.xml"},
        {"ppt/charts/chart1.xml", "../../../x.xml", "x.xml"},
        {"presentation.xml", "slides/slide1.xml", "slides/slide1.xml"},
        {"ppt/slides/slide1.xml", "", "ppt/slides"},
        {"/top.xml", "a.xml", "a.xml"},
        {"ppt//slides/s.xml", "x.xml", "ppt//slides/x.xml"},
    };
    for (const auto& [source, target, expected] : resolved) {
        EXPECT_EQ(resolve_part_target(source, target), expected) << source << " + " << target;
    }
    const std::pair<const char*, const char*> normalized[] = {
        {"../media/image1.png", "ppt/media/image1.png"}, {"..\\media\\image1.png", "ppt/media/image1.png"},
        {"/ppt/media/a.png", "ppt/media/a.png"},          {"./../media/a.png", "ppt/media/a.png"},
        {"media/a.png", "ppt/slides/media/a.png"},        {"", "ppt/slides/"},
        {"/./a.png", "./a.png"},                          {"../../x", "ppt/../x"},
        {"././x", "ppt/slides/x"},
    };
    for (const auto& [target, expected] : normalized) EXPECT_EQ(normalize_target_path(target), expected) << target;
}

TEST(PartPaths, SlideAndLayoutNumbers) {
    const std::pair<const char*, std::optional<std::uint32_t>> slides[] = {
        {"ppt/slides/slide12.xml", 12u},         {"ppt/slides/slide007.xml", 7u},
        {"ppt/slides/slide.xml", std::nullopt},  {"ppt/slides/slide1a.xml", std::nullopt},
        {"ppt/slides/slide-1.xml", std::nullopt}, {"PPT/SLIDES/SLIDE1.XML", std::nullopt},
        {"ppt/slides/slide4294967296.xml", std::nullopt}, {"ppt/slides/slide4294967295.xml", 4294967295u},
        {"ppt/slides/slide+1.xml", std::nullopt},
    };
    for (const auto& [name, number] : slides) EXPECT_EQ(slide_number_of_part(name), number) << name;
    EXPECT_EQ(layout_number_of_part("ppt/slideLayouts/slideLayout3.xml"), 3u);
    EXPECT_EQ(layout_number_of_part("ppt/slideLayouts/slideLayout.xml"), std::nullopt);
    EXPECT_EQ(layout_number_of_part("ppt/slides/slide3.xml"), std::nullopt);
}

TEST(PartPaths, SlideIdList) {
    const std::string xml = R"(<p:presentation xmlns:p="urn:p" xmlns:r="urn:r"><p:sldId r:id="rId0"/>)"
                            R"(<p:sldIdLst><p:sldId id="256" r:id="rId2"/><p:sldId id="257"/><p:sldId r:id="rId4"></p:sldId>)"
                            R"(<p:sldId x="1"/></p:sldIdLst><p:sldIdLst/><p:notesSz cx="1"/></p:presentation>)";
    EXPECT_EQ(read_slide_id_list(xml), (std::vector<std::string>{"rId2", "257", "rId4"}));
    EXPECT_EQ(read_slide_id_list(R"(<p:sldIdLst><p:sldId r:id="rId2"/><p:sldId r:id="rId3"></p:x>)"),
              (std::vector<std::string>{"rId2", "rId3"}))
        << "ids read before an XML error stay";
}

TEST(PartPaths, FirstMasterThemeAndComments) {
    const auto archive = package_of({
        {"ppt/slideMasters/slideMaster1.xml", "<m/>"},
        {"ppt/slideMasters/_rels/slideMaster1.xml.rels",
         test::rels_of({{"rId1", "slideLayout|../slideLayouts/slideLayout1.xml"}, {"rId2", "theme|../theme/theme2.xml"},
                        {"rId3", "theme|../theme/theme1.xml"}})},
        {"ppt/theme/theme1.xml", "<one/>"},
        {"ppt/theme/theme2.xml", "<two/>"},
        {"ppt/comments/modernComment_1.xml", "<c/>"},
    });
    EXPECT_EQ(read_first_master_theme(archive), "<two/>") << "the first theme relationship in document order";
    EXPECT_EQ(read_first_master_theme(package_of({{"ppt/slideMasters/slideMaster2.xml", "<m/>"}})), std::nullopt);
    EXPECT_EQ(read_comments_part_text("ppt/slides/slide1.xml", archive, "../comments/modernComment_1.xml"), "<c/>");
    EXPECT_EQ(read_comments_part_text("ppt/slides/slide1.xml", archive, "../comments/missing.xml"), std::nullopt);
}

}  // namespace
}  // namespace ondrel::slides

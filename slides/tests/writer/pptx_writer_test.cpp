// Whole packages from write_pptx: the entries and their order, media shared by content and named
// safely, pictures, tags, bullet pictures and ink whose bytes are missing left out with every
// reference to them, chart side parts per chart, notes, comments and template master sets.
#include <gtest/gtest.h>

#include <regex>

#include "slides/tests/writer/deck_builder.hpp"

namespace ondrel::slides {
namespace {

using test::box;
using test::unpack;
using test::write_deck;

std::vector<std::string> attribute_values(const std::string& xml, const std::string& attribute) {
    std::vector<std::string> values;
    const std::regex re(" " + attribute + R"re(="([^"]*)")re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), re); it != std::sregex_iterator(); ++it) {
        values.push_back((*it)[1].str());
    }
    return values;
}

// Relationship id to target of a relationships part.
std::map<std::string, std::string> targets(const std::string& rels) {
    std::map<std::string, std::string> by_id;
    const std::regex re(R"re(<Relationship Id="([^"]*)" Type="[^"]*" Target="([^"]*)")re");
    for (auto it = std::sregex_iterator(rels.begin(), rels.end(), re); it != std::sregex_iterator(); ++it) {
        by_id[(*it)[1].str()] = (*it)[2].str();
    }
    return by_id;
}

std::vector<std::string> media_names(const test::UnpackedPackage& package) {
    std::vector<std::string> names;
    for (const std::string& name : package.names) {
        if (name.starts_with("ppt/media/")) names.push_back(name);
    }
    return names;
}

Presentation one_slide(std::vector<Shape> shapes) {
    Presentation presentation;
    Slide slide;
    slide.shapes = std::move(shapes);
    presentation.slides.push_back(std::move(slide));
    return presentation;
}

TEST(WritePptx, EmptyPresentationHoldsTheMinimalPartsInOrder) {
    const auto package = unpack(write_deck(Presentation{}, {}));
    EXPECT_EQ(package.names,
              (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "ppt/presentation.xml",
                                        "ppt/_rels/presentation.xml.rels", "ppt/slideLayouts/slideLayout1.xml",
                                        "ppt/slideLayouts/_rels/slideLayout1.xml.rels", "ppt/slideMasters/slideMaster1.xml",
                                        "ppt/slideMasters/_rels/slideMaster1.xml.rels", "ppt/theme/theme1.xml"}));
    EXPECT_EQ(package.part("ppt/theme/theme1.xml").size(), 2124u);
    // The archive is the same bytes every time for the same presentation and time.
    EXPECT_EQ(write_deck(Presentation{}, {}), write_deck(Presentation{}, {}));
}

TEST(WritePptx, PicturesShareTheirBytesAndAMissingOneTakesNoOtherPicture) {
    const Presentation presentation = one_slide({test::picture("missing", box(0, 0)), test::picture("a", box(1, 0)),
                                                 test::picture("a", box(2, 0)), test::picture("b", box(3, 0))});
    const auto package = unpack(write_deck(presentation, {{"a", test::kDeckPng}, {"b", test::kDeckPng2}}));
    EXPECT_EQ(media_names(package), (std::vector<std::string>{"ppt/media/image1.png", "ppt/media/image2.png"}));
    EXPECT_EQ(package.part("ppt/media/image2.png"), test::kDeckPng2);
    const std::string& slide = package.part("ppt/slides/slide1.xml");
    const auto rels = targets(package.part("ppt/slides/_rels/slide1.xml.rels"));
    std::vector<std::string> shown;
    for (const std::string& rid : attribute_values(slide, "r:embed")) shown.push_back(rels.at(rid));
    EXPECT_EQ(shown, (std::vector<std::string>{"../media/image1.png", "../media/image1.png", "../media/image2.png"}));
    // Pictures are stored as they are; XML parts are deflated.
    EXPECT_EQ(package.methods.at("ppt/media/image1.png"), 0);
    EXPECT_EQ(package.methods.at("ppt/slides/slide1.xml"), 8);
}

TEST(WritePptx, MediaFilesKeepOnlySafeFreeNames) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> videos;  // media id, file name
        std::vector<std::string> media;
    };
    const Case cases[] = {
        {{{"m1", "clip.mp4"}}, {"ppt/media/image1.png", "ppt/media/clip.mp4"}},
        {{{"m1", "../../escape.mp4"}}, {"ppt/media/image1.png", "ppt/media/media_m1.mp4"}},
        {{{"m1", ".hidden"}}, {"ppt/media/image1.png", "ppt/media/media_m1.hidden"}},
        {{{"m1", "clip.mp4"}, {"m2", "clip.mp4"}}, {"ppt/media/image1.png", "ppt/media/clip.mp4", "ppt/media/media_m2.mp4"}},
        {{{"m1", "clip.mp4"}, {"m1", "clip.mp4"}}, {"ppt/media/image1.png", "ppt/media/clip.mp4"}},
        {{{"gone", "clip.mp4"}}, {"ppt/media/image1.png"}},
    };
    for (const Case& c : cases) {
        std::vector<Shape> shapes;
        for (const auto& [id, name] : c.videos) shapes.push_back(test::video("poster", id, name, box(0, 0)));
        const auto package = unpack(write_deck(one_slide(shapes), {{"poster", test::kDeckPng}, {"m1", "video one"}, {"m2", "video two"}}));
        EXPECT_EQ(media_names(package), c.media);
        const std::string& rels = package.part("ppt/slides/_rels/slide1.xml.rels");
        const std::size_t videos = attribute_values(rels, "Type").size() - 1 - c.videos.size();
        EXPECT_EQ(videos, c.media.size() == 1 ? 0u : 2 * c.videos.size()) << rels;
    }
}

TEST(WritePptx, TagMarkersTakeTheirPartsAndMissingOnesDisappear) {
    Presentation presentation = one_slide({});
    presentation.slides[0].csld_cust_data_xml =
        R"(<p:custDataLst><p:tags r:id="__tag:t1"/><p:tags r:id="__tag:t1"/><p:tags r:id="__tag:gone"/></p:custDataLst>)";
    const auto package = unpack(write_deck(presentation, {{"t1", "<p:tagLst/>"}}));
    const std::string& slide = package.part("ppt/slides/slide1.xml");
    EXPECT_NE(slide.find(R"(<p:custDataLst><p:tags r:id="rIdTag1"/><p:tags r:id="rIdTag2"/></p:custDataLst>)"), std::string::npos);
    const auto rels = targets(package.part("ppt/slides/_rels/slide1.xml.rels"));
    EXPECT_EQ(rels.at("rIdTag1"), "../tags/tag1.xml");
    EXPECT_EQ(rels.at("rIdTag2"), "../tags/tag2.xml");
    EXPECT_EQ(package.part("ppt/tags/tag2.xml"), "<p:tagLst/>");
    EXPECT_NE(package.part("[Content_Types].xml").find(R"(PartName="/ppt/tags/tag2.xml")"), std::string::npos);
}

TEST(WritePptx, BulletPictureMarkersPointAtTheirPicture) {
    Shape shape = test::text_box({"um"}, box(0, 0));
    auto& text = std::get<Shape::Text>(shape.value);
    text.paragraphs[0].ppr_extra_children_xml = R"(<a:buBlip><a:blip r:embed="__img:dot"/></a:buBlip>)";
    text.paragraphs.push_back(test::paragraph("dois"));
    text.paragraphs[1].ppr_extra_children_xml = R"(<a:buBlip><a:blip r:embed="__img:gone"/></a:buBlip>)";
    const auto package = unpack(write_deck(one_slide({shape}), {{"dot", test::kDeckPng}}));
    const std::string& slide = package.part("ppt/slides/slide1.xml");
    const auto embeds = attribute_values(slide, "r:embed");
    ASSERT_EQ(embeds.size(), 1u);
    EXPECT_EQ(targets(package.part("ppt/slides/_rels/slide1.xml.rels")).at(embeds[0]), "../media/image1.png");
    EXPECT_EQ(slide.find("__img:"), std::string::npos);
}

TEST(WritePptx, InkPartsAreNumberedOverTheDeckAndMissingBytesLeaveNothing) {
    const std::string block =
        R"(<mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><mc:Choice xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main" Requires="p14"><p14:contentPart p14:bwMode="auto" r:id="rId9"><p14:xfrm><a:off x="1" y="1"/><a:ext cx="2" cy="2"/></p14:xfrm></p14:contentPart></mc:Choice><mc:Fallback><p:pic><p:nvPicPr><p:cNvPr id="40" name="Ink"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed="rId10"/></p:blipFill><p:spPr/></p:pic></mc:Fallback></mc:AlternateContent>)";
    const auto ink = [&block](std::string id, std::optional<std::string> picture) {
        InkAnnotation annotation;
        annotation.block_xml = block;
        annotation.ink_part_id = std::move(id);
        annotation.fallback_image_id = std::move(picture);
        return annotation;
    };
    Presentation presentation = one_slide({});
    presentation.slides[0].ink = {ink("i1", "nopicture"), ink("missing", std::nullopt), ink("i2", "pic")};
    // A medium named like an ink picture keeps off its name.
    presentation.slides[0].shapes.push_back(test::video("pic", "i1", "ondrel_ink1.png", box(0, 0)));
    presentation.slides.push_back(Slide{});
    presentation.slides[1].ink = {ink("i1", std::nullopt)};
    InkAnnotation broken = ink("i1", std::nullopt);
    broken.block_xml = "<p:sp/>";
    presentation.slides[1].ink.push_back(broken);
    const auto package = unpack(write_deck(presentation, {{"i1", "<ink/>"}, {"i2", "<ink2/>"}, {"pic", test::kDeckPng}}));

    const std::string& first = package.part("ppt/slides/slide1.xml");
    EXPECT_EQ(attribute_values(first, "r:id"), (std::vector<std::string>{"rIdInk1", "rIdInk2"}));
    std::vector<std::string> ink_embeds;
    for (const std::string& rid : attribute_values(first, "r:embed")) {
        if (rid.starts_with("rIdInk")) ink_embeds.push_back(rid);
    }
    EXPECT_EQ(ink_embeds, (std::vector<std::string>{"rIdInkImg2"}));
    const auto rels = targets(package.part("ppt/slides/_rels/slide1.xml.rels"));
    EXPECT_EQ(rels.at("rIdInk1"), "../ink/ink1.xml");
    EXPECT_EQ(rels.at("rIdInk2"), "../ink/ink2.xml");
    EXPECT_EQ(rels.at("rIdInkImg2"), "../media/ondrel_ink1.png");
    EXPECT_EQ(targets(package.part("ppt/slides/_rels/slide2.xml.rels")).at("rIdInk1"), "../ink/ink3.xml");
    EXPECT_EQ(attribute_values(package.part("ppt/slides/slide2.xml"), "r:id"), (std::vector<std::string>{"rIdInk1"}));
    EXPECT_EQ(package.part("ppt/ink/ink2.xml"), "<ink2/>");
    EXPECT_EQ(package.part("ppt/media/ondrel_ink1.png"), test::kDeckPng);
    EXPECT_EQ(package.part("ppt/media/media_i1.png"), "<ink/>");
    EXPECT_EQ(package.part("ppt/ink/ink4.xml"), "<missing>");
    EXPECT_NE(package.part("[Content_Types].xml").find(R"(<Override PartName="/ppt/media/ondrel_ink1.png" ContentType="image/png"/>)"),
              std::string::npos);
}

TEST(WritePptx, EachChartKeepsItsOwnSidePartsAndNoReferenceToMissingOnes) {
    const std::string rels =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.microsoft.com/office/2011/relationships/chartStyle" Target="style1.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/package" Target="../embeddings/Microsoft_Excel_Worksheet.xlsx"/></Relationships>)";
    const std::string chart_xml = R"(<c:chartSpace><c:chart/><c:externalData r:id="rId2"><c:autoUpdate val="0"/></c:externalData></c:chartSpace>)";
    const auto sidecar = [](std::string bytes) {
        return ChartSidecar{"style1.xml", "application/vnd.ms-office.chartstyle+xml", {bytes.begin(), bytes.end()}};
    };
    const Presentation presentation =
        one_slide({test::chart(chart_xml, box(0, 0), rels, {sidecar("<first/>")}),
                   test::chart(chart_xml, box(0, 0), rels, {sidecar("<second/>"), ChartSidecar{"../x.xml", {}, {}}}),
                   test::chart("", box(0, 0))});
    const auto package = unpack(write_deck(presentation, {}));
    EXPECT_EQ(package.part("ppt/charts/style1.xml"), "<first/>");
    EXPECT_EQ(package.part("ppt/charts/style2.xml"), "<second/>");
    EXPECT_NE(package.part("ppt/charts/_rels/chart2.xml.rels").find(R"(Target="style2.xml")"), std::string::npos);
    EXPECT_EQ(package.part("ppt/charts/chart3.xml"), "<missing>");
    // The workbook the charts were made from is not in the package: nothing refers to it.
    EXPECT_EQ(package.part("ppt/charts/chart1.xml"), "<c:chartSpace><c:chart/></c:chartSpace>");
    EXPECT_EQ(package.part("ppt/charts/_rels/chart1.xml.rels").find("embeddings"), std::string::npos);
    const auto slide_rels = targets(package.part("ppt/slides/_rels/slide1.xml.rels"));
    EXPECT_EQ(slide_rels.size(), 3u);
    EXPECT_EQ(attribute_values(package.part("[Content_Types].xml"), "PartName").back(), "/ppt/charts/style2.xml");
}

TEST(WritePptx, NotesCommentsAndAuthors) {
    Presentation presentation = one_slide({});
    presentation.slides.push_back(Slide{});
    presentation.slides[1].notes = NotesSlide{{test::paragraph("Falar & mostrar")}, std::nullopt, std::nullopt};
    SlideComment comment = test::modern_comment("{C1}", "{A1}", "Ana <Lima>", "a\n");
    comment.replies.push_back({"{R1}", "{A1}", "Ana outra", "AO", "2026-01-03T00:00:00.000", "ok"});
    presentation.slides[1].comments.push_back(comment);
    const auto package = unpack(write_deck(presentation, {}));

    EXPECT_NE(package.part("ppt/notesSlides/notesSlide2.xml").find("<a:t>Falar &amp; mostrar</a:t>"), std::string::npos);
    EXPECT_EQ(targets(package.part("ppt/notesSlides/_rels/notesSlide2.xml.rels")).at("rId1"), "../slides/slide2.xml");
    EXPECT_EQ(targets(package.part("ppt/slides/_rels/slide2.xml.rels")).at("rId2"), "../notesSlides/notesSlide2.xml");
    EXPECT_NE(package.part("ppt/presentation.xml").find(R"(<p:notesMasterId r:id="rId5"/>)"), std::string::npos);
    EXPECT_TRUE(package.parts.contains("ppt/notesMasters/notesMaster1.xml"));

    const std::string& comments = package.part("ppt/comments/modernComment_2.xml");
    EXPECT_NE(comments.find(R"(<pc:sldMk cId="0" sldId="257"/>)"), std::string::npos);
    EXPECT_NE(comments.find("<a:p><a:r><a:t>a</a:t></a:r></a:p><a:p/></p188:txBody></p188:cm>"), std::string::npos);
    EXPECT_EQ(comments.find("status="), std::string::npos);
    EXPECT_EQ(targets(package.part("ppt/slides/_rels/slide2.xml.rels")).at("rIdOndrelComments"),
              "../comments/modernComment_2.xml");
    EXPECT_EQ(targets(package.part("ppt/_rels/presentation.xml.rels")).at("rIdOndrelAuthors"), "authors.xml");
    const std::string& authors = package.part("ppt/authors.xml");
    EXPECT_EQ(attribute_values(authors, "name"), (std::vector<std::string>{"Ana &lt;Lima&gt;"}));
    EXPECT_FALSE(package.parts.contains("ppt/comments/modernComment_1.xml"));
}

TEST(WritePptx, TemplateMasterSetWithUnsafeNamesAndMissingMediaLeftOut) {
    Presentation presentation = one_slide({});
    presentation.slides[0].layout_id = "slideLayout2";
    TemplatePackage package;
    package.parts = {{"ppt/slideMasters/slideMaster1.xml", "<p:sldMaster><p:txStyles/></p:sldMaster>"},
                     {"ppt/slideLayouts/slideLayout1.xml", "<l1/>"},
                     {"ppt/slideLayouts/slideLayout2.xml", "<l2/>"},
                     {"ppt/slideLayouts/../../evil.xml", "<x/>"},
                     {"ppt/presentation.xml", "<taken/>"},
                     {"ppt/tags/tag1.xml", "<not a master part/>"}};
    package.media = {{"ppt/media/logo.png", "logo"}, {"ppt/media/gone.png", "gone"}};
    presentation.template_package = package;
    presentation.footer_settings = FooterSettings{.date_visible = false, .date_fixed = {}, .slide_number_visible = true,
                                                  .footer_visible = false, .footer_text = {}, .skip_on_title_slide = false};
    const auto written = unpack(write_deck(presentation, {{"logo", test::kDeckPng}}));
    EXPECT_EQ(written.part("ppt/slideMasters/slideMaster1.xml"),
              R"(<p:sldMaster><p:hf sldNum="1" hdr="0" ftr="0" dt="0"/><p:txStyles/></p:sldMaster>)");
    EXPECT_EQ(written.part("ppt/media/logo.png"), test::kDeckPng);
    EXPECT_FALSE(written.parts.contains("ppt/media/gone.png"));
    EXPECT_NE(written.part("ppt/presentation.xml"), "<taken/>");
    EXPECT_FALSE(written.parts.contains("ppt/tags/tag1.xml"));
    for (const std::string& name : written.names) EXPECT_EQ(name.find(".."), std::string::npos) << name;
    EXPECT_EQ(written.part("ppt/theme/theme1.xml").size(), 2124u);
    EXPECT_EQ(targets(written.part("ppt/slides/_rels/slide1.xml.rels")).at("rId1"), "../slideLayouts/slideLayout2.xml");
    const std::string& types = written.part("[Content_Types].xml");
    EXPECT_NE(types.find(R"(PartName="/ppt/slideLayouts/slideLayout2.xml")"), std::string::npos);
    EXPECT_NE(types.find(R"(<Default Extension="png" ContentType="image/png"/>)"), std::string::npos);
}

TEST(WritePptx, TemplateMediaNamesAreNeverReusedForPictures) {
    Presentation presentation = one_slide({test::picture("a", box(0, 0))});
    TemplatePackage package;
    package.parts = {{"ppt/slideLayouts/slideLayout1.xml", "<l1/>"}};
    package.media = {{"ppt/media/image1.png", "logo"}};
    presentation.template_package = package;
    const auto written = unpack(write_deck(presentation, {{"logo", test::kDeckPng2}, {"a", test::kDeckPng}}));
    EXPECT_EQ(written.part("ppt/media/image1.png"), test::kDeckPng2);
    EXPECT_EQ(written.part("ppt/media/image2.png"), test::kDeckPng);
}

TEST(WritePptx, ArchiveRefusalFailsTheSaveWithTheEntryNamed) {
    // More parts than an archive without ZIP64 can list: the entry past the limit is refused.
    Presentation presentation = one_slide({});
    std::string list = "<p:custDataLst>";
    for (int i = 0; i < 65535; ++i) list += R"(<p:tags r:id="__tag:t"/>)";
    presentation.slides[0].csld_cust_data_xml = list + "</p:custDataLst>";
    const std::map<std::string, std::string> bytes = {{"t", "<p:tagLst/>"}};
    const SaveBytesLookup lookup = [&bytes](std::string_view id) -> std::optional<std::string> {
        const auto found = bytes.find(std::string(id));
        return found == bytes.end() ? std::nullopt : std::optional(found->second);
    };
    const time::ManualClock clock(time::UtcTime{1'700'000'000, 0});
    const auto written = write_pptx(presentation, lookup, clock);
    ASSERT_FALSE(written.has_value());
    const std::string message = written.error().message();
    EXPECT_TRUE(message.starts_with("falha ao escrever entry zip \"ppt/tags/tag")) << message;
}

TEST(ResolveSlideLayoutName, TrimmedKnownNameElseTheFirst) {
    const std::vector<std::string> names = {"slideLayout1", "slideLayout3"};
    EXPECT_EQ(resolve_slide_layout_name(" slideLayout3 ", names), "slideLayout3");
    EXPECT_EQ(resolve_slide_layout_name("slideLayout9", names), "slideLayout1");
    EXPECT_EQ(resolve_slide_layout_name("", {}), "slideLayout1");
}

}  // namespace
}  // namespace ondrel::slides

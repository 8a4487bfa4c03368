// Whole packages read into the presentation model: slide order and assembly, inherited boxes,
// notes, layouts, master record and presentation settings, and the failures that abort a read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "slides/reader/package_reader.hpp"
#include "slides/tests/reader/deck_fixture.hpp"

namespace ondrel::slides {
namespace {

using test::PackageEntries;

void replace_entry(PackageEntries& entries, const std::string& name, std::string bytes) {
    for (auto& [entry, content] : entries) {
        if (entry == name) {
            content = std::move(bytes);
            return;
        }
    }
    entries.emplace_back(name, std::move(bytes));
}

void remove_entry(PackageEntries& entries, const std::string& name) {
    std::erase_if(entries, [&](const auto& entry) { return entry.first == name; });
}

PptxRead read_ok(const PackageEntries& entries) {
    auto read = read_pptx(test::package_bytes_of(entries));
    EXPECT_TRUE(read.has_value()) << (read ? "" : read.error().message());
    return read ? std::move(*read) : PptxRead{};
}

int first_layout(int) { return 1; }

const std::string png_1x1 = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 26);

std::string picture(int id, const std::string& rid) {
    return R"(<p:pic><p:nvPicPr><p:cNvPr id=")" + std::to_string(id) +
           R"(" name="P"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=")" + rid +
           R"("/></p:blipFill><p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="5" cy="5"/></a:xfrm></p:spPr></p:pic>)";
}

TEST(PackageReader, BytesThatAreNoPackageFailWithTheZipError) {
    for (const std::string& bytes : {std::string(), std::string("not a zip at all"), std::string(64, '\0')}) {
        auto read = read_pptx(bytes);
        ASSERT_FALSE(read.has_value()) << bytes.size();
        EXPECT_TRUE(std::holds_alternative<PptxReadError::Zip>(read.error().value));
        EXPECT_NE(read.error().message().find("falha ao ler zip (abrir zip)"), std::string::npos)
            << read.error().message();
    }
}

TEST(PackageReader, SlidesFollowTheListWithDecorationsFirstAndInheritedTitleBoxes) {
    PackageEntries entries = test::deck(2, 1, first_layout);
    // The list shows slide 2 first.
    replace_entry(entries, "ppt/presentation.xml",
                  R"(<p:presentation xmlns:p="urn:p" xmlns:r="urn:r"><p:sldIdLst><p:sldId id="257" r:id="rId2"/>)"
                  R"(<p:sldId id="256" r:id="rId1"/></p:sldIdLst><p:sldSz cx="9144000" cy="6858000" type="screen4x3"/>)"
                  R"(</p:presentation>)");
    replace_entry(entries, "ppt/slides/slide2.xml",
                  test::part_with_tree("sld", test::title_ph(2) + test::deco_sp(7), R"( show="0")"));
    const auto [presentation, images] = read_ok(entries);

    ASSERT_EQ(presentation.slides.size(), 2u);
    const Slide& first = presentation.slides[0];
    EXPECT_TRUE(first.hidden);
    EXPECT_EQ(test::source_ids(first.shapes), (std::vector<std::uint32_t>{50, 101, 2, 7}));
    EXPECT_EQ(test::source_ids(presentation.slides[1].shapes), (std::vector<std::uint32_t>{50, 101, 2}));
    EXPECT_FALSE(presentation.slides[1].hidden);
    EXPECT_EQ(first.layout_id, "slideLayout1");
    // Neither the slide nor the layout place the title: the master's box holds, kept as inherited.
    const auto& title = std::get<Shape::Text>(first.shapes[2].value);
    EXPECT_EQ(title.position.x_emu, 10);
    EXPECT_EQ(title.position.y_emu, 20);
    EXPECT_EQ(title.position.width_emu, 30);
    EXPECT_EQ(title.position.height_emu, 40);
    EXPECT_EQ(title.position.inherited_box, (InheritedBox{10, 20, 30, 40}));

    EXPECT_EQ(presentation.slide_width_emu, 9144000);
    EXPECT_EQ(presentation.slide_size_type, "screen4x3");
    ASSERT_TRUE(presentation.master.has_value());
    EXPECT_EQ(test::source_ids(presentation.master->shapes), (std::vector<std::uint32_t>{50, 2}));
    ASSERT_EQ(presentation.layouts.size(), 1u);
    EXPECT_EQ(test::source_ids(presentation.layouts[0].shapes), (std::vector<std::uint32_t>{101, 2}));
}

TEST(PackageReader, TitleTakesTheLayoutBoxBeforeTheMasters) {
    PackageEntries entries = test::deck(1, 1, first_layout);
    replace_entry(entries, "ppt/slideLayouts/slideLayout1.xml",
                  test::part_with_tree("sldLayout", test::title_ph(2, R"(<a:xfrm><a:off x="7" y="8"/><a:ext cx="9" cy="6"/></a:xfrm>)")));
    const auto [presentation, images] = read_ok(entries);
    ASSERT_EQ(presentation.slides.size(), 1u);
    ASSERT_FALSE(presentation.slides[0].shapes.empty());
    const auto& title = std::get<Shape::Text>(presentation.slides[0].shapes.back().value);
    EXPECT_EQ(title.position.inherited_box, (InheritedBox{7, 8, 9, 6}));
    EXPECT_EQ(title.position.x_emu, 7);
}

TEST(PackageReader, PackageWithoutPresentationPartReadsInNumericOrderWithDefaults) {
    PackageEntries entries = test::deck(2, 1, first_layout);
    remove_entry(entries, "ppt/presentation.xml");
    remove_entry(entries, "ppt/_rels/presentation.xml.rels");
    replace_entry(entries, "ppt/slides/slide2.xml", test::part_with_tree("sld", test::deco_sp(9)));
    const auto [presentation, images] = read_ok(entries);
    ASSERT_EQ(presentation.slides.size(), 2u);
    EXPECT_EQ(test::source_ids(presentation.slides[1].shapes), (std::vector<std::uint32_t>{50, 101, 9}));
    EXPECT_EQ(presentation.slide_width_emu, default_slide_width_emu);
    EXPECT_EQ(presentation.slide_height_emu, default_slide_height_emu);
    EXPECT_FALSE(presentation.slide_size_type.has_value());
}

TEST(PackageReader, SlideSizeFallsBackPerDimension) {
    struct Case {
        std::string attrs;
        std::int64_t width;
        std::int64_t height;
    };
    const std::vector<Case> cases = {
        {R"(cx="0" cy="-5")", default_slide_width_emu, default_slide_height_emu},
        {R"(cx="9144000" cy="x")", 9144000, default_slide_height_emu},
        {R"(cx="12.5" cy="1")", default_slide_width_emu, 1},
    };
    for (const Case& c : cases) {
        PackageEntries entries = test::deck(0, 1, first_layout);
        replace_entry(entries, "ppt/presentation.xml",
                      R"(<p:presentation xmlns:p="urn:p"><p:sldSz )" + c.attrs + "/></p:presentation>");
        const auto [presentation, images] = read_ok(entries);
        EXPECT_EQ(presentation.slide_width_emu, c.width) << c.attrs;
        EXPECT_EQ(presentation.slide_height_emu, c.height) << c.attrs;
    }
}

TEST(PackageReader, LayoutListIsInNumericOrderWithNamesAndTypes) {
    PackageEntries entries = test::deck(0, 2, first_layout);
    entries.emplace_back("ppt/slideLayouts/slideLayout10.xml",
                         R"(<p:sldLayout xmlns:p="urn:p" type="blank"><p:cSld name="Vazio"><p:spTree/></p:cSld></p:sldLayout>)");
    entries.emplace_back("ppt/slideLayouts/extra/slideLayoutX.xml", "<p:sldLayout/>");
    const auto [presentation, images] = read_ok(entries);
    std::vector<std::string> ids;
    for (const auto& layout : presentation.available_layouts) ids.push_back(layout.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"slideLayout1", "slideLayout2", "slideLayout10"}));
    ASSERT_EQ(presentation.available_layouts.size(), 3u);
    EXPECT_EQ(presentation.available_layouts[0].name, "");
    EXPECT_FALSE(presentation.available_layouts[0].layout_type.has_value());
    EXPECT_EQ(presentation.available_layouts[2].name, "Vazio");
    EXPECT_EQ(presentation.available_layouts[2].layout_type, "blank");
    EXPECT_EQ(presentation.available_layouts[2].layout_xml_path, "ppt/slideLayouts/slideLayout10.xml");
    EXPECT_EQ(presentation.layouts.size(), 3u);
    ASSERT_TRUE(presentation.master.has_value());
    EXPECT_EQ(presentation.master->layouts.size(), 3u);
}

TEST(PackageReader, FooterSettingsComeFromTheMastersHeaderFooterElement) {
    struct Case {
        std::string hf;
        std::optional<FooterSettings> expected;
    };
    const auto settings = [](bool date, bool number, bool footer) {
        FooterSettings s;
        s.date_visible = date;
        s.slide_number_visible = number;
        s.footer_visible = footer;
        return s;
    };
    const std::vector<Case> cases = {
        {R"(<p:hf sldNum="0"/>)", settings(true, false, true)},
        {R"(<p:hf dt="false" ftr="1" hdr="0"/>)", settings(false, true, true)},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        PackageEntries entries = test::deck(0, 1, first_layout);
        replace_entry(entries, "ppt/slideMasters/slideMaster1.xml",
                      test::part_with_tree("sldMaster", test::deco_sp(50), "", test::master_clr_map + c.hf));
        const auto [presentation, images] = read_ok(entries);
        EXPECT_EQ(presentation.footer_settings, c.expected) << c.hf;
    }
}

TEST(PackageReader, PackageWithoutFirstMasterHasNoMasterRecord) {
    PackageEntries entries = test::deck(1, 1, first_layout);
    remove_entry(entries, "ppt/slideMasters/slideMaster1.xml");
    const auto [presentation, images] = read_ok(entries);
    EXPECT_FALSE(presentation.master.has_value());
    EXPECT_FALSE(presentation.footer_settings.has_value());
    ASSERT_EQ(presentation.slides.size(), 1u);
    EXPECT_EQ(test::source_ids(presentation.slides[0].shapes), (std::vector<std::uint32_t>{101, 2}));
}

TEST(PackageReader, MainContentTypeComesFromThePresentationOverride) {
    struct Case {
        std::string types;
        std::optional<std::string> expected;
    };
    const std::string template_type = "application/vnd.openxmlformats-officedocument.presentationml.template.main+xml";
    const std::vector<Case> cases = {
        {R"(<Types><Override PartName="/ppt/slides/slide1.xml" ContentType="x"/><Override PartName="/ppt/presentation.xml" ContentType=")" +
             template_type + R"("/></Types>)",
         template_type},
        {R"(<Types><Default Extension="xml" ContentType="application/xml"/></Types>)", std::nullopt},
        {R"(<Types><Override PartName="/ppt/presentation.xml")", std::nullopt},
    };
    for (const Case& c : cases) {
        PackageEntries entries = test::deck(0, 1, first_layout);
        entries.emplace_back("[Content_Types].xml", c.types);
        const auto [presentation, images] = read_ok(entries);
        EXPECT_EQ(presentation.main_part_content_type, c.expected) << c.types;
    }
}

TEST(PackageReader, NotesCarryTheBodyTextAndTheirParts) {
    PackageEntries entries = test::deck(2, 1, first_layout);
    replace_entry(entries, "ppt/slides/_rels/slide1.xml.rels",
                  test::rels_of({{"rId1", "slideLayout|../slideLayouts/slideLayout1.xml"},
                                 {"rId2", "notesSlide|../notesSlides/notesSlide1.xml"}}));
    replace_entry(entries, "ppt/slides/_rels/slide2.xml.rels",
                  test::rels_of({{"rId1", "slideLayout|../slideLayouts/slideLayout1.xml"},
                                 {"rId2", "notesSlide|../notesSlides/missing.xml"}}));
    const std::string notes_xml = test::part_with_tree(
        "notes",
        R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="Img"/><p:cNvSpPr/><p:nvPr><p:ph type="sldImg"/></p:nvPr></p:nvSpPr><p:spPr/></p:sp>)"
        R"(<p:sp><p:nvSpPr><p:cNvPr id="3" name="N"/><p:cNvSpPr/><p:nvPr><p:ph type="body" idx="1"/></p:nvPr></p:nvSpPr><p:spPr/>)"
        R"(<p:txBody><a:bodyPr/><a:p><a:r><a:t>Falar devagar</a:t></a:r></a:p><a:p><a:r><a:t>Depois</a:t></a:r></a:p></p:txBody></p:sp>)");
    entries.emplace_back("ppt/notesSlides/notesSlide1.xml", notes_xml);
    const auto [presentation, images] = read_ok(entries);
    ASSERT_EQ(presentation.slides.size(), 2u);
    const auto& notes = presentation.slides[0].notes;
    ASSERT_TRUE(notes.has_value());
    ASSERT_EQ(notes->text_blocks.size(), 2u);
    EXPECT_EQ(notes->text_blocks[0].runs.at(0).text, "Falar devagar");
    EXPECT_EQ(notes->text_blocks[1].runs.at(0).text, "Depois");
    EXPECT_EQ(notes->raw_xml, notes_xml);
    EXPECT_FALSE(notes->raw_rels_xml.has_value());
    // A notes relationship to a missing part leaves the slide without notes, nothing more.
    EXPECT_FALSE(presentation.slides[1].notes.has_value());
    EXPECT_EQ(presentation.slides[1].shapes.size(), 3u);
}

TEST(PackageReader, SlidesSharingAPictureShareOneImageEntry) {
    PackageEntries entries = test::deck(2, 1, first_layout);
    for (const std::string n : {"1", "2"}) {
        replace_entry(entries, "ppt/slides/slide" + n + ".xml", test::part_with_tree("sld", picture(4, "rId9")));
        replace_entry(entries, "ppt/slides/_rels/slide" + n + ".xml.rels",
                      test::rels_of({{"rId1", "slideLayout|../slideLayouts/slideLayout1.xml"},
                                     {"rId9", "image|../media/image" + n + ".png"}}));
        entries.emplace_back("ppt/media/image" + n + ".png", png_1x1);
    }
    const auto [presentation, images] = read_ok(entries);
    ASSERT_EQ(images.size(), 1u);
    ASSERT_EQ(presentation.slides.size(), 2u);
    for (const Slide& slide : presentation.slides) {
        const auto& image = std::get<Shape::Image>(slide.shapes.back().value);
        EXPECT_EQ(image.image_id, images.begin()->first);
        EXPECT_EQ(images.begin()->second, png_1x1);
    }
}

// A slide part listed under a name other than slideN.xml finds its relationships by its own name.
TEST(PackageReader, SlideUnderAnotherNameKeepsItsPicturesAndLayout) {
    PackageEntries entries = test::deck(1, 1, first_layout);
    remove_entry(entries, "ppt/slides/slide1.xml");
    remove_entry(entries, "ppt/slides/_rels/slide1.xml.rels");
    replace_entry(entries, "ppt/_rels/presentation.xml.rels", test::rels_of({{"rId1", "slide|slides/intro.xml"}}));
    entries.emplace_back("ppt/slides/intro.xml", test::part_with_tree("sld", picture(4, "rId9")));
    entries.emplace_back("ppt/slides/_rels/intro.xml.rels",
                         test::rels_of({{"rId1", "slideLayout|../slideLayouts/slideLayout1.xml"},
                                        {"rId9", "image|../media/a.png"}}));
    entries.emplace_back("ppt/media/a.png", png_1x1);
    const auto [presentation, images] = read_ok(entries);
    ASSERT_EQ(presentation.slides.size(), 1u);
    EXPECT_EQ(presentation.slides[0].layout_id, "slideLayout1");
    ASSERT_FALSE(presentation.slides[0].shapes.empty());
    const auto& image = std::get<Shape::Image>(presentation.slides[0].shapes.back().value);
    EXPECT_FALSE(image.image_id.empty());
    EXPECT_EQ(images.count(image.image_id), 1u);
}

TEST(PackageReader, BackgroundIsEditableOnlyInItsCanonicalForm) {
    struct Case {
        std::string bg;
        std::optional<std::string> solid;
    };
    const std::string canonical =
        R"(<p:bg><p:bgPr><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>)";
    const std::vector<Case> cases = {
        {canonical, "FF0000"},
        {R"(<p:bg><p:bgPr><a:solidFill><a:srgbClr val="ff0000"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>)",
         std::nullopt},
        {R"(<p:bg><p:bgPr><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill> <a:effectLst/></p:bgPr></p:bg>)",
         std::nullopt},
        {R"(<p:bg><p:bgRef idx="1001"><a:schemeClr val="bg1"/></p:bgRef></p:bg>)", std::nullopt},
    };
    for (const Case& c : cases) {
        PackageEntries entries = test::deck(1, 1, first_layout);
        replace_entry(entries, "ppt/slides/slide1.xml",
                      R"(<p:sld xmlns:a="urn:a" xmlns:p="urn:p" xmlns:r="urn:r"><p:cSld>)" + c.bg +
                          "<p:spTree/></p:cSld></p:sld>");
        const auto [presentation, images] = read_ok(entries);
        ASSERT_EQ(presentation.slides.size(), 1u);
        const auto& background = presentation.slides[0].background;
        ASSERT_TRUE(background.has_value()) << c.bg;
        if (c.solid) {
            EXPECT_EQ(background->value, (decltype(background->value){SlideBackground::SolidFill{*c.solid}}));
        } else {
            const auto* raw = std::get_if<SlideBackground::Raw>(&background->value);
            ASSERT_NE(raw, nullptr) << c.bg;
            EXPECT_EQ(raw->xml, c.bg);
        }
    }
}

TEST(PackageReader, TransitionInsideAlternateContentIsKeptWhole) {
    const std::string block =
        R"(<mc:AlternateContent xmlns:mc="urn:mc"><mc:Choice Requires="p14"><p:transition spd="slow" p14:dur="2000" xmlns:p14="urn:p14">)"
        R"(<p14:vortex dir="r"/></p:transition></mc:Choice><mc:Fallback><p:transition spd="slow"><p:fade/></p:transition>)"
        R"(</mc:Fallback></mc:AlternateContent>)";
    struct Case {
        std::string after_csld;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {block, block},
        {R"(<p:transition spd="fast"><p:fade/></p:transition>)", R"(<p:transition spd="fast"><p:fade/></p:transition>)"},
    };
    for (const Case& c : cases) {
        PackageEntries entries = test::deck(1, 1, first_layout);
        replace_entry(entries, "ppt/slides/slide1.xml", test::part_with_tree("sld", "", "", c.after_csld));
        const auto [presentation, images] = read_ok(entries);
        ASSERT_EQ(presentation.slides.size(), 1u);
        EXPECT_EQ(presentation.slides[0].transition_xml, c.expected);
    }
}

TEST(PackageReader, AbortsOnTheSlideFailuresItCannotDegrade) {
    struct Case {
        std::string name;
        std::string entry;
        std::optional<std::string> bytes;  // absent: the entry is removed
        std::string message_part;
    };
    std::string deep = test::deco_sp(3);
    for (int level = 0; level < 40; ++level) {
        deep = R"(<p:grpSp><p:nvGrpSpPr><p:cNvPr id=")" + std::to_string(10 + level) +
               R"(" name="g"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>)" + deep + "</p:grpSp>";
    }
    const std::vector<Case> cases = {
        {"malformed rels", "ppt/slides/_rels/slide1.xml.rels", "<Relationships><Relationship", "slide1.xml.rels"},
        {"malformed slide", "ppt/slides/slide1.xml", "<p:sld xmlns:p=\"urn:p\"><p:cSld></p:sld>", "ppt/slides/slide1.xml"},
        {"deep groups", "ppt/slides/slide1.xml", test::part_with_tree("sld", deep), "32"},
    };
    for (const Case& c : cases) {
        PackageEntries entries = test::deck(1, 1, first_layout);
        replace_entry(entries, c.entry, *c.bytes);
        auto read = read_pptx(test::package_bytes_of(entries));
        ASSERT_FALSE(read.has_value()) << c.name;
        EXPECT_NE(read.error().message().find(c.message_part), std::string::npos)
            << c.name << ": " << read.error().message();
    }
}

TEST(PackageReader, ListedSlideMissingFromTheArchiveIsSkipped) {
    PackageEntries entries = test::deck(2, 1, first_layout);
    remove_entry(entries, "ppt/slides/slide1.xml");
    const auto [presentation, images] = read_ok(entries);
    ASSERT_EQ(presentation.slides.size(), 1u);
    EXPECT_EQ(test::source_ids(presentation.slides[0].shapes), (std::vector<std::uint32_t>{50, 101, 2}));
}

TEST(PackageReader, PathTargetsClimbingOutOfThePackageStayInside) {
    PackageEntries entries = test::deck(1, 1, first_layout);
    replace_entry(entries, "ppt/slides/_rels/slide1.xml.rels",
                  test::rels_of({{"rId1", "slideLayout|../../../../slideLayouts/slideLayout1.xml"},
                                 {"rId2", "notesSlide|../../../../../etc/passwd"}}));
    const auto [presentation, images] = read_ok(entries);
    ASSERT_EQ(presentation.slides.size(), 1u);
    EXPECT_FALSE(presentation.slides[0].notes.has_value());
    EXPECT_TRUE(presentation.slides[0].layout_id == "slideLayout1");
    // The climbing target resolves to slideLayouts/slideLayout1.xml at the root, which is absent.
    EXPECT_EQ(test::source_ids(presentation.slides[0].shapes), (std::vector<std::uint32_t>{2}));
}

}  // namespace
}  // namespace ondrel::slides

namespace ondrel::slides {
namespace {

PptxRead read_with_presentation(const std::string& inner, const std::string& root_attrs = "",
                                const test::PackageEntries& extra_rels = {}) {
    PackageEntries entries = test::deck(3, 1, first_layout);
    replace_entry(entries, "ppt/presentation.xml",
                  R"(<p:presentation xmlns:p="urn:p" xmlns:r="urn:r")" + root_attrs +
                      R"(><p:sldIdLst><p:sldId id="256" r:id="rId1"/><p:sldId id="257" r:id="rId2"/><p:sldId id="258" r:id="rId3"/></p:sldIdLst>)" +
                      inner + "</p:presentation>");
    std::vector<std::pair<std::string, std::string>> rels = {
        {"rId1", "slide|slides/slide1.xml"}, {"rId2", "slide|slides/slide2.xml"}, {"rId3", "slide|slides/slide3.xml"}};
    for (const auto& rel : extra_rels) rels.push_back(rel);
    replace_entry(entries, "ppt/_rels/presentation.xml.rels", test::rels_of(rels));
    return read_ok(entries);
}

TEST(PresentationProps, SectionsMapSlideIdsToIndices) {
    const auto [presentation, images] = read_with_presentation(
        R"(<p:extLst><p:ext uri="{521415D9}"><p14:sectionLst xmlns:p14="urn:p14">)"
        R"(<p14:section name="Abertura" id="{A}"><p14:sldIdLst><p14:sldId id="258"/><p14:sldId id="256"/></p14:sldIdLst></p14:section>)"
        R"(<p14:section name="Fim" id="{B}"><p14:sldIdLst><p14:sldId id="999"/><p14:sldId id="x"/></p14:sldIdLst></p14:section>)"
        R"(<p14:section name="Vazia"/></p14:sectionLst></p:ext></p:extLst>)");
    const std::vector<PresentationSection> expected = {
        {"Abertura", {2, 0}, "{A}"}, {"Fim", {}, "{B}"}, {"Vazia", {}, std::nullopt}};
    EXPECT_EQ(presentation.sections, expected);
}

TEST(PresentationProps, CustomShowsKeepTheirListAndKnownSlides) {
    const std::string list =
        R"(<p:custShowLst><p:custShow name="Curta" id="0"><p:sldLst><p:sld r:id="rId3"/><p:sld r:id="rId9"/><p:sld r:id="rId1"/></p:sldLst></p:custShow>)"
        R"(<p:custShow name="Nada" id="1"/></p:custShowLst>)";
    const auto [presentation, images] = read_with_presentation(list);
    EXPECT_EQ(presentation.custom_show_list_xml, list);
    const std::vector<CustomShow> expected = {{"Curta", 0, {2, 0}}, {"Nada", 1, {}}};
    EXPECT_EQ(presentation.custom_shows, expected);
}

TEST(PresentationProps, RootAttributesFontsAndTextStyleTravelRaw) {
    const std::string fonts = R"(<p:embeddedFontLst><p:embeddedFont><p:font typeface="X"/><p:regular r:id="rId12"/></p:embeddedFont></p:embeddedFontLst>)";
    const std::string style = R"(<p:defaultTextStyle><a:lvl1pPr xmlns:a="urn:a"/></p:defaultTextStyle>)";
    const auto [presentation, images] =
        read_with_presentation(fonts + style, R"( saveSubsetFonts="1" autoCompressPictures="0" xmlns:x="urn:x" x:y="2")",
                               {{"rId12", "font|fonts/font2.fntdata"}, {"rId10", "font|fonts/font1.fntdata"}});
    EXPECT_EQ(presentation.presentation_root_attrs, R"( saveSubsetFonts="1" autoCompressPictures="0")");
    EXPECT_EQ(presentation.embedded_font_lst_xml, fonts);
    EXPECT_EQ(presentation.default_text_style_xml, style);
    const std::vector<EmbeddedFontRel> expected = {{"rId10", "fonts/font1.fntdata"}, {"rId12", "fonts/font2.fntdata"}};
    EXPECT_EQ(presentation.embedded_font_rels, expected);

    const auto [bare, bare_images] = read_with_presentation("");
    EXPECT_FALSE(bare.presentation_root_attrs.has_value());
    EXPECT_FALSE(bare.embedded_font_lst_xml.has_value());
    EXPECT_TRUE(bare.sections.empty());
    EXPECT_TRUE(bare.custom_shows.empty());
}

}  // namespace
}  // namespace ondrel::slides

namespace ondrel::slides {
namespace {

// The solid colour of a decoration, whichever shape kind the reader made of it.
std::string solid_colour(const Shape& shape) {
    return std::visit(
        [](const auto& value) -> std::string {
            if constexpr (requires { value.fill_color; }) {
                if (value.fill_color) return *value.fill_color;
            }
            if constexpr (requires { value.fill; }) {
                if (value.fill) {
                    if (const auto* solid = std::get_if<Fill::Solid>(&value.fill->value)) return solid->color;
                }
            }
            return "none";
        },
        shape.value);
}

TEST(SlideColourOverride, OverrideSwapsTheColoursTheSlideReadsWith) {
    struct Case {
        std::string override_xml;
        std::string bg1_fill;
        std::string tx1_fill;
    };
    const std::vector<Case> cases = {
        {R"(<p:clrMapOvr><a:overrideClrMapping bg1="dk1" tx1="lt1" bg2="lt2" tx2="dk2" accent1="accent1"/></p:clrMapOvr>)",
         "000000", "FFFFFF"},
        {R"(<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>)", "FFFFFF", "000000"},
        {R"(<p:clrMapOvr><a:overrideClrMapping bg1="lt1" tx1="dk1"/></p:clrMapOvr>)", "FFFFFF", "000000"},
    };
    for (const Case& c : cases) {
        PackageEntries entries = test::deck(1, 1, first_layout);
        replace_entry(entries, "ppt/slides/slide1.xml",
                      test::part_with_tree("sld", test::deco_sp(5, "bg1") + test::deco_sp(6, "tx1"), "", c.override_xml));
        const auto [presentation, images] = read_ok(entries);
        ASSERT_EQ(presentation.slides.size(), 1u);
        const auto& shapes = presentation.slides[0].shapes;
        ASSERT_GE(shapes.size(), 2u);
        EXPECT_EQ(solid_colour(shapes[shapes.size() - 2]), c.bg1_fill) << c.override_xml;
        EXPECT_EQ(solid_colour(shapes.back()), c.tx1_fill) << c.override_xml;
        EXPECT_EQ(presentation.slides[0].clr_map_ovr_xml, c.override_xml);
    }
}

}  // namespace
}  // namespace ondrel::slides

namespace ondrel::slides {
namespace {

TEST(ShowPropsOnRead, LoopAndPenColourFromThePropertiesPart) {
    struct Case {
        std::optional<std::string> part;  // absent: no presProps.xml
        std::optional<ShowProps> expected;
    };
    const auto props = [](bool loop, std::optional<std::string> pen) { return ShowProps{loop, std::move(pen)}; };
    const std::string head = R"(<p:presentationPr xmlns:p="urn:p" xmlns:a="urn:a">)";
    const std::vector<Case> cases = {
        {head + R"(<p:showPr loop="1" useTimings="0"><p:penClr><a:srgbClr val="ff0000"/></p:penClr></p:showPr></p:presentationPr>)",
         props(true, "FF0000")},
        {head + R"(<p:showPr/></p:presentationPr>)", props(false, std::nullopt)},
        {head + R"(<p:showPr loop="On"><p:penClr><a:srgbClr val="F00"/></p:penClr></p:showPr></p:presentationPr>)",
         props(true, std::nullopt)},
        {head + R"(<p:showPr loop="yes"><p:penClr><a:prstClr val="red"/></p:penClr></p:showPr></p:presentationPr>)",
         props(false, std::nullopt)},
        {head + R"(<p:showPr><a:srgbClr val="00FF00"/></p:showPr></p:presentationPr>)", props(false, std::nullopt)},
        {head + "</p:presentationPr>", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        PackageEntries entries = test::deck(0, 1, first_layout);
        if (c.part) entries.emplace_back("ppt/presProps.xml", *c.part);
        const auto [presentation, images] = read_ok(entries);
        EXPECT_EQ(presentation.show_props, c.expected) << c.part.value_or("(none)");
    }
}

}  // namespace
}  // namespace ondrel::slides

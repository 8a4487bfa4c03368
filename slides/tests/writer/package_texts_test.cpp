// The package's bookkeeping parts: content types, the presentation and slide relationships with
// their shared numbering, ppt/presentation.xml, and the renumbering of embedded font ids.
#include <gtest/gtest.h>

#include <regex>

#include "slides/writer/package_texts.hpp"

namespace ondrel::slides {
namespace {

std::vector<std::string> matches(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
        found.push_back(it->size() > 1 ? (*it)[1].str() : it->str());
    }
    return found;
}

std::string content_types(const std::vector<std::string>& media_names, const std::vector<std::uint64_t>& notes = {},
                          const std::vector<ChartPackagePart>& charts = {}) {
    std::vector<MediaPart> media;
    for (const std::string& name : media_names) media.push_back({name, "x"});
    const std::vector<std::string> layouts = {"slideLayout1"};
    return write_content_types_xml({.slide_count = 2,
                                    .media = media,
                                    .notes_slide_numbers = notes,
                                    .charts = charts,
                                    .layout_names = layouts,
                                    .has_embedded_fonts = false,
                                    .main_content_type = presentation_main_content_type});
}

TEST(PackageContentTypes, OneDefaultPerExtensionWhateverItsCase) {
    struct Case {
        std::vector<std::string> media;
        std::vector<std::string> defaults;
    };
    const Case cases[] = {
        {{}, {"rels", "xml"}},
        {{"ppt/media/image1.png", "ppt/media/image2.png", "ppt/media/image3.mp4"}, {"rels", "xml", "png", "mp4"}},
        {{"ppt/media/y.png", "ppt/media/x.PNG"}, {"rels", "xml", "png"}},
        {{"ppt/media/noextension"}, {"rels", "xml"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matches(content_types(c.media), R"re(<Default Extension="([^"]*)")re"), c.defaults);
    }
    EXPECT_NE(content_types({"ppt/media/a.mp4"}).find(R"(<Default Extension="mp4" ContentType="video/mp4"/>)"),
              std::string::npos);
}

TEST(PackageContentTypes, OverridesForEveryGeneratedPart) {
    ChartPackagePart first{"ppt/charts/chart1.xml", "<c/>", {}, {}, {{"style1.xml", "application/x-style", {}}}};
    ChartPackagePart second{"ppt/charts/chart2.xml", "<c/>", {}, {}, {{"style1.xml", "application/x-style", {}}, {"plain.bin", std::nullopt, {}}}};
    const std::string xml = content_types({}, {2, 5}, {first, second});
    EXPECT_EQ(matches(xml, R"re(PartName="([^"]*)")re"),
              (std::vector<std::string>{"/ppt/presentation.xml", "/ppt/slideMasters/slideMaster1.xml",
                                        "/ppt/slideLayouts/slideLayout1.xml", "/ppt/theme/theme1.xml",
                                        "/ppt/slides/slide1.xml", "/ppt/slides/slide2.xml",
                                        "/ppt/notesMasters/notesMaster1.xml", "/ppt/notesSlides/notesSlide2.xml",
                                        "/ppt/notesSlides/notesSlide5.xml", "/ppt/charts/chart1.xml",
                                        "/ppt/charts/chart2.xml", "/ppt/charts/style1.xml"}));
}

TEST(PackagePresentationRels, FixedNumberingWithNotesAndFonts) {
    const std::string xml = write_presentation_rels(2, true, {{"rId6", "fonts/a&b.fntdata"}, {"rId7", "fonts/c.fntdata"}});
    EXPECT_EQ(matches(xml, R"re(Id="([^"]*)")re"), (std::vector<std::string>{"rId1", "rId2", "rId3", "rId4", "rId5", "rId6", "rId7"}));
    EXPECT_EQ(matches(xml, R"re(Target="([^"]*)")re"),
              (std::vector<std::string>{"slideMasters/slideMaster1.xml", "slides/slide1.xml", "slides/slide2.xml",
                                        "theme/theme1.xml", "notesMasters/notesMaster1.xml", "fonts/a&amp;b.fntdata",
                                        "fonts/c.fntdata"}));
}

TEST(PackageSlideRels, NotesTakeTheIdAfterPicturesChartsAndMedia) {
    const std::vector<ImageRel> images = {{"rId2", "../media/image1.png", "rId3", "../media/image2.svg", {}, {}},
                                          {"rId4", "../media/image1.png", {}, {}, {}, {}}};
    const std::vector<ChartRel> charts = {{"rId5", "../charts/chart1.xml"}};
    const std::vector<MediaRel> media = {{"rId6", "rId7", "../media/clip.mp4", MediaKind::Video, false, {}},
                                         {"rId8", "rId9", "https://x.test/a?b&c", MediaKind::Audio, true, {}}};
    const std::vector<HyperlinkRel> links = {{"rId11", "https://example.org/?a&b", true}, {"rId12", "../slides/slide3.xml", false}};
    const std::vector<RelationshipEntry> kept = {{"rId13", "http://x/oleObject", "../embeddings/o.bin", false}};
    EXPECT_EQ(notes_relationship_number(images, charts, media), 10u);
    const std::string xml = write_slide_rels({.images = images, .charts = charts, .media = media, .notes_slide_number = 4,
                                              .layout_name = "slideLayout2", .links = links, .kept = kept});
    EXPECT_EQ(matches(xml, R"re(Id="([^"]*)")re"),
              (std::vector<std::string>{"rId1", "rId2", "rId3", "rId4", "rId5", "rId6", "rId7", "rId8", "rId10", "rId13",
                                        "rId11", "rId12"}));
    EXPECT_NE(xml.find(R"(Target="../notesSlides/notesSlide4.xml")"), std::string::npos);
    EXPECT_NE(xml.find(R"(Target="https://x.test/a?b&amp;c" TargetMode="External"/>)"), std::string::npos);
    EXPECT_NE(xml.find(R"(Target="../slideLayouts/slideLayout2.xml")"), std::string::npos);
    EXPECT_EQ(matches(xml, "TargetMode").size(), 2u);
}

TEST(PackageInsertBeforeMarker, FirstOccurrenceOnly) {
    struct Case {
        std::string text, insertion, expected;
    };
    const Case cases[] = {
        {"a</x>b</x>", "+", "a+</x>b</x>"},
        {"a</x>", "", "a</x>"},
        {"no marker", "+", "no marker"},
    };
    for (Case c : cases) {
        insert_before_marker(c.text, "</x>", c.insertion);
        EXPECT_EQ(c.text, c.expected);
    }
}

struct PresentationFixture {
    std::vector<PresentationSection> sections;
    std::vector<CustomShow> shows;
    std::optional<std::string> show_list, size_type, fonts, text_style, root_attrs;
    std::uint64_t slides = 3;
    bool notes = false;

    std::string write() const {
        return write_presentation_xml({.has_notes_master = notes,
                                       .notes_master_rel_number = slides + 3,
                                       .sections = sections,
                                       .custom_shows = shows,
                                       .slide_count = slides,
                                       .custom_show_list_xml = show_list,
                                       .slide_width_emu = 12192000,
                                       .slide_height_emu = 6858000,
                                       .slide_size_type = size_type,
                                       .embedded_font_lst_xml = fonts,
                                       .default_text_style_xml = text_style,
                                       .presentation_root_attrs = root_attrs});
    }
};

TEST(PackagePresentationPart, SlideListSizeAndNotesMaster) {
    PresentationFixture plain;
    const std::string xml = plain.write();
    EXPECT_EQ(matches(xml, R"re(<p:sldId id="(\d+)")re"), (std::vector<std::string>{"256", "257", "258"}));
    EXPECT_EQ(matches(xml, R"re(<p:sldId id="\d+" r:id="([^"]*)")re"), (std::vector<std::string>{"rId2", "rId3", "rId4"}));
    EXPECT_EQ(xml.find("notesMasterIdLst"), std::string::npos);
    EXPECT_EQ(xml.find("p14"), std::string::npos);
    EXPECT_NE(xml.find(R"(<p:sldSz cx="12192000" cy="6858000"/>)"), std::string::npos);

    PresentationFixture with_notes;
    with_notes.notes = true;
    with_notes.size_type = "screen16x9";
    const std::string notes_xml = with_notes.write();
    EXPECT_NE(notes_xml.find(R"(<p:notesMasterId r:id="rId6"/>)"), std::string::npos);
    EXPECT_NE(notes_xml.find(R"(cy="6858000" type="screen16x9"/>)"), std::string::npos);

    PresentationFixture empty_type;
    empty_type.size_type = "";
    empty_type.slides = 0;
    EXPECT_NE(empty_type.write().find(R"(<p:sldIdLst></p:sldIdLst><p:sldSz cx="12192000" cy="6858000"/>)"), std::string::npos);
}

TEST(PackagePresentationPart, CustomShowsDropSlidesBeyondTheDeck) {
    PresentationFixture fixture;
    fixture.shows = {{"A & B", 7, {0, 5, 1}}, {"Vazia", 8, {9}}};
    fixture.show_list = "<p:custShowLst><kept/></p:custShowLst>";
    const std::string xml = fixture.write();
    EXPECT_NE(xml.find(R"(<p:custShow name="A &amp; B" id="7"><p:sldLst><p:sld r:id="rId2"/><p:sld r:id="rId3"/></p:sldLst>)"),
              std::string::npos);
    EXPECT_NE(xml.find(R"(<p:custShow name="Vazia" id="8"><p:sldLst></p:sldLst>)"), std::string::npos);
    EXPECT_EQ(xml.find("<kept/>"), std::string::npos);

    fixture.shows.clear();
    EXPECT_NE(fixture.write().find("<kept/>"), std::string::npos);
}

TEST(PackagePresentationPart, SectionIdsAreValidAndUnique) {
    struct Case {
        std::vector<std::optional<std::string>> ids;
        std::vector<std::string> written;
    };
    const std::string g0 = "{6A7C0D25-5EC7-4000-8000-000000000000}";
    const Case cases[] = {
        {{"{abcdef01-2345-6789-abcd-ef0123456789}", "{ABCDEF01-2345-6789-ABCD-EF0123456789}"},
         {"{abcdef01-2345-6789-abcd-ef0123456789}", "{6A7C0D25-5EC7-4000-8000-000000000001}"}},
        {{"abcdef01-2345-6789-abcd-ef0123456789", "{abcdef01-2345-6789-abcd}", "{abcdef01-2345-6789-abcd-ef012345678}",
          "{abcdef01-2345-6789-abcd-ef012345678g}"},
         {g0, "{6A7C0D25-5EC7-4000-8000-000000000001}", "{6A7C0D25-5EC7-4000-8000-000000000002}",
          "{6A7C0D25-5EC7-4000-8000-000000000003}"}},
        {{std::nullopt, g0}, {g0, "{6A7C0D25-5EC7-4000-8000-000000000001}"}},
        {{"{6A7C0D25-5EC7-4000-8000-000000000002}", std::nullopt, std::nullopt},
         {"{6A7C0D25-5EC7-4000-8000-000000000002}", "{6A7C0D25-5EC7-4000-8000-000000000001}",
          "{6A7C0D25-5EC7-4000-8000-000000010002}"}},
    };
    for (const Case& c : cases) {
        PresentationFixture fixture;
        for (const auto& id : c.ids) fixture.sections.push_back({"S", {0}, id});
        EXPECT_EQ(matches(fixture.write(), R"re(<p14:section name="S" id="([^"]*)")re"), c.written);
    }
}

TEST(PackagePresentationPart, SectionSlidesNamesAndRootAttributes) {
    PresentationFixture fixture;
    fixture.sections = {{"A & <\"B\"", {2, 0, 7}, std::nullopt}, {"Fora", {3, 4}, std::nullopt}};
    fixture.root_attrs = R"( saveSubsetFonts="1")";
    const std::string xml = fixture.write();
    EXPECT_NE(xml.find(R"(name="A &amp; &lt;&quot;B&quot;")"), std::string::npos);
    EXPECT_NE(xml.find(R"(<p14:sldIdLst><p14:sldId id="258"/><p14:sldId id="256"/></p14:sldIdLst>)"), std::string::npos);
    EXPECT_NE(xml.find(R"(name="Fora" id="{6A7C0D25-5EC7-4000-8000-000000000001}"><p14:sldIdLst/>)"), std::string::npos);
    EXPECT_NE(xml.find(R"(main" xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main" saveSubsetFonts="1">)"),
              std::string::npos);
}

TEST(PackageFonts, RenumberedAfterTheFixedIds) {
    struct Case {
        std::string xml;
        std::vector<EmbeddedFontRel> rels;
        std::string expected;
        std::vector<std::string> new_ids;
    };
    const Case cases[] = {
        {R"(<f r:id="rId5"/><g r:id='rId7'/>)", {{"rId5", "fonts/a"}, {"rId7", "fonts/b"}},
         R"(<f r:id="rId8"/><g r:id='rId9'/>)", {"rId8", "rId9"}},
        // An old id equal to a new one is rewritten once.
        {R"(<f r:id="rId9"/><g r:id="rId8"/>)", {{"rId9", "a"}, {"rId8", "b"}}, R"(<f r:id="rId8"/><g r:id="rId9"/>)",
         {"rId8", "rId9"}},
        {R"(<f r:id="rId5"/><g r:id="rId5"/>rId5)", {{"rId5", "a"}, {"rId5", "b"}},
         R"(<f r:id="rId8"/><g r:id="rId8"/>rId5)", {"rId8", "rId9"}},
    };
    for (const Case& c : cases) {
        const RenumberedFonts fonts = renumber_embedded_font_rids(c.xml, c.rels, 8);
        EXPECT_EQ(fonts.xml, c.expected);
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < fonts.rels.size(); ++i) {
            ids.push_back(fonts.rels[i].rid);
            EXPECT_EQ(fonts.rels[i].target, c.rels[i].target);
        }
        EXPECT_EQ(ids, c.new_ids);
    }
}

}  // namespace
}  // namespace ondrel::slides

// A presentation opened from a file with a decorated master saves with that master, its layouts
// and theme carried over, the decorations the reader put at the head of each slide not written
// into the slides again, the master's logo kept apart from the slides' pictures, and the fallbacks
// and warnings of each stage.
#include <fstream>

#include <gtest/gtest.h>

#include "core/fidelity.hpp"
#include "core/tests/temp_dir.hpp"
#include "core/time/clock.hpp"
#include "slides/api/healing.hpp"
#include "slides/api/master_carry.hpp"
#include "slides/api/save_core.hpp"
#include "slides/api/shape_utils.hpp"
#include "slides/reader/package_reader.hpp"
#include "slides/tests/writer/deck_builder.hpp"
#include "slides/xml_preservation/master_parts.hpp"

namespace ondrel::slides::api {
namespace {

const time::ManualClock carry_clock(time::UtcTime{1'760'000'000, 0});

constexpr std::string_view kMasterPath = "ppt/slideMasters/slideMaster1.xml";
constexpr std::string_view kMasterRels = "ppt/slideMasters/_rels/slideMaster1.xml.rels";

// A bar and a logo at the end of the master's shape tree, the logo at ppt/media/image1.png: the
// name the writer gives the first slide picture.
constexpr std::string_view kDecorations =
    R"(<p:sp><p:nvSpPr><p:cNvPr id="90" name="Barra"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>)"
    R"(<a:xfrm><a:off x="0" y="6400000"/><a:ext cx="12192000" cy="458000"/></a:xfrm>)"
    R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="1F4E79"/></a:solidFill></p:spPr></p:sp>)"
    R"(<p:pic><p:nvPicPr><p:cNvPr id="91" name="Logo"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>)"
    R"(<p:blipFill><a:blip r:embed="rIdLogo"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>)"
    R"(<p:spPr><a:xfrm><a:off x="11000000" y="100000"/><a:ext cx="900000" cy="900000"/></a:xfrm>)"
    R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr></p:pic>)";

Presentation carry_deck() {
    Presentation deck;
    deck.slides.resize(2);
    for (Slide& slide : deck.slides) slide.layout_id = "slideLayout1";
    deck.slides[0].shapes.push_back(test::text_box({"Relatório"}, test::box(500000, 500000)));
    deck.slides[1].shapes.push_back(test::picture("foto", test::box(1000000, 1000000)));
    return deck;
}

// The deck as another program would have saved it: the master decorated and holding the logo.
std::string decorated_package() {
    const std::string written = test::write_deck(carry_deck(), {{"foto", test::kDeckPng}});
    const auto parts = test::unpack(written);
    std::string master = parts.part(std::string(kMasterPath));
    master.insert(master.find("</p:spTree>"), kDecorations);
    std::string rels = parts.part(std::string(kMasterRels));
    rels.insert(rels.rfind("</Relationships>"),
                R"(<Relationship Id="rIdLogo" Type="http://schemas.openxmlformats.org/officeDocument/2006/)"
                R"(relationships/image" Target="../media/image1.png"/>)");
    std::map<std::string, std::string> edits{{std::string(kMasterPath), master}, {std::string(kMasterRels), rels}};
    edits["ppt/media/image1.png"] = test::kDeckPng2;  // the logo, where the slide picture stood
    // The slide picture moves to image2 so that both pictures are in the package.
    std::string slide_rels = parts.part("ppt/slides/_rels/slide2.xml.rels");
    const std::size_t target = slide_rels.find("../media/image1.png");
    EXPECT_NE(target, std::string::npos);
    slide_rels.replace(target, 19, "../media/image2.png");
    edits["ppt/slides/_rels/slide2.xml.rels"] = slide_rels;
    edits["ppt/media/image2.png"] = test::kDeckPng;
    auto package = apply_part_overrides(written, edits, carry_clock);
    EXPECT_TRUE(package.has_value());
    return package ? *package : std::string();
}

std::size_t count_of(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct OpenedDeck {
    testing::TempDir dir;
    std::filesystem::path path;
    std::string bytes;
    Presentation presentation;
    ImageStores stores{1 << 20};

    explicit OpenedDeck(std::string package) : path(dir.path() / "aberto.pptx"), bytes(std::move(package)) {
        std::ofstream(path, std::ios::binary) << bytes;
        auto read = read_pptx(std::string_view(bytes));
        EXPECT_TRUE(read.has_value());
        if (!read) return;
        presentation = std::move(read->first);
        stores.populate(path.string(), std::move(read->second));
    }
};

TEST(MasterCarry, OpenedMasterSetIsCarriedAndItsDecorationsAreNotStampedIntoSlides) {
    OpenedDeck opened(decorated_package());
    ASSERT_EQ(opened.presentation.slides.size(), 2U);
    // The reader puts the inherited bar and logo first on each slide.
    ASSERT_EQ(opened.presentation.slides[0].shapes.size(), 3U);

    FidelityScope scope;
    auto saved = build_pptx_bytes(opened.presentation,
                                  {.target = (opened.dir.path() / "salvo.pptx").string(), .source = opened.path.string()},
                                  nullptr, opened.stores, carry_clock);
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(scope.take_fidelity_report().empty());

    const auto before = test::unpack(opened.bytes);
    const auto after = test::unpack(*saved);
    for (const std::string name : {"ppt/slideMasters/slideMaster1.xml", "ppt/slideLayouts/slideLayout1.xml",
                                   "ppt/theme/theme1.xml"}) {
        EXPECT_EQ(after.part(name), before.part(name)) << name;
    }
    // The logo keeps its bytes under its template name; the slide picture keeps its own.
    EXPECT_NE(after.part(std::string(kMasterRels)).find("../media/ondrel_tpl_image1.png"), std::string::npos);
    EXPECT_EQ(after.part("ppt/media/ondrel_tpl_image1.png"), test::kDeckPng2);
    EXPECT_EQ(after.part("ppt/media/image1.png"), test::kDeckPng);
    EXPECT_EQ(count_of(after.part("[Content_Types].xml"), R"(Extension="png")"), 1U);
    for (const std::string slide : {"ppt/slides/slide1.xml", "ppt/slides/slide2.xml"}) {
        EXPECT_EQ(count_of(after.part(slide), "Barra"), 0U) << slide;
        EXPECT_EQ(count_of(after.part(slide), "Logo"), 0U) << slide;
    }

    // Read again, the slides are what was opened, and a second save stamps nothing either.
    auto reread = read_pptx(std::string_view(*saved));
    ASSERT_TRUE(reread.has_value());
    ASSERT_EQ(reread->first.slides.size(), 2U);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(comparable_shape_copies(reread->first.slides[i].shapes),
                  comparable_shape_copies(opened.presentation.slides[i].shapes))
            << "slide " << i;
    }
}

TEST(MasterCarry, DesignEditReachesTheCarriedThemeAndMaster) {
    OpenedDeck opened(decorated_package());
    Presentation edited = opened.presentation;
    edited.master_theme_edit = MasterThemeEdit{{{"accent1", "#00ff00"}}, "", "", "#102030"};
    auto saved = build_pptx_bytes(edited, {.target = std::nullopt, .source = opened.path.string()}, nullptr,
                                  opened.stores, carry_clock);
    ASSERT_TRUE(saved.has_value());
    const auto after = test::unpack(*saved);
    EXPECT_NE(after.part("ppt/theme/theme1.xml").find(R"(<a:accent1><a:srgbClr val="00FF00"/></a:accent1>)"),
              std::string::npos);
    const std::string& master = after.part(std::string(kMasterPath));
    EXPECT_NE(master.find(R"(<a:srgbClr val="102030"/>)"), std::string::npos);
    EXPECT_NE(master.find("Barra"), std::string::npos);  // the rest of the carried master stays
}

TEST(MasterCarry, HealingRemovesOnlyLeadingDecorationCopies) {
    OpenedDeck opened(decorated_package());
    ASSERT_EQ(opened.presentation.slides.size(), 2U);
    Presentation edited = opened.presentation;
    // Slide 1: its own copy of the bar after its text stays; slide 2 moves to a layout the
    // package lacks and keeps everything.
    edited.slides[0].shapes.push_back(edited.slides[0].shapes[0]);
    edited.slides[1].layout_id = "slideLayout9";

    const Presentation healed = heal_stamped_presentation(edited, opened.path.string(), opened.stores, carry_clock);
    ASSERT_EQ(healed.slides.size(), 2U);
    ASSERT_EQ(healed.slides[0].shapes.size(), 2U);
    EXPECT_EQ(healed.slides[0].shapes[0], edited.slides[0].shapes[2]);
    EXPECT_EQ(healed.slides[0].shapes[1], edited.slides[0].shapes[3]);
    EXPECT_EQ(healed.slides[1].shapes, edited.slides[1].shapes);

    // Without a file to heal against, the presentation comes back as it was.
    EXPECT_EQ(heal_stamped_presentation(edited, std::nullopt, opened.stores, carry_clock), edited);
    EXPECT_EQ(heal_stamped_presentation(edited, (opened.dir.path() / "sumiu.pptx").string(), opened.stores,
                                        carry_clock),
              edited);
}

// A master whose only decoration is a text box without a language: written into a slide, the
// box comes back with the writer's default language, so an old flattened copy no longer equals
// the decoration as the master gives it.
std::string text_decorated_package() {
    const std::string written = test::write_deck(carry_deck(), {{"foto", test::kDeckPng}});
    std::string master = test::unpack(written).part(std::string(kMasterPath));
    master.insert(master.find("</p:spTree>"),
                  R"(<p:sp><p:nvSpPr><p:cNvPr id="92" name="Rodape"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>)"
                  R"(<p:spPr><a:xfrm><a:off x="100000" y="6300000"/><a:ext cx="3000000" cy="300000"/></a:xfrm>)"
                  R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>)"
                  R"(<a:p><a:r><a:t>Rodapé da casa</a:t></a:r></a:p></p:txBody></p:sp>)");
    auto package = apply_part_overrides(written, {{std::string(kMasterPath), master}}, carry_clock);
    EXPECT_TRUE(package.has_value());
    return package ? *package : std::string();
}

TEST(MasterCarry, CopiesFlattenedByAnEarlierSaveAreFoundThroughTheProbe) {
    const std::string decorated = text_decorated_package();
    auto read = read_pptx(std::string_view(decorated));
    ASSERT_TRUE(read.has_value());
    // An earlier save that did not carry the master over: the decorations went into the slides,
    // and the master with them was put back afterwards.
    const std::string flattened = test::write_deck(read->first, read->second);
    const std::string master = test::unpack(decorated).part(std::string(kMasterPath));
    auto contaminated = apply_part_overrides(flattened, {{std::string(kMasterPath), master}}, carry_clock);
    ASSERT_TRUE(contaminated.has_value());

    OpenedDeck opened(*contaminated);
    ASSERT_EQ(opened.presentation.slides.size(), 2U);
    // Inherited box, its flattened copy, the slide's own shape.
    ASSERT_EQ(opened.presentation.slides[0].shapes.size(), 3U);
    EXPECT_NE(opened.presentation.slides[0].shapes[0], opened.presentation.slides[0].shapes[1]);

    auto saved = build_pptx_bytes(opened.presentation, {.target = std::nullopt, .source = opened.path.string()}, nullptr,
                                  opened.stores, carry_clock);
    ASSERT_TRUE(saved.has_value());
    const auto after = test::unpack(*saved);
    for (const std::string slide : {"ppt/slides/slide1.xml", "ppt/slides/slide2.xml"}) {
        EXPECT_EQ(count_of(after.part(slide), "Rodapé da casa"), 0U) << slide;
    }
    auto reread = read_pptx(std::string_view(*saved));
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->first.slides[0].shapes.size(), 2U);  // inherited once, then the slide's own
}

TEST(MasterCarry, CollectedMasterSetNamesWhatItReaches) {
    const std::string package = decorated_package();
    auto carried = collect_master_parts(package);
    ASSERT_TRUE(carried.has_value());
    std::vector<std::string> names;
    for (const auto& [name, bytes] : carried->parts) names.push_back(name);
    const std::vector<std::string> expected = {
        "ppt/media/ondrel_tpl_image1.png",           "ppt/slideLayouts/_rels/slideLayout1.xml.rels",
        "ppt/slideLayouts/slideLayout1.xml",         "ppt/slideMasters/_rels/slideMaster1.xml.rels",
        "ppt/slideMasters/slideMaster1.xml",         "ppt/theme/theme1.xml"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(carried->extensions, std::vector<std::string>{"png"});

    EXPECT_FALSE(collect_master_parts("not a package").has_value());

    // Charts carried from a template are known under both names.
    const std::map<std::string, std::string> parts = {{"ppt/charts/ondrel_tpl_chart3.xml", ""},
                                                      {"ppt/charts/chart1.xml", ""},
                                                      {"ppt/charts/ondrel_tpl_sub/chart2.xml", ""},
                                                      {"ppt/media/ondrel_tpl_image1.png", ""}};
    EXPECT_EQ(template_chart_parts(parts),
              (std::set<std::string>{"ppt/charts/chart3.xml", "ppt/charts/ondrel_tpl_chart3.xml"}));
}

TEST(MasterCarry, OrphanedMastersAreLinkedAgain) {
    const std::string written = test::write_deck(carry_deck(), {{"foto", test::kDeckPng}});
    const auto parts = test::unpack(written);
    // A second master and a notes master that the presentation part does not list.
    std::map<std::string, std::string> extra = {
        {"ppt/slideMasters/slideMaster2.xml", parts.part(std::string(kMasterPath))},
        {"ppt/notesMasters/notesMaster1.xml", "<p:notesMaster/>"},
        {"ppt/handoutMasters/handoutMaster1.xml", "<p:handoutMaster/>"}};
    auto package = apply_part_overrides(written, extra, carry_clock);
    ASSERT_TRUE(package.has_value());
    const std::string origin_rels =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId77" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideMaster" Target="slideMasters/slideMaster2.xml"/>)"
        R"(</Relationships>)";
    auto relinked = relink_template_masters(*package, origin_rels, carry_clock);
    ASSERT_TRUE(relinked.has_value());
    ASSERT_TRUE(relinked->has_value());
    const auto after = test::unpack(**relinked);
    const std::string& presentation = after.part("ppt/presentation.xml");
    const std::string& rels = after.part("ppt/_rels/presentation.xml.rels");
    EXPECT_NE(rels.find(R"(Id="rId77")"), std::string::npos);
    EXPECT_NE(presentation.find(R"(r:id="rId77"/>)"), std::string::npos);
    EXPECT_NE(rels.find("notesMasters/notesMaster1.xml"), std::string::npos);
    EXPECT_NE(rels.find("handoutMasters/handoutMaster1.xml"), std::string::npos);
    // Notes master, then handout master, right after the slide masters.
    const std::size_t slide_masters_end = presentation.find("</p:sldMasterIdLst>");
    const std::size_t notes = presentation.find("<p:notesMasterIdLst><p:notesMasterId");
    const std::size_t handout = presentation.find("<p:handoutMasterIdLst><p:handoutMasterId");
    ASSERT_NE(notes, std::string::npos);
    ASSERT_NE(handout, std::string::npos);
    EXPECT_EQ(notes, slide_masters_end + std::string_view("</p:sldMasterIdLst>").size());
    EXPECT_LT(notes, handout);
    EXPECT_EQ(count_of(presentation, "<p:sldMasterId "), 2U);

    // A package that lists all its masters needs nothing.
    auto again = relink_template_masters(**relinked, origin_rels, carry_clock);
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(again->has_value());
}

TEST(MasterCarry, ContentTypesOfTheOriginFollowCarriedParts) {
    const std::string origin = decorated_package();
    MasterOverride carried;
    carried.parts = {{"ppt/slideLayouts/slideLayout1.xml", ""}, {"ppt/charts/ondrel_tpl_chart1.xml", ""}};
    std::string types = *read_entry_from_bytes(origin, "[Content_Types].xml");
    types.insert(types.rfind("</Types>"),
                 R"(<Override PartName="/ppt/charts/chart1.xml" ContentType="application/vnd.openxmlformats-officedocument.drawingml.chart+xml"/>)");
    auto with_chart = apply_part_overrides(origin, {{"[Content_Types].xml", types}}, carry_clock);
    ASSERT_TRUE(with_chart.has_value());
    const auto pairs = override_content_types(*with_chart, carried);
    const std::vector<ContentTypePair> expected = {
        {"ppt/slideLayouts/slideLayout1.xml", "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml"},
        {"ppt/charts/ondrel_tpl_chart1.xml", "application/vnd.openxmlformats-officedocument.drawingml.chart+xml"}};
    EXPECT_EQ(pairs, expected);
    EXPECT_TRUE(override_content_types("not a package", carried).empty());
}

TEST(MasterCarry, FailedOverrideFallsBackToTheFlattenedFileOnlyAfterHealing) {
    OpenedDeck opened(decorated_package());
    auto carried = collect_master_parts(opened.bytes);
    ASSERT_TRUE(carried.has_value());
    const auto origin = std::make_shared<const std::string>(opened.bytes);
    SaveSource source{.path = opened.path.string(), .opened = origin, .index = std::nullopt, .archive = std::nullopt};
    const std::string broken = "not a package";
    {
        FidelityScope scope;
        EXPECT_EQ(apply_master_override(broken, origin, *carried, source.path, {}, carry_clock), broken);
        EXPECT_TRUE(scope.take_fidelity_report().empty());
    }
    {
        FidelityScope scope;
        const UnhealedFallback fallback{&opened.presentation, &opened.stores, &source};
        const std::string flattened = apply_master_override(broken, origin, *carried, source.path, fallback, carry_clock);
        const auto report = scope.take_fidelity_report();
        ASSERT_EQ(report.size(), 1U);
        EXPECT_EQ(report[0].kind, "template_nao_preservado");
        // The decorations stand in the slide now.
        EXPECT_EQ(count_of(test::unpack(flattened).part("ppt/slides/slide1.xml"), "Barra"), 1U);
    }
}

}  // namespace
}  // namespace ondrel::slides::api

// Theme colours through layout and master, the decorations a slide inherits (master first, then
// layout), the per-read caches that parse each part once, and the layout inheritance of a package.
#include <functional>

#include <gtest/gtest.h>

#include "core/tests/zip_forge.hpp"
#include "core/zip/package.hpp"
#include "core/zip/writer.hpp"
#include "slides/reader/package_entries.hpp"
#include "slides/reader/master_theme.hpp"
#include "slides/reader/part_paths.hpp"
#include "slides/reader/template_inheritance.hpp"
#include "slides/tests/reader/deck_fixture.hpp"

namespace ondrel::slides {
namespace {

using test::deck;
using test::deco_sp;
using test::PackageEntries;
using test::package_of;
using test::part_with_tree;
using test::rels_of;
using test::source_ids;
using test::title_ph;

int first_layout(int) { return 1; }
int three_layouts(int i) { return 1 + i % 3; }

void replace_entry(PackageEntries& entries, const std::string& name, std::optional<std::string> bytes) {
    std::erase_if(entries, [&](const auto& e) { return e.first == name; });
    if (bytes) entries.emplace_back(name, std::move(*bytes));
}

RelationshipMap slide_rels(const zip::Archive& archive, int n) {
    auto rels = read_part_rels(archive, "ppt/slides/_rels/slide" + std::to_string(n) + ".xml.rels");
    EXPECT_TRUE(rels.has_value());
    return rels ? *rels : RelationshipMap{};
}

TEST(MasterTheme, ColoursThroughLayoutAndMaster) {
    struct Case {
        std::string name;
        std::function<void(PackageEntries&)> change;
        std::string part;  // whose relationships are handed in
        std::size_t scheme_size;
        std::size_t map_size;
    };
    const Case cases[] = {
        {"slide to theme", [](PackageEntries&) {}, "ppt/slides/slide1.xml", 6, 12},
        {"master's own theme, no colour map", [](PackageEntries&) {}, "ppt/slideMasters/slideMaster1.xml", 6, 0},
        {"theme missing", [](PackageEntries& e) { replace_entry(e, "ppt/theme/theme1.xml", std::nullopt); },
         "ppt/slides/slide1.xml", 0, 12},
        {"slide without layout",
         [](PackageEntries& e) { replace_entry(e, "ppt/slides/_rels/slide1.xml.rels", rels_of({})); },
         "ppt/slides/slide1.xml", 0, 0},
        {"colour map without links",
         [](PackageEntries& e) {
             replace_entry(e, "ppt/slideMasters/slideMaster1.xml",
                           part_with_tree("sldMaster", "", "",
                                          R"(<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" )"
                                          R"(accent2="accent2" accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6"/>)"));
         },
         "ppt/slides/slide1.xml", 6, 10},
        {"master malformed before its colour map",
         [](PackageEntries& e) {
             replace_entry(e, "ppt/slideMasters/slideMaster1.xml", R"(<p:sldMaster><p:cSld></p:x>)" + test::master_clr_map);
         },
         "ppt/slides/slide1.xml", 6, 0},
    };
    for (const auto& c : cases) {
        PackageEntries entries = deck(1, 1, first_layout);
        c.change(entries);
        const auto archive = package_of(entries);
        PackageReadState state;
        const auto rels = read_part_rels(archive, rels_part_path(c.part));
        ASSERT_TRUE(rels.has_value()) << c.name;
        const ThemeColors colors = read_master_theme(archive, *rels, c.part, state);
        EXPECT_EQ(colors.scheme.size(), c.scheme_size) << c.name;
        EXPECT_EQ(colors.clr_map.size(), c.map_size) << c.name;
    }

    const auto archive = package_of(deck(1, 1, first_layout));
    PackageReadState state;
    const ThemeColors colors = read_master_theme(archive, slide_rels(archive, 1), "ppt/slides/slide1.xml", state);
    EXPECT_EQ(colors.scheme.at("dk1"), "000000") << "sysClr lastClr";
    EXPECT_EQ(colors.clr_map.at("accent1"), "accent2");
    EXPECT_EQ(resolve_scheme_color(colors, "accent1"), "ED7D31") << "the colour map swaps the two accents";
}

TEST(TemplateInheritance, MasterFirstThenLayout) {
    const auto archive = package_of(deck(1, 1, first_layout));
    PackageReadState state;
    const auto rels = slide_rels(archive, 1);
    const ThemeColors colors = read_master_theme(archive, rels, "ppt/slides/slide1.xml", state);
    const InheritedShapes shown = resolve_slide_inheritance(archive, rels, "ppt/slides/slide1.xml", colors, state, true);
    EXPECT_EQ(source_ids(shown.shapes), (std::vector<std::uint32_t>{50, 101})) << "placeholder texts left out";
    EXPECT_EQ(shown.master_shape_count, 1u);
    EXPECT_EQ(shown.master_path, "ppt/slideMasters/slideMaster1.xml");
    const auto& deco = std::get<Shape::CustomGeometry>(shown.shapes[0].value);
    EXPECT_EQ(deco.fill, (Fill{Fill::Solid{"ED7D31"}})) << "scheme colours of the master resolve through its colour map";
    EXPECT_EQ(source_ids(state.masters.at("ppt/slideMasters/slideMaster1.xml")), (std::vector<std::uint32_t>{50, 2}))
        << "the cache keeps the placeholders";

    const InheritedShapes hidden = resolve_slide_inheritance(archive, rels, "ppt/slides/slide1.xml", colors, state, false);
    EXPECT_EQ(source_ids(hidden.shapes), (std::vector<std::uint32_t>{101}));
    EXPECT_EQ(hidden.master_shape_count, 0u);
}

TEST(TemplateInheritance, PlaceholdersAndBrokenLinksNarrowTheResult) {
    struct Case {
        std::string name;
        std::function<void(PackageEntries&)> change;
        std::vector<std::uint32_t> ids;
        std::size_t master_count;
        std::optional<std::string> master_path;
    };
    const std::string master = "ppt/slideMasters/slideMaster1.xml";
    const Case cases[] = {
        {"layout missing", [](PackageEntries& e) { replace_entry(e, "ppt/slideLayouts/slideLayout1.xml", std::nullopt); },
         {}, 0, std::nullopt},
        {"layout relationships malformed",
         [](PackageEntries& e) { replace_entry(e, "ppt/slideLayouts/_rels/slideLayout1.xml.rels", "<Relationships><x"); },
         {101}, 0, std::nullopt},
        {"layout without master relationship",
         [](PackageEntries& e) { replace_entry(e, "ppt/slideLayouts/_rels/slideLayout1.xml.rels", rels_of({})); },
         {101}, 0, std::nullopt},
        {"master missing", [&](PackageEntries& e) { replace_entry(e, master, std::nullopt); }, {101}, 0, master},
        {"master malformed", [&](PackageEntries& e) { replace_entry(e, master, "<p:sldMaster><p:cSld>"); }, {101}, 0, master},
        {"master of placeholders only",
         [&](PackageEntries& e) { replace_entry(e, master, part_with_tree("sldMaster", title_ph(2) + title_ph(3))); },
         {101}, 0, master},
        {"layout target with backslashes",
         [](PackageEntries& e) {
             replace_entry(e, "ppt/slides/_rels/slide1.xml.rels", rels_of({{"rId1", R"(slideLayout|..\slideLayouts\slideLayout1.xml)"}}));
         },
         {50, 101}, 1, master},
        {"empty filled layout placeholder is no decoration",
         [](PackageEntries& e) {
             const std::string empty_placeholder =
                 R"(<p:sp><p:nvSpPr><p:cNvPr id="9" name="B"/><p:cNvSpPr/><p:nvPr><p:ph type="body" idx="1"/></p:nvPr></p:nvSpPr>)"
                 R"(<p:spPr><a:noFill/></p:spPr><p:txBody><a:bodyPr/><a:p/></p:txBody></p:sp>)";
             replace_entry(e, "ppt/slideLayouts/slideLayout1.xml", part_with_tree("sldLayout", deco_sp(101) + empty_placeholder));
         },
         {50, 101}, 1, "ppt/slideMasters/slideMaster1.xml"},
        {"slide without layout",
         [](PackageEntries& e) { replace_entry(e, "ppt/slides/_rels/slide1.xml.rels", rels_of({})); }, {}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        PackageEntries entries = deck(1, 1, first_layout);
        c.change(entries);
        const auto archive = package_of(entries);
        PackageReadState state;
        const auto rels = slide_rels(archive, 1);
        const InheritedShapes got = resolve_slide_inheritance(archive, rels, "ppt/slides/slide1.xml", {}, state, true);
        EXPECT_EQ(source_ids(got.shapes), c.ids) << c.name;
        EXPECT_EQ(got.master_shape_count, c.master_count) << c.name;
        EXPECT_EQ(got.master_path, c.master_path) << c.name;
    }
}

// Parts that say they inflate past the ceiling (a likely decompression bomb) are refused unread;
// the read goes on without them.
TEST(TemplateInheritance, PartsPastTheCeilingAreLeftOut) {
    std::vector<zip::testing::ForgeEntry> forged;
    for (const auto& [name, bytes] : deck(1, 1, first_layout)) {
        auto entry = zip::testing::stored(name, bytes);
        if (name == "ppt/slideLayouts/slideLayout1.xml" || name == "ppt/theme/theme1.xml") entry.usize = 2ull << 30;
        forged.push_back(std::move(entry));
    }
    auto opened = zip::open_package(std::make_shared<const std::string>(zip::testing::forge(forged)));
    ASSERT_TRUE(opened.has_value());
    const zip::Archive& archive = *opened;

    const auto refused = read_package_entry(archive, "ppt/theme/theme1.xml");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(),
              "entry \"ppt/theme/theme1.xml\" excede o teto de descompressão (1073741824 bytes) — possível ZIP bomb");
    EXPECT_EQ(read_package_entry_opt(archive, "ppt/theme/theme1.xml"), std::nullopt);

    PackageReadState state;
    const auto rels = slide_rels(archive, 1);
    const ThemeColors colors = read_master_theme(archive, rels, "ppt/slides/slide1.xml", state);
    EXPECT_TRUE(colors.scheme.empty());
    EXPECT_EQ(colors.clr_map.size(), 12u) << "the master's colour map still counts";
    const InheritedShapes got = resolve_slide_inheritance(archive, rels, "ppt/slides/slide1.xml", colors, state, true);
    EXPECT_EQ(source_ids(got.shapes), (std::vector<std::uint32_t>{50})) << "the master's share survives the layout";
    EXPECT_FALSE(state.layouts.contains("ppt/slideLayouts/slideLayout1.xml")) << "a failed read is not cached";
}

TEST(TemplateInheritance, EachPartParsedOncePerRead) {
    const auto archive = package_of(deck(500, 3, three_layouts));
    PackageReadState state;
    for (int i = 1; i <= 500; ++i) {
        const std::string part = "ppt/slides/slide" + std::to_string(i) + ".xml";
        const auto rels = slide_rels(archive, i);
        const ThemeColors colors = read_master_theme(archive, rels, part, state);
        const InheritedShapes got = resolve_slide_inheritance(archive, rels, part, colors, state, true);
        ASSERT_EQ(source_ids(got.shapes), (std::vector<std::uint32_t>{50, static_cast<std::uint32_t>(100 + three_layouts(i))}))
            << part;
        if (i == 3) {
            EXPECT_EQ(state.parses, (PartParseCounts{.themes = 1, .colour_maps = 1, .templates = 4}))
                << "three layouts and their master, each once";
        }
    }
    EXPECT_EQ(state.parses, (PartParseCounts{.themes = 1, .colour_maps = 1, .templates = 4}))
        << "later slides read only relationship parts";
}

TEST(TemplateInheritance, LayoutIdFromRelationships) {
    struct Case {
        std::string target;
        std::string expected;
    };
    const Case cases[] = {
        {"../slideLayouts/slideLayout2.xml", "slideLayout2"},
        {R"(..\slideLayouts\slideLayout7.xml)", "slideLayout7"},
        {"../slideLayouts/custom", "custom"},
        {"plain.xml", "plain"},
    };
    for (const auto& c : cases) {
        RelationshipMap rels;
        rels.insert("rId1", RelEntry{c.target, "http://x/slideLayout", false});
        EXPECT_EQ(layout_id_from_rels(rels), c.expected) << c.target;
    }
    EXPECT_EQ(layout_id_from_rels(RelationshipMap{}), "");
}


std::shared_ptr<const std::string> package_bytes(const PackageEntries& entries) {
    zip::Writer writer(time::system_clock());
    for (const auto& [name, bytes] : entries) EXPECT_TRUE(writer.add(name, bytes).has_value()) << name;
    auto bytes = writer.finish();
    EXPECT_TRUE(bytes.has_value());
    return std::make_shared<const std::string>(bytes ? std::move(*bytes) : std::string());
}

TEST(LayoutInheritance, EveryLayoutOnceWithTheMastersShareFirst) {
    PackageEntries entries = deck(4, 3, [](int i) { return i <= 2 ? 2 : 1; });
    // A layout no slide uses, and one whose name does not fit slideLayoutN.xml.
    entries.emplace_back("ppt/slideLayouts/slideLayout9.xml", part_with_tree("sldLayout", deco_sp(109)));
    entries.emplace_back("ppt/slideLayouts/titleOnly.xml", part_with_tree("sldLayout", deco_sp(110)));
    const auto got = read_layout_inheritance(package_bytes(entries));
    ASSERT_TRUE(got.has_value()) << got.error().message();
    std::vector<std::string> keys;
    for (const auto& [key, lists] : *got) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"slideLayout1", "slideLayout2", "slideLayout3", "slideLayout9"}));
    EXPECT_EQ(source_ids(got->at("slideLayout2").first), (std::vector<std::uint32_t>{50, 102}));
    EXPECT_EQ(source_ids(got->at("slideLayout2").second), (std::vector<std::uint32_t>{102}));
    EXPECT_EQ(source_ids(got->at("slideLayout3").first), (std::vector<std::uint32_t>{50, 103})) << "reached by no slide";
    EXPECT_EQ(source_ids(got->at("slideLayout9").first), (std::vector<std::uint32_t>{109})) << "no master relationship";

    PackageEntries no_slides;
    for (const auto& entry : deck(1, 2, first_layout)) {
        if (!entry.first.starts_with("ppt/slides/")) no_slides.push_back(entry);
    }
    const auto layouts_only = read_layout_inheritance(package_bytes(no_slides));
    ASSERT_TRUE(layouts_only.has_value());
    EXPECT_EQ(layouts_only->size(), 2u);

    const auto broken = read_layout_inheritance(std::make_shared<const std::string>("not a zip"));
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().kind, zip::PackageReadError::Kind::Zip);
}

}  // namespace
}  // namespace ondrel::slides

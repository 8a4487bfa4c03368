// Layout checks, the placeholders a new slide takes from its layout, the decoration copies at the
// head of a slide, a template opened as a new presentation, and a template swapped in on save.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "core/tests/temp_dir.hpp"
#include "core/time/clock.hpp"
#include "slides/api/save_core.hpp"
#include "slides/api/template_layouts.hpp"
#include "slides/reader/package_reader.hpp"
#include "slides/tests/writer/deck_builder.hpp"
#include "slides/xml_preservation/package_edit.hpp"

namespace ondrel::slides::api {
namespace {

Shape layout_placeholder(PlaceholderType type, std::uint32_t idx, Position at) {
    Shape::Text text;
    text.position = at;
    text.paragraphs.push_back(test::paragraph("Clique para editar"));
    text.placeholder = Placeholder{std::move(type), idx};
    text.source_id = 4;
    return Shape{text};
}

std::string file_bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

Shape decoration_chart(std::string path) {
    Shape shape = test::chart("<c:chartSpace/>", test::box(0, 0));
    std::get<Shape::Chart>(shape.value).chart_xml_path = std::move(path);
    return shape;
}

TEST(TemplateLayouts, ChangeSlideLayoutChecksIndexFirstThenExactId) {
    Presentation deck;
    deck.slides.resize(2);
    deck.available_layouts = {AvailableLayout{"slideLayout1", "Título", "", std::nullopt},
                              AvailableLayout{"slideLayout2", "Conteúdo", "", std::nullopt}};
    const Presentation before = deck;
    EXPECT_TRUE(change_slide_layout(deck, 1, "slideLayout2").has_value());
    EXPECT_EQ(deck, before);
    struct Case {
        std::size_t slide;
        std::string_view layout;
        std::string_view message;
    };
    const Case cases[] = {
        {2, "slideLayout2", "slide_idx 2 fora dos limites (total=2)"},
        {2, "nenhum", "slide_idx 2 fora dos limites (total=2)"},
        {0, "SlideLayout2", R"(layout_id "SlideLayout2" não encontrado em available_layouts)"},
    };
    for (const Case& c : cases) {
        auto changed = change_slide_layout(deck, c.slide, c.layout);
        ASSERT_FALSE(changed.has_value());
        EXPECT_EQ(changed.error().message(), c.message);
    }
}

TEST(TemplateLayouts, NewSlidePlaceholdersSkipHeaderFooterAndNonText) {
    const Position title_at = test::box(100, 200, 3000, 400);
    std::vector<Shape> layout = {
        layout_placeholder(PlaceholderType{PlaceholderType::Title{}}, 0, title_at),
        layout_placeholder(PlaceholderType{PlaceholderType::Body{}}, 1, test::box(100, 800)),
        layout_placeholder(PlaceholderType{PlaceholderType::Date{}}, 10, test::box(0, 0)),
        layout_placeholder(PlaceholderType{PlaceholderType::Footer{}}, 11, test::box(0, 0)),
        layout_placeholder(PlaceholderType{PlaceholderType::SlideNum{}}, 12, test::box(0, 0)),
        test::text_box({"decoração"}, test::box(0, 0)),
        test::picture("logo", test::box(0, 0)),
    };
    const std::vector<Shape> shapes = layout_placeholder_shapes(layout);
    ASSERT_EQ(shapes.size(), 2U);
    const auto& title = std::get<Shape::Text>(shapes[0].value);
    EXPECT_EQ(title.placeholder, (Placeholder{PlaceholderType{PlaceholderType::Title{}}, 0}));
    EXPECT_EQ(title.paragraphs, std::vector<Paragraph>(1));
    EXPECT_EQ(title.position.inherited_box, (InheritedBox{100, 200, 3000, 400}));
    EXPECT_FALSE(title.source_id.has_value());
    EXPECT_TRUE(std::holds_alternative<PlaceholderType::Body>(
        std::get<Shape::Text>(shapes[1].value).placeholder->ph_type.value));
    EXPECT_TRUE(layout_placeholder_shapes({test::picture("x", test::box(0, 0))}).empty());
}

TEST(TemplateLayouts, InheritedPrefixAndRemovableDecorations) {
    const Shape bar = test::text_box({"barra"}, test::box(0, 6000000));
    const Shape logo = test::picture("logo", test::box(9000000, 0));
    const Shape note = test::text_box({"rodapé"}, test::box(0, 0));
    const Shape own = test::text_box({"meu texto"}, test::box(500, 500));
    Shape edited_logo = logo;
    std::get<Shape::Image>(edited_logo.value).position.x_emu = 1;
    Shape from_other_part = bar;
    std::get<Shape::Text>(from_other_part.value).source_id = 77;  // ids do not matter

    const DecorationSource source{{bar, logo}, {logo}};
    struct Case {
        const char* name;
        std::vector<Shape> slide;
        std::vector<DecorationSource> sources;
        std::size_t count;
    };
    const std::vector<Case> cases = {
        {"complete then tail then own", {bar, logo, logo, own}, {source}, 3},
        {"source ids ignored", {from_other_part, logo, own}, {source}, 2},
        {"second shape edited", {bar, edited_logo, own}, {source}, 1},
        {"no sources", {bar, logo}, {}, 0},
        {"only empty lists", {bar, logo}, {DecorationSource{}}, 0},
        {"own shapes only", {own, bar}, {source}, 0},
        {"second source", {note, own}, {source, DecorationSource{{note}, {}}}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(count_inherited_prefix(c.slide, c.sources), c.count) << c.name;

    // Three leading copies, the middle one a chart outside the template set.
    const DecorationSource with_chart{{bar, decoration_chart("ppt/charts/chart1.xml"), note}, {}};
    const std::vector<Shape> slide = {bar, decoration_chart("ppt/charts/chart1.xml"), note, own};
    EXPECT_EQ(template_decoration_indices({}, slide, {with_chart}), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(template_decoration_indices({"ppt/charts/chart1.xml"}, slide, {with_chart}),
              (std::vector<std::size_t>{0, 1, 2}));

    Shape::Group boxes;
    boxes.children = {bar, note};
    Shape::Group holding_chart;
    holding_chart.children = {bar, decoration_chart("ppt/charts/chart1.xml")};
    struct Kind {
        const char* name;
        Shape shape;
        std::set<std::string> charts;
        bool removable;
    };
    const std::vector<Kind> kinds = {
        {"group of text boxes", Shape{boxes}, {}, true},
        {"group holding a chart outside the set", Shape{holding_chart}, {}, false},
        {"group holding a template chart", Shape{holding_chart}, {"ppt/charts/chart1.xml"}, true},
        {"empty group", Shape{Shape::Group{}}, {}, true},
        {"chart with empty set", decoration_chart("ppt/charts/chart1.xml"), {}, false},
        {"picture", logo, {}, true},
    };
    for (const Kind& k : kinds) EXPECT_EQ(is_template_decoration(k.shape, k.charts), k.removable) << k.name;
}

TEST(TemplateLayouts, TemplateOpensAsANewPresentationAndRefusesOtherFiles) {
    const testing::TempDir dir;
    Presentation deck;
    deck.slides.resize(2);
    deck.slides[0].shapes.push_back(test::picture("foto", test::box(0, 0)));
    const auto path = dir.path() / "modelo.potx";
    std::ofstream(path, std::ios::binary) << test::write_deck(deck, {{"foto", test::kDeckPng}});

    auto opened = open_pptx_template(path);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->slides.size(), 2U);
    const std::string id = std::get<Shape::Image>(opened->slides[0].shapes[0].value).image_id;
    EXPECT_EQ(get_cached_pptx_image(path, id), test::kDeckPng);

    struct Case {
        const char* file;
        std::string_view message;
    };
    const Case refused[] = {
        {"texto.docx", R"(extensão de arquivo não suportada (esperado .pptx): "docx")"},
        {"planilha.xltx", R"(extensão de arquivo não suportada (esperado .pptx): "xlsx")"},
        {"desenho.ODP", R"(extensão de arquivo não suportada (esperado .pptx): "ODP")"},
    };
    for (const Case& c : refused) {
        auto result = open_pptx_template(dir.path() / c.file);
        ASSERT_FALSE(result.has_value()) << c.file;
        EXPECT_EQ(result.error().message(), c.message);
    }
}

TEST(TemplateLayouts, TemplateAppliedToADeckWithoutFileIsCarriedIntoTheSave) {
    // A template whose master names a marker and whose layout carries a media entry.
    Presentation source_deck;
    source_deck.slides.resize(1);
    const auto template_parts = test::unpack(test::write_deck(source_deck, {}));
    TemplatePackage applied;
    for (const auto& [name, bytes] : template_parts.parts) {
        if (name.starts_with("ppt/slideMasters/") || name.starts_with("ppt/slideLayouts/") ||
            name.starts_with("ppt/theme/")) {
            applied.parts[name] = bytes;
        }
    }
    applied.parts["ppt/theme/theme1.xml"].insert(applied.parts["ppt/theme/theme1.xml"].find("<a:themeElements"),
                                                 "<!--tema do modelo-->");
    applied.media["ppt/media/ondrel_tpl_fundo.png"] = "fundo";
    applied.media["ppt/media/ondrel_tpl_sumiu.png"] = "sem-bytes";

    const time::ManualClock clock(time::UtcTime{1'760'000'000, 0});
    ImageStores stores(1 << 20);
    stores.populate("", {{"fundo", test::kDeckPng2}});
    Presentation deck;
    deck.slides.resize(1);
    deck.template_package = applied;
    auto saved = build_pptx_bytes(deck, {}, nullptr, stores, clock);
    ASSERT_TRUE(saved.has_value());
    const auto package = test::unpack(*saved);
    EXPECT_NE(package.part("ppt/theme/theme1.xml").find("<!--tema do modelo-->"), std::string::npos);
    EXPECT_EQ(package.part("ppt/media/ondrel_tpl_fundo.png"), test::kDeckPng2);
    EXPECT_EQ(package.parts.count("ppt/media/ondrel_tpl_sumiu.png"), 0U);
    auto reread = read_pptx(std::string_view(*saved));
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->first.slides.size(), 1U);
}

TEST(TemplateLayouts, TemplateAppliedToAnOpenedDeckReplacesItsMasterSet) {
    // The opened deck has two layouts; the template one, with a marked master.
    Presentation opened_deck;
    opened_deck.slides.resize(2);
    opened_deck.slides[0].layout_id = "slideLayout1";
    opened_deck.slides[1].layout_id = "slideLayout2";
    const testing::TempDir dir;
    const auto path = dir.path() / "aberto.pptx";
    std::ofstream(path, std::ios::binary) << test::write_deck(opened_deck, {});

    Presentation template_deck;
    template_deck.slides.resize(1);
    TemplatePackage applied;
    for (const auto& [name, bytes] : test::unpack(test::write_deck(template_deck, {})).parts) {
        if (name.starts_with("ppt/slideMasters/") || name.starts_with("ppt/slideLayouts/") ||
            name.starts_with("ppt/theme/")) {
            applied.parts[name] = bytes;
        }
    }
    std::string& master = applied.parts["ppt/slideMasters/slideMaster1.xml"];
    master.insert(master.find("<p:cSld"), "<!--mestre do modelo-->");

    const time::ManualClock clock(time::UtcTime{1'760'000'000, 0});
    ImageStores stores(1 << 20);
    auto read = read_pptx(std::string_view(file_bytes_of(path)));
    ASSERT_TRUE(read.has_value());
    Presentation deck = read->first;
    deck.template_package = applied;
    auto saved = build_pptx_bytes(deck, {.target = std::nullopt, .source = path.string()}, nullptr, stores, clock);
    ASSERT_TRUE(saved.has_value());
    const auto package = test::unpack(*saved);
    EXPECT_NE(package.part("ppt/slideMasters/slideMaster1.xml").find("<!--mestre do modelo-->"), std::string::npos);
    EXPECT_EQ(package.parts.count("ppt/slideLayouts/slideLayout2.xml"), 0U);
    const std::string& presentation = package.part("ppt/presentation.xml");
    EXPECT_EQ(presentation.find("<p:sldMasterId "), presentation.rfind("<p:sldMasterId "));
    EXPECT_NE(package.part("ppt/slides/_rels/slide2.xml.rels").find("slideLayout1.xml"), std::string::npos);
    auto reread = read_pptx(std::string_view(*saved));
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->first.slides.size(), 2U);
}

}  // namespace
}  // namespace ondrel::slides::api

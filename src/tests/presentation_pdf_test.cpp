// The pieces of the presentation PDF export around the renderer: which families it loads and in
// which styles, what it records when a family is substituted or missing, the faces it adds for
// characters the requested families lack, the pictures it hands the writer, and the merge of the
// writer's and the export's divergence names.
#include <gtest/gtest.h>

#include <fstream>

#include "src/commands/pdf_engine/export_fonts.hpp"
#include "src/commands/pdf_engine/presentation_pdf.hpp"

namespace ondrel::app::pdf_engine {
namespace {

using fonts::FaceStyle;
using fonts::FontDatabase;
using fonts::InstalledFace;

constexpr const char* carlito_regular = "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf";
constexpr const char* carlito_bold = "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf";

InstalledFace installed(const std::string& family, const std::string& file, std::uint16_t weight) {
    InstalledFace f;
    f.families = {family};
    f.full_names = {family + (weight >= 700 ? " Bold" : "")};
    f.postscript_name = family;
    f.file = file;
    f.weight = weight;
    f.style = FaceStyle::Normal;
    return f;
}

struct Entry {
    std::string family;
    bool bold = false;
    bool italic = false;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> entries(const render::FontList& list) {
    std::vector<Entry> out;
    for (const render::FontEntry& e : list.entries) out.push_back({e.family, e.bold, e.italic});
    return out;
}

TEST(PresentationExportFonts, FamiliesLoadInTheStylesTheyHave) {
    const FontDatabase carlito({installed("Carlito", carlito_regular, 400), installed("Carlito", carlito_bold, 700)});
    const FontDatabase empty({});
    struct Case {
        const char* name;
        const FontDatabase& database;
        std::vector<std::string> families;
        std::vector<Entry> loaded;
        std::vector<std::string> divergences;
    };
    const std::vector<Case> cases = {
        {"regular and bold, no synthetic italic", carlito, {"Carlito"}, {{"carlito"}, {"carlito", true}}, {}},
        {"two spellings end as one set of entries", carlito, {"Carlito", "CARLITO"},
         {{"carlito"}, {"carlito", true}}, {}},
        {"a substitute is loaded under the requested name", carlito, {"Calibri"},
         {{"calibri"}, {"calibri", true}}, {"fonte-pedida-substituida-por-outra"}},
        {"nothing installed", empty, {"Carlito", "Calibri"}, {}, {"fonte-nao-resolvida-texto-sem-face"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExportFonts loaded = load_export_fonts(c.families, c.database);
        EXPECT_EQ(entries(loaded.fonts), c.loaded);
        EXPECT_EQ(loaded.divergences, c.divergences);
    }
}

render::ShapeWithText text_shape(std::vector<std::pair<std::string, std::string>> runs, std::string bullet_family = {}) {
    render::ShapeWithText shape;
    render::ParagraphInput paragraph;
    for (auto& [family, text] : runs) {
        render::RunInput run;
        run.font_family = family;
        run.text = text;
        paragraph.runs.push_back(run);
    }
    if (!bullet_family.empty()) {
        paragraph.bullet = render::RunInput{};
        paragraph.bullet->font_family = bullet_family;
        paragraph.bullet->text = "•";
    }
    shape.text = render::TextBody{};
    shape.text->paragraphs.push_back(paragraph);
    return shape;
}

TEST(PresentationExportFonts, RunsAndBulletsNameFamiliesToo) {
    render::SlidesEngineInput input;
    input.fonts = {"Carlito", "Liberation Sans"};
    render::ShapeWithText group;
    group.group = render::GroupBody{};
    group.group->children.push_back(text_shape({{"DejaVu Sans", "a"}}, "OpenSymbol"));
    render::ShapeWithText table;
    table.table = render::TableBody{};
    table.table->rows.push_back({0, {render::TableCell{text_shape({{"Noto Serif", "b"}}).text}}});
    input.slides.push_back({});
    input.slides[0].shapes = {text_shape({{"carlito", "c"}, {"Arial", "d"}}), group, table};
    EXPECT_EQ(slide_font_families(input), (std::vector<std::string>{"Carlito", "Liberation Sans", "Arial", "OpenSymbol",
                                                                    "DejaVu Sans", "Noto Serif"}));
}

std::vector<std::uint8_t> file_of(const char* path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PresentationExportFonts, CharactersNoFaceDrawsGetAnInstalledFace) {
    render::FontList fonts;
    render::register_font(fonts, "Carlito", false, false, file_of(carlito_regular), 0);
    render::SlidesEngineInput input;
    input.slides.push_back({});
    input.slides[0].shapes = {text_shape({{"Carlito", "Olá שלום"}, {"Carlito", "ם مرحبا"}})};
    const std::u32string missing = uncovered_characters(input, fonts);
    EXPECT_EQ(missing, U"שלוםمرحبا");  // each once, spaces and Latin letters drawn by Carlito
    add_coverage_fonts(fonts, missing);
    ASSERT_GE(fonts.entries.size(), 2u);
    EXPECT_EQ(fonts.entries[0].family, "carlito");
    EXPECT_TRUE(uncovered_characters(input, fonts).empty());
    EXPECT_EQ(uncovered_characters(input, fonts, 0), U"");
}

TEST(PresentationExport, PicturesComeFromTheMediaTable) {
    // A 1 x 1 red PNG.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde\0\0\0\x0c"
                                        "IDATx\x9c\x63\xf8\xcf\xc0\0\0\x03\x01\x01\0\xc9\xfe\x92\xef\0\0\0\0IEND\xae\x42\x60\x82",
                                        69);
    const slides::ImageMap media{{"abc", png}, {"broken", "not a picture"}};
    PresentationImages images(media);
    const auto red = images.image("abc", "abc");
    ASSERT_TRUE(std::holds_alternative<render::pdf::image::Rgb>(red));
    EXPECT_EQ(std::get<render::pdf::image::Rgb>(red).samples, std::string("\xff\0\0", 3));
    // Effects recolour the picture under the reference's media name.
    const auto grey = images.image("abc|fx:[{\"kind\":\"grayscale\"}]", "");
    ASSERT_TRUE(std::holds_alternative<render::pdf::image::Rgb>(grey));
    EXPECT_EQ(std::get<render::pdf::image::Rgb>(grey).samples, std::string("\x4c\x4c\x4c", 3));
    for (const std::string name : {"missing", "broken", "abc|fx:[{\"kind\":\"grayscl\"}]", "missing|fx:[]",
                                   "broken|fx:[]"}) {
        EXPECT_TRUE(std::holds_alternative<render::pdf::image::Unsupported>(images.image(name, name))) << name;
    }
}

TEST(PresentationExport, SlidesRenderedSideBySideWriteTheSameFile) {
    auto fonts = std::make_shared<render::FontList>();
    render::register_font(*fonts, "Carlito", false, false, file_of(carlito_regular), 0);
    std::vector<render::SlideLayoutInput> slides(9);
    for (std::size_t i = 0; i < slides.size(); ++i) {
        slides[i].slide_w_emu = 9144000;
        slides[i].slide_h_emu = 6858000;
        slides[i].dpi = 96;
        render::ShapeWithText shape = text_shape({{"Carlito", "Slide " + std::to_string(i) + " com texto próprio"}});
        shape.base.xfrm = {914400, 914400, 4572000, 914400 * (1 + static_cast<std::int64_t>(i % 3))};
        slides[i].shapes.push_back(shape);
    }
    const auto written = [&](unsigned workers) {
        return render::pdf::write_pdf_file(render_slide_lists(slides, fonts, workers), {}, nullptr).pdf;
    };
    const std::string one = written(1);
    EXPECT_EQ(written(4), one);
    EXPECT_EQ(written(16), one);  // more threads than slides
    EXPECT_NE(one.find("/Count 9"), std::string::npos);
    EXPECT_TRUE(render_slide_lists({}, fonts, 4).empty());
}

TEST(PresentationExport, MergedDivergencesKeepTheFirstAppearance) {
    EXPECT_EQ(merge_divergences({"a", "b", "a"}, {"c", "b", "d"}), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(merge_divergences({}, {}).empty());
}

}  // namespace
}  // namespace ondrel::app::pdf_engine

// A presentation built from nothing: the built-in theme's title slide, slides added on three
// layouts, a PNG and a JPEG file, an SVG with its PNG fallback, an MP4 video, a WAV sound and ink,
// saved and judged by programs that share no code with the writer: the package lint,
// LibreOffice's PDF (its pictures by pdfimages, its text by pdftotext), and the package read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "core/tests/temp_dir.hpp"
#include "core/time/clock.hpp"
#include "slides/api/insertion.hpp"
#include "slides/api/save_presentation.hpp"
#include "slides/reader/package_reader.hpp"
#include "slides/reader/relationships.hpp"
#include "slides/tests/interop/office_fixture.hpp"
#include "slides/tests/media_test_files.hpp"
#include "slides/tests/writer/deck_builder.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::slides {
namespace {

const time::ManualClock new_deck_clock(time::UtcTime{1'766'000'000, 0});

void set_title(Slide& slide, const std::string& text) {
    ASSERT_FALSE(slide.shapes.empty());
    auto& title = std::get<Shape::Text>(slide.shapes[0].value);
    ASSERT_FALSE(title.paragraphs.empty());
    Run run;
    run.text = text;
    title.paragraphs[0].runs = {run};
}

// Lines of `pdfimages -list` after its two header lines.
std::vector<std::string> pdf_image_rows(const std::filesystem::path& pdf) {
    const auto listed = test::run("pdfimages -list " + pdf.string());
    EXPECT_EQ(listed.status, 0) << listed.output;
    std::vector<std::string> rows;
    std::istringstream lines(listed.output);
    std::string line;
    for (int skipped = 0; std::getline(lines, line);) {
        if (skipped < 2) {
            ++skipped;
            continue;
        }
        if (!line.empty()) rows.push_back(line);
    }
    return rows;
}

TEST(NewPresentationInterop, BuiltDeckWithPicturesMediaAndInkOpensInLibreOffice) {
    const testing::TempDir dir;
    ImageStores stores(std::uint64_t{1} << 26);
    Presentation deck = api::new_presentation(stores, new_deck_clock);
    ASSERT_EQ(deck.available_layouts.size(), 11u) << "the built-in theme, not the fallback";
    set_title(deck.slides[0], "Apresentação Ondrel");
    const std::pair<std::string, std::string> added[] = {
        {"slideLayout2", "Título e conteúdo"}, {"slideLayout4", "Duas colunas"}, {"slideLayout6", "Só o título"}};
    for (const auto& [layout, title] : added) {
        auto index = api::add_pptx_slide(deck, layout);
        ASSERT_TRUE(index.has_value());
        set_title(deck.slides[*index], title);
    }

    // The pictures, each as its own kind of file.
    const std::string png = test::png_of_size(64, 32);
    test::write_text(dir / "quadro.png", png);
    const auto made_jpeg = test::run("/usr/bin/python3 -c \"from PIL import Image; Image.new('RGB', (40, 30), (200, 30, 30)).save('" +
                                     (dir / "foto.jpg").string() + "', 'JPEG')\"");
    ASSERT_EQ(made_jpeg.status, 0) << made_jpeg.output;
    const std::string jpeg = test::file_bytes(dir / "foto.jpg");
    auto png_picture = api::insert_pptx_image(deck, "", 1, dir / "quadro.png", 700000, 1700000, stores);
    ASSERT_TRUE(png_picture.has_value()) << png_picture.error().message();
    auto jpeg_picture = api::insert_pptx_image(deck, "", 2, dir / "foto.jpg", 700000, 1700000, stores);
    ASSERT_TRUE(jpeg_picture.has_value()) << jpeg_picture.error().message();
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="30"><rect width="60" height="30" fill="#2060C0"/></svg>)";
    const std::string fallback = test::png_of_size(60, 30);
    auto svg_picture = api::insert_pptx_svg_image_bytes(deck, "", 2, fallback, svg, 6000000, 1700000, stores);
    ASSERT_TRUE(svg_picture.has_value()) << svg_picture.error().message();

    // The media, with their posters.
    const std::string mp4 = test::mp4_file("isom", {test::tkhd_box(0, 640, 360)});
    auto video = api::insert_media_bytes(deck, "", 3, mp4, MediaKind::Video, 700000, 1700000, {}, stores);
    ASSERT_TRUE(video.has_value()) << video.error().message();
    test::write_text(dir / "som.wav", test::wav_file());
    auto sound = api::insert_media_file(deck, "", 3, dir / "som.wav", MediaKind::Audio, 6000000, 1700000, stores);
    ASSERT_TRUE(sound.has_value()) << sound.error().message();

    auto ink = api::build_ink_annotation("", {{{1000000, 5000000}, {3000000, 5600000}, {5000000, 5200000}}}, "#C00000", 25400,
                                         100, std::nullopt, stores);
    ASSERT_TRUE(ink.has_value() && ink->has_value());
    deck.slides[1].ink.push_back(**ink);

    const auto target = dir / "nova.pptx";
    auto db = storage::testing::migrated_database();
    const FontSource no_fonts = [](std::string_view, bool, bool) -> std::optional<std::string> { return std::nullopt; };
    auto saved = api::save_pptx(target, std::nullopt, deck, db, std::nullopt, stores, no_fonts, new_deck_clock);
    ASSERT_TRUE(saved.has_value()) << saved.error().message();

    const auto linted = test::run("/usr/bin/python3 " ONDREL_SOURCE_DIR "/slides/tests/pptx_lint.py " + target.string());
    EXPECT_EQ(linted.status, 0) << linted.output;
    EXPECT_EQ(linted.output, "");

    // Read back: the same pictures, media and posters under the same ids.
    const std::string package = test::file_bytes(target);
    auto read = read_pptx(std::string_view(package));
    ASSERT_TRUE(read.has_value()) << read.error().message();
    const auto& [model, images] = *read;
    ASSERT_EQ(model.slides.size(), 4u);
    EXPECT_EQ(model.slides[0].layout_id, "slideLayout1");
    EXPECT_EQ(model.slides[3].layout_id, "slideLayout6");
    for (const std::string& bytes : {png, jpeg, fallback}) {
        const auto found = images.find(short_sha256_hex(bytes));
        ASSERT_NE(found, images.end());
        EXPECT_EQ(found->second, bytes);
    }
    for (const std::string& id : {video->image_id, sound->image_id, *svg_picture->svg_image_id}) {
        EXPECT_TRUE(images.contains(id)) << id;
    }
    const auto picture_of = [&](std::size_t slide, std::string_view id) {
        return std::ranges::count_if(model.slides[slide].shapes, [&](const Shape& shape) {
            const auto* picture = std::get_if<Shape::Image>(&shape.value);
            return picture && picture->image_id == id;
        });
    };
    EXPECT_EQ(picture_of(1, png_picture->image_id), 1);
    EXPECT_EQ(picture_of(2, jpeg_picture->image_id), 1);
    EXPECT_EQ(picture_of(3, video->image_id), 1);
    // The reader takes neither media bytes nor ink back yet; the package holds them.
    const test::UnpackedPackage parts = test::unpack(package);
    EXPECT_EQ(parts.part("ppt/media/" + video->media_filename), mp4);
    EXPECT_EQ(parts.part("ppt/media/" + sound->media_filename), test::wav_file());
    EXPECT_EQ(parts.part("ppt/ink/ink1.xml"), stores.get_pinned("", (*ink)->ink_part_id));
    EXPECT_NE(parts.part("ppt/slides/slide2.xml").find(R"(<p14:cNvPr id="100" name="Ink 100"/>)"), std::string::npos);
    EXPECT_NE(parts.part("ppt/slides/_rels/slide2.xml.rels").find(R"(Target="../ink/ink1.xml")"), std::string::npos);

    const auto pdf = test::soffice_convert(dir.path(), "nova.pptx", "pdf");
    ASSERT_EQ(pdf.status, 0) << pdf.output;
    const auto pdf_path = dir / "out" / "nova.pdf";
    const std::string text = test::run("pdftotext " + pdf_path.string() + " -").output;
    for (const std::string title : {"Apresentação Ondrel", "Título e conteúdo", "Duas colunas", "Só o título"}) {
        EXPECT_NE(text.find(title), std::string::npos) << title << " in " << text;
    }
    const auto pages = test::run("pdfinfo " + pdf_path.string()).output;
    EXPECT_TRUE(std::regex_search(pages, std::regex("Pages:\\s+4\\n"))) << pages;
    // The PNG, the JPEG, the SVG drawing and the two posters: one image each at least (soft masks
    // of transparent pictures are listed as rows of their own).
    const std::vector<std::string> rows = pdf_image_rows(pdf_path);
    const auto sized = [&rows](int width, int height) {
        const std::regex row("^\\s*\\d+\\s+\\d+\\s+\\w+\\s+" + std::to_string(width) + "\\s+" + std::to_string(height) + "\\s");
        return std::ranges::count_if(rows, [&row](const std::string& line) { return std::regex_search(line, row); });
    };
    EXPECT_GE(sized(64, 32), 1) << "the PNG";
    EXPECT_GE(sized(40, 30), 1) << "the JPEG";
    EXPECT_GE(sized(160, 90), 1) << "the video poster";
    EXPECT_GE(sized(128, 128), 1) << "the audio poster";
    EXPECT_GE(rows.size(), 5u);
}

}  // namespace
}  // namespace ondrel::slides

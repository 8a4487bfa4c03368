// PDF files written by the render engine's writer, read by independent programs: qpdf checks the
// file structure, MuPDF draws every page, poppler extracts the text (which must come back from the
// embedded font subsets in reading order) and lists fonts and images.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/tests/interop/zip_tools.hpp"
#include "render/pdf_export/pdf_file_writer.hpp"
#include "render/tests/test_fonts.hpp"
#include "render/textlayout/run_shaping.hpp"

namespace ondrel::render::pdf {
namespace {

namespace fs = std::filesystem;

fs::path temp_dir() {
    const fs::path dir = fs::temp_directory_path() / ("ondrel-pdf-interop-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// Shapes lines of text with the text core and lays them out as glyph runs of one display list.
class TextPage {
public:
    explicit TextPage(double width = 800, double height = 600) { list_.layers.push_back({{}, width, height}); }

    std::uint32_t face(const std::vector<std::uint8_t>& bytes) {
        list_.faces.push_back({std::make_shared<const std::vector<std::uint8_t>>(bytes), 0});
        return static_cast<std::uint32_t>(list_.faces.size() - 1);
    }

    // Pieces in logical order with their directions; placed left to right, as a line with a
    // left-to-right paragraph level shows them.
    void line(std::uint32_t face, const std::vector<std::pair<std::string, Direction>>& pieces, double x, double y,
              double size = 24, Rgba colour = opaque_black) {
        const Font font{list_.faces[face].bytes, 0};
        const std::uint32_t colour_key = static_cast<std::uint32_t>(list_.glyph_colours.size());
        list_.glyph_colours.emplace_back(colour_key, colour);
        item::GlyphRun run;
        double pen = 0;
        for (const auto& [text, direction] : pieces) {
            RunInput input;
            input.text = text;
            input.size_px = size;
            Utf16Cursor cursor{.text = text};
            std::vector<PositionedGlyph> placed;
            std::vector<ShapedGlyph> shaped;
            shape_run_piece(faces_, glyphs_, font, face, colour_key, input, text, direction, 0, cursor, 0, pen,
                            placed, shaped);
            for (const PositionedGlyph& g : placed) run.placements.push_back({x + g.x, y + g.y, g.glyph_index, colour_key, 0});
        }
        list_.layers[0].items.push_back(std::move(run));
    }

    void add(DisplayItem item) { list_.layers[0].items.push_back(std::move(item)); }

    DisplayList list() const {
        DisplayList out = list_;
        for (const GlyphEntry& e : glyphs_.entries()) {
            out.glyphs.emplace_back(e.index, GlyphOutline{e.outline.value_or(""), e.text, e.size_px, e.font_index, e.glyph_id});
        }
        return out;
    }

private:
    DisplayList list_;
    FaceCache faces_;
    GlyphTable glyphs_;
};

struct Checked {
    fs::path file;
    std::string text;   // pdftotext
    std::string fonts;  // pdffonts
};

// Writes the file and runs the structure and drawing checks every PDF must pass.
Checked write_and_check(const PdfWriteResult& result, const std::string& name) {
    const fs::path file = temp_dir() / name;
    testing::spill(file, result.pdf);
    const auto qpdf = testing::run("qpdf --check " + testing::sh(file));
    EXPECT_EQ(qpdf.status, 0) << qpdf.output;
    EXPECT_EQ(qpdf.output.find("WARNING"), std::string::npos) << qpdf.output;
    const auto draw = testing::run("mutool draw -q -N -o /dev/null " + testing::sh(file));
    EXPECT_EQ(draw.status, 0) << draw.output;
    EXPECT_EQ(draw.output, "") << "mutool: " << draw.output;
    const auto text = testing::run("pdftotext -q " + testing::sh(file) + " -");
    EXPECT_EQ(text.status, 0) << text.output;
    const auto fonts = testing::run("pdffonts " + testing::sh(file));
    EXPECT_EQ(fonts.status, 0) << fonts.output;
    return {file, text.output, fonts.output};
}

// A page of every script the layout shapes: ligatures, decomposed accents, Hebrew, Arabic and a
// mixed line, with shapes, a gradient, translucency and clips around them.
DisplayList sample_page() {
    TextPage page;
    const auto carlito = page.face(test::font_bytes(test::carlito));
    const auto dejavu = page.face(test::font_bytes(test::dejavu_sans));
    page.add(item::Rect{.fill = paint::Gradient{.stops = {{0, {200, 220, 255, 255}}, {1, {255, 255, 255, 255}}}, .angle_deg = 90},
                        .x = 0, .y = 0, .w = 800, .h = 600});
    page.add(item::PushClipPath{"M20 20 L780 20 L780 580 L20 580 Z"});
    page.line(carlito, {{"The official office affine", Direction::Ltr}}, 40, 60);
    page.line(carlito, {{"Cafe\xCC\x81 na\xC3\xAFve", Direction::Ltr}}, 40, 110, 24, {200, 0, 0, 255});
    page.line(dejavu, {{"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D", Direction::Rtl}}, 40, 160);
    page.line(dejavu, {{"\xD9\x84\xD8\xA7 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", Direction::Rtl}}, 40, 210);
    page.line(dejavu, {{"Hello ", Direction::Ltr}, {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", Direction::Rtl}, {" world", Direction::Ltr}},
              40, 260, 24, {0, 0, 0, 128});
    page.add(item::PushTransform{1, 0, 0, 1, 400, 300});
    page.add(item::Path{.data = "M0 0 A 50 50 0 1 1 100 0 Q 50 80 0 0 Z", .fill = Paint{paint::Solid{{0, 128, 0, 160}}},
                        .stroke = Paint{paint::Solid{{0, 0, 0, 255}}}, .stroke_width = 2, .x = 0, .y = -50, .w = 100, .h = 100});
    page.add(item::PopTransform{});
    page.add(item::PopClip{});
    return page.list();
}

TEST(PdfInterop, ShapedTextComesBackFromEmbeddedSubsets) {
    const PdfWriteResult r = write_pdf_file({sample_page()}, {.title = "Amostra"}, nullptr);
    EXPECT_TRUE(r.notes.empty()) << r.notes.size();
    const Checked c = write_and_check(r, "text.pdf");
    for (const char* expected : {"The official office affine", "na\xC3\xAFve", "Hello", "world"}) {
        EXPECT_NE(c.text.find(expected), std::string::npos) << expected << " in:\n" << c.text;
    }
    EXPECT_TRUE(c.text.find("Cafe\xCC\x81") != std::string::npos || c.text.find("Caf\xC3\xA9") != std::string::npos) << c.text;
    // Hebrew and Arabic in logical order, the lam-alef ligature giving back both letters.
    for (const char* expected : {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D",
                                 "\xD9\x84\xD8\xA7", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85"}) {
        EXPECT_NE(c.text.find(expected), std::string::npos) << expected << " in:\n" << c.text;
    }
    // Every font embedded, as a subset, with a Unicode map: the last three columns of pdffonts.
    int rows = 0;
    std::istringstream lines(c.fonts);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("CID TrueType") == std::string::npos && line.find("Type 1") == std::string::npos) continue;
        ++rows;
        EXPECT_NE(line.find("Identity-H"), std::string::npos) << line;
        EXPECT_NE(line.find(" yes yes yes "), std::string::npos) << line;
        EXPECT_EQ(line.find('+'), 6u) << "subset tag: " << line;
    }
    EXPECT_EQ(rows, 2) << c.fonts;
}

TEST(PdfInterop, GlyphStandingForTwoCharactersExtractsEachOccurrenceAsShaped) {
    // Carlito draws the kelvin sign with the glyph of the letter K: the glyph's single Unicode map
    // entry can only give one of them, so the other occurrence must carry its own text.
    TextPage page;
    const auto carlito = page.face(test::font_bytes(test::carlito));
    const char* letter = "Kelvin";
    const char* kelvins = "300 \xE2\x84\xAA";
    page.line(carlito, {{letter, Direction::Ltr}}, 40, 60, 24);
    page.line(carlito, {{kelvins, Direction::Ltr}}, 40, 120, 30);
    const PdfWriteResult r = write_pdf_file({page.list()}, {}, nullptr);
    EXPECT_TRUE(r.notes.empty());
    const Checked c = write_and_check(r, "two-characters.pdf");
    for (const char* expected : {letter, kelvins}) {
        EXPECT_NE(c.text.find(expected), std::string::npos) << expected << " in:\n" << c.text;
    }
}

TEST(PdfInterop, CffFaceIsEmbeddedAsOpenTypeProgram) {
    TextPage page;
    const auto serif = page.face(test::font_bytes("/usr/share/fonts/opentype/freefont/FreeSerif.otf"));
    page.line(serif, {{"Efficient office", Direction::Ltr}}, 40, 60);
    const PdfWriteResult r = write_pdf_file({page.list()}, {}, nullptr);
    EXPECT_TRUE(r.notes.empty());
    const Checked c = write_and_check(r, "cff.pdf");
    EXPECT_NE(c.text.find("Efficient office"), std::string::npos) << c.text;
    EXPECT_NE(c.fonts.find("CID Type 0C (OT)"), std::string::npos) << c.fonts;
    EXPECT_NE(c.fonts.find(" yes yes yes "), std::string::npos) << c.fonts;
}

TEST(PdfInterop, RestrictedLicenceFaceIsDrawnAsOutlines) {
    auto bytes = test::font_bytes(test::carlito);
    const std::size_t os2 = test::table_offset(bytes, "OS/2");
    ASSERT_NE(os2, 0u);
    bytes[os2 + 8] = 0;
    bytes[os2 + 9] = 2;  // fsType: restricted licence
    TextPage page;
    const auto face = page.face(bytes);
    page.line(face, {{"Sigiloso", Direction::Ltr}}, 40, 60);
    const PdfWriteResult r = write_pdf_file({page.list()}, {}, nullptr);
    EXPECT_EQ(r.notes, std::vector{PdfNote::TextAsOutline}) << "the Helvetica layer has the text, but the look is outlines";
    const Checked c = write_and_check(r, "restricted.pdf");
    EXPECT_EQ(c.fonts.find("Carlito"), std::string::npos) << c.fonts;
    EXPECT_NE(c.text.find("Sigiloso"), std::string::npos) << c.text;
}

// Pixel colour of a PPM that mutool drew.
struct Ppm {
    int width = 0, height = 0;
    std::string pixels;
    Rgba at(int x, int y) const {
        const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
        return {static_cast<std::uint8_t>(pixels[i]), static_cast<std::uint8_t>(pixels[i + 1]),
                static_cast<std::uint8_t>(pixels[i + 2]), 255};
    }
};

Ppm read_ppm(const fs::path& file) {
    const std::string data = testing::slurp(file);
    std::istringstream in(data);
    std::string magic;
    int max = 0;
    Ppm ppm;
    in >> magic >> ppm.width >> ppm.height >> max;
    in.get();
    ppm.pixels = data.substr(static_cast<std::size_t>(in.tellg()));
    EXPECT_EQ(magic, "P6");
    return ppm;
}

struct OneLogo final : ImageSource {
    PdfImage image(const std::string&, const std::string&) override {
        // 8 x 8 white pixels, fully transparent except an opaque blue 4 x 4 square in the middle.
        image::Rgb rgb{8, 8, std::string(8 * 8 * 3, '\xFF'), std::string(8 * 8, '\0')};
        for (int y = 2; y < 6; ++y) {
            for (int x = 2; x < 6; ++x) {
                const int i = y * 8 + x;
                rgb.samples[3 * i] = 0;
                rgb.samples[3 * i + 1] = 0;
                rgb.alpha[i] = '\xFF';
            }
        }
        return rgb;
    }
};

TEST(PdfInterop, TransparentPictureKeepsTheBackgroundAroundIt) {
    DisplayList list;
    list.layers.push_back({{item::Rect{.fill = paint::Solid{{255, 0, 0, 255}}, .x = 0, .y = 0, .w = 96, .h = 96},
                            item::Picture{.x = 16, .y = 16, .w = 64, .h = 64, .opacity = 1, .image = 0}},
                           96, 96});
    list.images = {{"logo", "1", 0}};
    OneLogo logo;
    const PdfWriteResult r = write_pdf_file({list}, {}, &logo);
    EXPECT_TRUE(r.notes.empty());
    const Checked c = write_and_check(r, "logo.pdf");
    const fs::path ppm = temp_dir() / "logo.ppm";
    const auto draw = testing::run("mutool draw -q -N -r 96 -o " + testing::sh(ppm) + ' ' + testing::sh(c.file));
    ASSERT_EQ(draw.status, 0) << draw.output;
    const Ppm image = read_ppm(ppm);
    ASSERT_EQ(image.width, 96);
    EXPECT_EQ(image.at(20, 20), (Rgba{255, 0, 0, 255})) << "transparent corner of the logo";
    EXPECT_EQ(image.at(48, 48), (Rgba{0, 0, 255, 255})) << "opaque middle of the logo";
    EXPECT_EQ(image.at(4, 4), (Rgba{255, 0, 0, 255}));
    const auto images = testing::run("pdfimages -list " + testing::sh(c.file));
    EXPECT_NE(images.output.find("smask"), std::string::npos) << images.output;
}

TEST(PdfInterop, SameBytesInTwoProcesses) {
    // The child writes the sample; two children must agree byte for byte.
    if (const char* out = std::getenv("ONDREL_PDF_SAMPLE_OUT")) {
        testing::spill(out, write_pdf_file({sample_page()}, {}, nullptr).pdf);
        return;
    }
    const fs::path self = fs::read_symlink("/proc/self/exe");
    std::string files[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path out = temp_dir() / ("same-" + std::to_string(i) + ".pdf");
        const auto ran = testing::run("ONDREL_PDF_SAMPLE_OUT=" + testing::sh(out) + ' ' + testing::sh(self) +
                                      " --gtest_filter=PdfInterop.SameBytesInTwoProcesses");
        ASSERT_EQ(ran.status, 0) << ran.output;
        files[i] = testing::slurp(out);
    }
    EXPECT_FALSE(files[0].empty());
    EXPECT_EQ(files[0], files[1]);
}

}  // namespace
}  // namespace ondrel::render::pdf

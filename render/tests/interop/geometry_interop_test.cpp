// Preset shapes drawn into PDF through the engine's writer, checked by independent programs: qpdf
// checks the file, MuPDF draws every page, and LibreOffice Impress draws the same presets from a
// PPTX so that the filled areas can be compared pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/tests/interop/zip_tools.hpp"
#include "render/geometry/geometry_items.hpp"
#include "render/pdf_export/pdf_file_writer.hpp"
#include "render/presets/preset_guide_table.hpp"

namespace ondrel::render {
namespace {

namespace fs = std::filesystem;

// Slide 4 x 3 in, shape at (0.5 in, 0.5 in), 3 x 2 in: at 96 dpi a 384 x 288 page, box (48, 48, 288, 192).
constexpr std::int64_t emu_per_px = 9525;
constexpr double page_w = 384, page_h = 288;
constexpr BoxF shape_box{48, 48, 288, 192};

pdf::PdfWriteResult presets_pdf(const std::vector<std::size_t>& presets) {
    std::vector<pdf::DisplayList> lists;
    for (const std::size_t preset : presets) {
        std::vector<DisplayItem> items;
        push_geometry_items(items, {}, preset, 0.25, shape_box, paint::Solid{{0, 0, 0, 255}}, std::nullopt);
        pdf::DisplayList list;
        list.layers.push_back({std::move(items), page_w, page_h});
        lists.push_back(std::move(list));
    }
    return pdf::write_pdf_file(lists, {}, nullptr);
}

TEST(PresetGeometryPdf, AllPresetsPassQpdfAndMupdf) {
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < shape_preset_count; ++i) all.push_back(i);
    const pdf::PdfWriteResult result = presets_pdf(all);
    EXPECT_EQ(result.page_count, shape_preset_count);
    EXPECT_TRUE(result.notes.empty());
    testing::ScratchDir dir;
    const fs::path file = dir / "presets.pdf";
    testing::spill(file, result.pdf);
    const auto qpdf = testing::run("qpdf --check " + testing::sh(file));
    EXPECT_EQ(qpdf.status, 0) << qpdf.output;
    EXPECT_EQ(qpdf.output.find("WARNING"), std::string::npos) << qpdf.output;
    const auto draw = testing::run("mutool draw -q -N -o /dev/null " + testing::sh(file));
    EXPECT_EQ(draw.status, 0) << draw.output;
    EXPECT_EQ(draw.output, "") << draw.output;
}

// The committed table is what the generator makes of the committed transcription.
TEST(PresetGuideTableSource, GeneratedTableIsUpToDate) {
    testing::ScratchDir dir;
    const fs::path source(ONDREL_SOURCE_DIR);
    const auto ran = testing::run("/usr/bin/python3 " + testing::sh(source / "scripts/preset_shapes/generate_preset_table.py") +
                                  " " + testing::sh(dir / "table.cpp"));
    ASSERT_EQ(ran.status, 0) << ran.output;
    EXPECT_TRUE(testing::slurp(dir / "table.cpp") == testing::slurp(source / "render/presets/preset_guide_table.cpp"));
}

// A greyscale page that pdftoppm wrote (binary PGM).
struct Gray {
    int width = 0, height = 0;
    std::string pixels;
};

Gray read_pgm(const fs::path& file) {
    const std::string bytes = testing::slurp(file);
    Gray g;
    std::size_t at = 0;
    auto token = [&]() {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        const std::size_t start = at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        return bytes.substr(start, at - start);
    };
    if (token() != "P5") return g;
    g.width = std::stoi(token());
    g.height = std::stoi(token());
    token();  // maximum value
    g.pixels = bytes.substr(at + 1);
    return g;
}

// Intersection over union of the inked pixels (anything not white) of two pages.
double overlap(const Gray& a, const Gray& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return 0;
    std::size_t both = 0, either = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const bool ia = static_cast<unsigned char>(a.pixels[i]) < 250;
        const bool ib = static_cast<unsigned char>(b.pixels[i]) < 250;
        both += ia && ib;
        either += ia || ib;
    }
    return either == 0 ? 1.0 : static_cast<double>(both) / static_cast<double>(either);
}

std::vector<Gray> rasterise(const fs::path& pdf, const fs::path& dir, const std::string& prefix, std::size_t pages) {
    const auto ran = testing::run("pdftoppm -r 96 -gray " + testing::sh(pdf) + " " + testing::sh(dir / prefix));
    EXPECT_EQ(ran.status, 0) << ran.output;
    std::vector<Gray> out;
    const int digits = pages >= 100 ? 3 : pages >= 10 ? 2 : 1;
    for (std::size_t i = 1; i <= pages; ++i) {
        std::string n = std::to_string(i);
        n.insert(0, static_cast<std::size_t>(digits) - n.size(), '0');
        out.push_back(read_pgm(dir / (prefix + "-" + n + ".pgm")));
    }
    return out;
}

// The standard's names of the table presets where they differ from the request's names.
std::string standard_name(std::size_t preset) {
    static const std::map<std::size_t, std::string> renamed = {{43, "flowChartInputOutput"}, {56, "pentagon"}};
    const auto found = renamed.find(preset);
    return found == renamed.end() ? std::string(shape_preset_names[preset]) : found->second;
}

TEST(PresetGeometryPdf, TablePresetsCoverWhatImpressDraws) {
    std::vector<std::size_t> presets;
    for (std::size_t i = 0; i < shape_preset_count; ++i) {
        if (preset_guides(i)) presets.push_back(i);
    }
    ASSERT_EQ(presets.size(), 36u);
    testing::ScratchDir dir;

    std::string command = "/usr/bin/python3 " + testing::sh(fs::path(ONDREL_SOURCE_DIR) /
                                                          "render/tests/interop/make_preset_pptx.py");
    command += " " + testing::sh(dir / "presets.pptx");
    for (const double v : {page_w, page_h, shape_box.x, shape_box.y, shape_box.w, shape_box.h}) {
        command += " " + std::to_string(static_cast<std::int64_t>(v) * emu_per_px);
    }
    for (const std::size_t p : presets) command += " " + standard_name(p);
    const auto made = testing::run(command);
    ASSERT_EQ(made.status, 0) << made.output;
    const auto converted = testing::run("cd " + testing::sh(dir.path()) +
                                        " && HOME=" + testing::sh(dir.path()) +
                                        " soffice --headless --convert-to pdf presets.pptx");
    ASSERT_EQ(converted.status, 0) << converted.output;
    ASSERT_TRUE(fs::exists(dir / "presets.pdf")) << converted.output;

    testing::spill(dir / "ours.pdf", presets_pdf(presets).pdf);
    const auto theirs = rasterise(dir / "presets.pdf", dir.path(), "theirs", presets.size());
    const auto ours = rasterise(dir / "ours.pdf", dir.path(), "ours", presets.size());
    for (std::size_t i = 0; i < presets.size(); ++i) {
        ASSERT_GT(ours[i].width, 0) << standard_name(presets[i]);
        const double iou = overlap(ours[i], theirs[i]);
        EXPECT_GE(iou, 0.95) << standard_name(presets[i]);
        RecordProperty(standard_name(presets[i]), std::to_string(iou));
    }
}

}  // namespace
}  // namespace ondrel::render

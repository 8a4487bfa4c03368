// A deck exported through `lumaro invoke document_export_pdf` with the slide's animation moment,
// shape effects, 3-D properties and a picture under a "|fx:" reference: the PDF, rasterised by
// poppler, shows the picture recoloured, the shape half faded in and the contour in its colour,
// and the report names the effect it left unpainted.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "src/tests/command_runner.hpp"

namespace ondrel::app::testing {
namespace {
namespace fs = std::filesystem;
using serde::Json;

int run_tool(const std::string& command) { return std::system(command.c_str()); }

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// One pixel of a binary PPM as written by pdftoppm.
std::array<int, 3> ppm_pixel(const std::string& ppm, int x, int y) {
    std::istringstream header(ppm);
    std::string magic;
    int width = 0, height = 0, max = 0;
    header >> magic >> width >> height >> max;
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    const std::size_t at = start + (static_cast<std::size_t>(y) * width + x) * 3;
    if (magic != "P6" || at + 3 > ppm.size()) return {-1, -1, -1};
    return {static_cast<unsigned char>(ppm[at]), static_cast<unsigned char>(ppm[at + 1]),
            static_cast<unsigned char>(ppm[at + 2])};
}

constexpr const char* xfrm_at = R"({"off_x_emu":%X%,"off_y_emu":%Y%,"ext_cx_emu":1440000,"ext_cy_emu":1080000,"rot_60k":0,"flip_h":false,"flip_v":false})";

std::string shape_json(int x_cm, int y_cm, const std::string& extra) {
    std::string xfrm = xfrm_at;
    xfrm.replace(xfrm.find("%X%"), 3, std::to_string(x_cm * 360000));
    xfrm.replace(xfrm.find("%Y%"), 3, std::to_string(y_cm * 360000));
    return R"({"xfrm":)" + xfrm +
           R"(,"style":{"fill":{"kind":"solid","color":{"base":{"base":"srgb","r":255,"g":0,"b":0}}}},"preset":"rect")" +
           extra + "}";
}

TEST(SlideEffectsPdf, AnimationEffectsContourAndRecolouredPicture) {
    AppHome deck;
    const fs::path folder = deck.root() / "deck";
    ASSERT_EQ(run_tool("/usr/bin/python3 " ONDREL_SOURCE_DIR "/src/tests/interop/make_slides_deck.py " +
                       folder.string() + " >/dev/null 2>&1"),
              0);
    auto input = serde::parse_json(read_all(folder / "input.json"));
    ASSERT_TRUE(input.has_value());
    // The fourth slide only: its stretched green picture recoloured to grey, and two red shapes,
    // one faded half in with a shadow, one with a thick blue contour and a top bevel.
    Json slide = (*input)["slides"].items()[3];
    Json shapes = Json::array();
    Json picture = slide["shapes"].items()[0];
    Json* fill = picture.find("style")->find("fill");
    const std::string media = std::string(fill->find("image_id")->as_string());
    fill->set("image_id", Json(media + R"(|fx:[{"kind":"grayscale"}])"));
    shapes.push_back(picture);
    const auto faded = serde::parse_json(shape_json(
        14, 3, R"(,"effects":[{"kind":"outerShadow","blur_emu":0,"dist_emu":38100,"dir_60k":0,"color":{"base":{"base":"srgb","r":0,"g":0,"b":0}}}])"));
    const auto contoured = serde::parse_json(shape_json(
        20, 3,
        R"(,"effects":[],"sp3d_xml":"<a:sp3d contourW=\"152400\"><a:bevelT w=\"1\"/><a:contourClr><a:srgbClr val=\"0000FF\"/></a:contourClr></a:sp3d>")"));
    ASSERT_TRUE(faded && contoured);
    shapes.push_back(*faded);
    shapes.push_back(*contoured);
    slide.set("shapes", shapes);
    slide.set("time_ms", Json(1500.0));
    slide.set("animation", *serde::parse_json(
                               R"([{"shape_index":1,"start_ms":1000,"duration_ms":1000,"easing":"linear","effect":{"effect":"entrance","value":"fade"}}])"));
    Json request = Json::object({{"slides", Json::array({slide})}, {"fonts", (*input)["fonts"]}});

    AppHome home;
    const fs::path out = home.root() / "efeitos.pdf";
    InvokeRunner runner(home);
    const std::string args = R"({"path":)" + serde::to_json_text(Json((folder / "deck.pptx").string())) +
                             R"(,"outPath":)" + serde::to_json_text(Json(out.string())) +
                             R"(,"format":"pptx","renderer":"engine","slides":)" + serde::to_json_text(request) + "}";
    const CommandReply reply = runner.call({"document_export_pdf", args});
    ASSERT_TRUE(reply.ok) << reply.error();
    EXPECT_NE(reply.text().find("\"efeito-nao-pintado\""), std::string::npos) << reply.text();
    EXPECT_EQ(reply.text().find("imagem-sem-bytes"), std::string::npos) << reply.text();
    EXPECT_EQ(run_tool("qpdf --check " + out.string() + " >/dev/null 2>&1"), 0);

    ASSERT_EQ(run_tool("pdftoppm -r 96 -singlefile " + out.string() + " " + (home.root() / "pagina").string()), 0);
    const std::string ppm = read_all(home.root() / "pagina.ppm");
    const auto px = [](double cm) { return static_cast<int>(cm / 2.54 * 96); };
    // The picture at (2, 2) cm, 8 x 6 cm: green (30, 140, 60) as grey 98.
    const auto grey = ppm_pixel(ppm, px(6), px(5));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(grey[c], 98, 3) << c;
    // The faded shape: red at half opacity over white.
    const auto pink = ppm_pixel(ppm, px(16), px(4.5));
    EXPECT_NEAR(pink[0], 255, 2);
    EXPECT_NEAR(pink[1], 128, 3);
    EXPECT_NEAR(pink[2], 128, 3);
    // The contoured shape's 16 px line is blue where it lies outside the box (inside it, the
    // bevel's light covers it); its inside is red under that light.
    const auto edge = ppm_pixel(ppm, px(20) - 4, px(4.5));
    EXPECT_LT(edge[0], 40);
    EXPECT_GT(edge[2], 200);
    const auto inside = ppm_pixel(ppm, px(22), px(4.5));
    EXPECT_GT(inside[0], 200);
    EXPECT_LT(inside[2], 120);
}

}  // namespace
}  // namespace ondrel::app::testing

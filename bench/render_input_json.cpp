// The slide render request as the PDF export receives it: 50 slides of 30 shapes each (text boxes
// with several paragraphs of formatted runs, gradient-filled shapes with effects, and a 4x4 table
// per slide), about 5 MB of JSON. Times the generic parse of the text and the typed read of the
// parsed tree into the request records, and reports both as MB/s of the same text.
//
//   build/release/bench/bench_render_input_json [iterations] [out.json]
//
// With out.json the request text is saved, for a whole-process comparison with another reader.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "best_time.hpp"
#include "render/input/slide_serde.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"

namespace {

std::string colour(int seed) {
    return R"({"base":{"base":"scheme","slot":"accent)" + std::to_string(1 + seed % 6) +
           R"("},"mods":[{"kind":"lumMod","val":0.75},{"kind":"alpha","val":0.9}]})";
}

std::string frame(int i) {
    return R"("xfrm":{"off_x_emu":)" + std::to_string(100000 * i) + R"(,"off_y_emu":)" + std::to_string(50000 * i) +
           R"(,"ext_cx_emu":1828800,"ext_cy_emu":914400,"rot_60k":0,"flip_h":false,"flip_v":false})";
}

std::string paragraph(int seed) {
    std::string runs;
    for (int r = 0; r < 4; ++r) {
        if (r > 0) runs += ",";
        runs += R"({"text":"Texto de exemplo do diapositivo, com várias palavras para medir a leitura )" +
                std::to_string(seed * 7 + r) + R"(","font_family":"Calibri","size_px":24,"bold":)" +
                (r % 2 == 0 ? "true" : "false") + R"(,"color":{"r":10,"g":20,"b":30,"a":255}})";
    }
    return R"({"align":"left","runs":[)" + runs +
           R"(],"line_height_mult":1.1,"space_after_px":6,"tab_stops":[{"pos_px":96,"align":"left"}]})";
}

std::string text_shape(int i) {
    std::string paragraphs;
    for (int p = 0; p < 6; ++p) paragraphs += (p > 0 ? "," : "") + paragraph(i + p);
    return "{" + frame(i) + R"(,"style":{"fill":{"kind":"solid","color":)" + colour(i) +
           R"(},"line":{"fill":{"kind":"solid","color":)" + colour(i + 1) +
           R"(},"width_emu":12700}},"preset":"rect","text":{"paragraphs":[)" + paragraphs +
           R"(],"anchor":"middle","autofit":{"kind":"normal_autofit","font_scale_x1000":90000}}})";
}

std::string gradient_shape(int i) {
    return "{" + frame(i) + R"(,"style":{"fill":{"kind":"gradient","angle_deg":45,"radial":false,"stops":[{"pos":0,"color":)" +
           colour(i) + R"(},{"pos":0.5,"color":)" + colour(i + 2) + R"(},{"pos":1,"color":)" + colour(i + 4) +
           R"(}]}},"preset":{"roundRect":{"radius_frac":0.1}},"effects":[{"kind":"outerShadow","blur_emu":50800,"dist_emu":38100,"dir_60k":5400000,"color":)" +
           colour(i) + "}]}";
}

std::string table_shape(int i) {
    std::string rows;
    for (int r = 0; r < 4; ++r) {
        std::string cells;
        for (int c = 0; c < 4; ++c) {
            cells += std::string(c > 0 ? "," : "") + R"({"text":{"paragraphs":[)" + paragraph(r * 4 + c) +
                     R"(]},"style":{"fill":{"kind":"solid","color":)" + colour(c) + "}}}";
        }
        rows += std::string(r > 0 ? "," : "") + R"({"height_emu":370840,"cells":[)" + cells + "]}";
    }
    return "{" + frame(i) + R"(,"style":{"fill":{"kind":"none"}},"table":{"columns":[{"width_emu":2286000},{"width_emu":2286000},{"width_emu":2286000},{"width_emu":2286000}],"rows":[)" +
           rows + "]}}";
}

std::string request_text() {
    const std::string theme =
        R"({"dk1":[0,0,0],"lt1":[255,255,255],"dk2":[68,84,106],"lt2":[231,230,230],"accent1":[68,114,196],"accent2":[237,125,49],"accent3":[165,165,165],"accent4":[255,192,0],"accent5":[91,155,213],"accent6":[112,173,71],"hlink":[5,99,193],"fol_hlink":[149,79,114]})";
    std::string slides;
    for (int s = 0; s < 50; ++s) {
        std::string shapes;
        for (int i = 0; i < 30; ++i) {
            if (i > 0) shapes += ",";
            shapes += i == 0 ? table_shape(i) : i % 2 == 0 ? text_shape(s + i) : gradient_shape(s + i);
        }
        slides += std::string(s > 0 ? "," : "") + R"({"slide_w_emu":12192000,"slide_h_emu":6858000,"shapes":[)" + shapes +
                  R"(],"theme":)" + theme + R"(,"dpi":96,"time_ms":0,"animation":[]})";
    }
    return R"({"slides":[)" + slides + R"(],"fonts":["Calibri"]})";
}

}  // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 10;
    const std::string text = request_text();
    if (argc > 2) std::ofstream(argv[2], std::ios::binary) << text;

    const auto tree = ondrel::serde::parse_json(text);
    if (!tree) return 1;
    const auto checked = ondrel::render::read_slides_engine_input(*tree);
    if (!checked) {
        std::fprintf(stderr, "%s\n", checked.error().message().c_str());
        return 1;
    }

    const double parse_ms = ondrel::bench::best_ms(iterations, [&] { (void)ondrel::serde::parse_json(text); });
    const double read_ms =
        ondrel::bench::best_ms(iterations, [&] { (void)ondrel::render::read_slides_engine_input(*tree); });
    const double mb = static_cast<double>(text.size()) / 1e6;
    std::printf("request: %.2f MB, %zu slides\n", mb, checked->slides.size());
    std::printf("plain parse:       %8.2f ms  %8.1f MB/s\n", parse_ms, mb / (parse_ms / 1000));
    std::printf("typed read (tree): %8.2f ms  %8.1f MB/s\n", read_ms, mb / (read_ms / 1000));
    std::printf("typed read / plain parse: %.2f\n", read_ms / parse_ms);
    return 0;
}

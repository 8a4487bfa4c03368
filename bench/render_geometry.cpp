// Shape geometry throughput: the 78 presets, each evaluated 10,000 times into its path records in
// a 288 x 192 box, and one custom geometry of 2,000 commands (lines, curves and elliptical arcs
// whose coordinates name guides) evaluated 10,000 times. Beside each, the same path texts written
// from segments evaluated beforehand, in the same run: the writing alone is the floor that guide
// evaluation, arc splitting and mapping are measured against. Prints shapes per second.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/best_time.hpp"
#include "render/geometry/custom_geometry.hpp"
#include "render/geometry/preset_geometry.hpp"
#include "render/pdf_export/svg_path.hpp"

using namespace ondrel::render;

namespace {

constexpr BoxF box{48, 48, 288, 192};
constexpr int repeats = 10000;

// The segments of an absolute path text, so that directly drawn outlines can be written again
// from segments; H and V become lines.
std::vector<PathSegment> segments_of(const std::string& d) {
    std::vector<PathSegment> out;
    std::size_t at = 0;
    PointF current{};
    auto num = [&]() { return ondrel::render::pdf::read_svg_number(d, at).value_or(0); };
    while (at < d.size()) {
        const char c = d[at++];
        switch (c) {
            case 'M': current = {num(), num()}; out.push_back(segment::Move{current}); break;
            case 'L': current = {num(), num()}; out.push_back(segment::Line{current}); break;
            case 'H': current.x = num(); out.push_back(segment::Line{current}); break;
            case 'V': current.y = num(); out.push_back(segment::Line{current}); break;
            case 'Q': {
                const PointF ctl{num(), num()};
                current = {num(), num()};
                out.push_back(segment::Quad{ctl, current});
                break;
            }
            case 'C': {
                const PointF c1{num(), num()};
                const PointF c2{num(), num()};
                current = {num(), num()};
                out.push_back(segment::Cubic{c1, c2, current});
                break;
            }
            case 'A': {
                const double rx = num(), ry = num();
                num();
                const bool large = num() != 0;
                const bool sweep = num() != 0;
                current = {num(), num()};
                out.push_back(segment::Arc{rx, ry, large, sweep, current});
                break;
            }
            case 'Z': out.push_back(segment::Close{}); break;
            default: break;
        }
    }
    return out;
}

CustGeom long_geometry() {
    CustGeom g;
    g.av_lst = {{"adj", "val 25000"}};
    g.gd_lst = {{"a", "pin 0 adj 50000"}, {"dx", "*/ w a 100000"}, {"dy", "*/ h a 100000"},
                {"x1", "+- l dx 0"}, {"x2", "+- r 0 dx"}, {"y1", "+- t dy 0"}, {"y2", "+- b 0 dy"},
                {"rw", "*/ dx 1 2"}, {"rh", "*/ dy 1 3"}};
    GeomPath path;
    path.commands.push_back(path_command::MoveTo{{std::string("x1"), std::string("y1")}});
    for (int i = 1; i < 2000; ++i) {
        switch (i % 5) {
            case 0: path.commands.push_back(path_command::LnTo{{std::string("x2"), std::string("y1")}}); break;
            case 1:
                path.commands.push_back(path_command::CubicBezTo{{std::string("hc"), std::string("t")},
                                                                 {std::string("r"), std::string("vc")},
                                                                 {std::string("x2"), std::string("y2")}});
                break;
            case 2:
                path.commands.push_back(path_command::ArcTo{std::string("rw"), std::string("rh"), std::string("cd4"),
                                                            std::string("cd2")});
                break;
            case 3:
                path.commands.push_back(
                    path_command::QuadBezTo{{std::string("l"), std::string("b")}, {std::string("x1"), std::string("y2")}});
                break;
            default: path.commands.push_back(path_command::LnTo{{1000.0 + i, 500.0}}); break;
        }
    }
    path.commands.push_back(path_command::Close{});
    g.path_lst.push_back(std::move(path));
    return g;
}

void report(const char* what, double shapes, double evaluate_ms, double write_ms) {
    std::printf("%-34s %10.0f shapes/s evaluated and written, %10.0f shapes/s written alone, ratio %.2f\n", what,
                shapes / (evaluate_ms / 1000), shapes / (write_ms / 1000), evaluate_ms / write_ms);
}

}  // namespace

int main() {
    // Presets: the records of every preset, and their segments for the writing-only run.
    std::vector<std::vector<std::vector<PathSegment>>> preset_segments;
    for (std::size_t p = 0; p < shape_preset_count; ++p) {
        std::vector<std::vector<PathSegment>> records;
        for (const ShapePath& r : preset_shape_paths(p, 0.25, box)) records.push_back(segments_of(r.d));
        preset_segments.push_back(std::move(records));
    }
    std::size_t sink = 0;
    const double preset_eval = ondrel::bench::best_ms(3, [&] {
        for (std::size_t p = 0; p < shape_preset_count; ++p) {
            for (int i = 0; i < repeats; ++i) {
                for (const ShapePath& r : preset_shape_paths(p, 0.25, box)) sink += r.d.size();
            }
        }
    });
    const double preset_write = ondrel::bench::best_ms(3, [&] {
        for (const auto& records : preset_segments) {
            for (int i = 0; i < repeats; ++i) {
                for (const auto& segments : records) sink += write_path_data(segments).size();
            }
        }
    });
    report("78 presets x 10,000", static_cast<double>(shape_preset_count) * repeats, preset_eval, preset_write);

    const CustGeom geometry = long_geometry();
    const auto evaluated = eval_custom_geometry(geometry, box);
    const double custom_eval = ondrel::bench::best_ms(3, [&] {
        for (int i = 0; i < repeats; ++i) {
            for (const ShapePath& r : eval_guides(geometry, box)) sink += r.d.size();
        }
    });
    const double custom_write = ondrel::bench::best_ms(3, [&] {
        for (int i = 0; i < repeats; ++i) {
            for (const EvaluatedPath& p : evaluated) sink += write_path_data(p.segments).size();
        }
    });
    report("2,000-command geometry x 10,000", repeats, custom_eval, custom_write);
    std::printf("(%zu bytes written)\n", sink);
    return 0;
}

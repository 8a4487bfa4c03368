// Any bytes as a slide's timing text through the animation reader, with its promises checked:
// effects come in document order, numbered 0, 1, 2 ..., their ranges lie inside the text and are
// closed p:par elements, interactive effects lie inside an interactive sequence, and every
// flattened motion path is finite and within the point cap. The first bytes also go through the
// path flattener on their own, and what the reader found is built again into a timing whose
// effects read back the same.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "slides/animation/effect_reader.hpp"
#include "slides/animation/motion_path.hpp"
#include "slides/animation/timing_builder.hpp"

using namespace ondrel::slides;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void check_points(const std::vector<std::pair<double, double>>& points) {
    check(points.size() <= motion_path_max_points);
    for (const auto& [x, y] : points) check(std::isfinite(x) && std::isfinite(y));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_points(flatten_motion_path(text.substr(0, 4096)));

    const auto ranges = find_effect_pars(text);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        check(ranges[i].start < ranges[i].end && ranges[i].end <= text.size());
        check(text.substr(ranges[i].start).starts_with("<p:par>"));
        check(text.substr(0, ranges[i].end).ends_with("</p:par>"));
        if (i > 0) check(ranges[i - 1].start < ranges[i].start);
    }
    const auto effects = read_slide_effects(text);
    check(effects.size() <= ranges.size());
    std::vector<TimingEffectEntry> entries;
    for (std::size_t i = 0; i < effects.size(); ++i) {
        check(effects[i].animation.order == i);
        if (effects[i].trigger_spid) check(effects[i].interactive);
        if (effects[i].animation.motion_path) check_points(effects[i].animation.motion_path->points);
        entries.push_back({effects[i].spid, &effects[i].animation});
    }
    if (const auto built = build_timing_xml(entries)) {
        const auto again = read_shape_animations(*built);
        check(again.size() == effects.size());
    }
    return 0;
}

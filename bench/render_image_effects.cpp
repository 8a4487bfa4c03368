// Image effects on a 4000 x 3000 picture: each effect's pass over the RGBA pixels, in megapixels
// per second (best of 5), beside a plain copy of the same buffer in the same run. The pass converts
// each pixel to the 0-1 scale and back once, whatever the list; grayscale should cost at most four
// copies.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/best_time.hpp"
#include "render/effects/image_effects.hpp"

namespace {

constexpr std::size_t width = 4000, height = 3000, pixels = width * height;

std::vector<std::uint8_t> picture() {
    std::vector<std::uint8_t> out(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        out[4 * i] = static_cast<std::uint8_t>(i * 7);
        out[4 * i + 1] = static_cast<std::uint8_t>(i / width);
        out[4 * i + 2] = static_cast<std::uint8_t>(i % width);
        out[4 * i + 3] = static_cast<std::uint8_t>(255 - i % 13);
    }
    return out;
}

double megapixels_per_second(double ms) { return static_cast<double>(pixels) / 1e6 / (ms / 1000); }

}  // namespace

int main() {
    const std::vector<std::uint8_t> source = picture();
    std::vector<std::uint8_t> work(source.size());
    const double copy_ms = ondrel::bench::best_ms(5, [&] { std::memcpy(work.data(), source.data(), source.size()); });
    std::printf("%-12s %8.2f ms %9.1f MP/s\n", "copy", copy_ms, megapixels_per_second(copy_ms));
    const std::pair<const char*, const char*> effects[] = {
        {"grayscale", R"([{"kind":"grayscale"}])"},
        {"bi_level", R"([{"kind":"bi_level","thresh":0.5}])"},
        {"duotone", R"([{"kind":"duotone","dark":[0,0,64],"light":[255,240,200]}])"},
        {"lum", R"([{"kind":"lum","bright":0.1,"contrast":0.3}])"},
        {"hsl", R"([{"kind":"hsl","hue":90,"sat":0.2,"lum":-0.1}])"},
        {"clr_change", R"([{"kind":"clr_change","from":[7,0,0],"to":[0,0,0],"to_alpha":0}])"},
    };
    for (const auto& [name, json] : effects) {
        const double ms = ondrel::bench::best_ms(5, [&] {
            std::memcpy(work.data(), source.data(), source.size());
            if (!ondrel::render::apply_image_effects_json(work, json)) std::abort();
        }) - copy_ms;  // the refill of the buffer is the copy measured above
        std::printf("%-12s %8.2f ms %9.1f MP/s  %.2f x copy\n", name, ms, megapixels_per_second(ms), ms / copy_ms);
    }
    return 0;
}

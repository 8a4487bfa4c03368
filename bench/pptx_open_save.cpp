// Opening and saving a presentation through the save core: a 50-slide photo deck (a title and a
// different noise photo of about 400 KB per slide) read with read_pptx and saved to a new path
// with build_pptx_bytes, its pictures coming from the image cache or, once the cache has lost
// them, from the opened file.
//
//   build/release/bench/bench_pptx_open_save make DIR            (DIR/deck.pptx, the photos by python3)
//   build/release/bench/bench_pptx_open_save open-save IN OUT [cache-MiB]
//       one open and save, for timing the whole process beside `soffice --headless --convert-to
//       pptx IN`; prints the peak resident size against the package's size (floor: at most three
//       times with a 5 MiB cache, which holds almost none of the pictures, so that they come from
//       the opened file's content index)
//   build/release/bench/bench_pptx_open_save stages IN [iterations]
//
// Mode stages: best of the iterations of read_pptx and of build_pptx_bytes with every picture in
// the cache (floor: the save at most twice the read), and of build_pptx_bytes with a 5 MiB cache.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bench/best_time.hpp"
#include "core/time/clock.hpp"
#include "slides/api/save_core.hpp"
#include "slides/reader/package_reader.hpp"
#include "slides/writer/pptx_writer.hpp"

namespace {

using namespace ondrel::slides;

constexpr int kSlides = 50;

// Noise photos: compressed PNG barely shrinks noise, so each is about as large as a photo.
constexpr const char* kMakePhotos = R"PY(
import os, random, struct, sys, zlib
out = sys.argv[1]
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
for n in range(50):
    random.seed(n)
    width, height = 400, 340
    rows = b''.join(b'\x00' + random.randbytes(width * 3) for _ in range(height))
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(rows, 6)) + chunk(b'IEND', b'')
    open(os.path.join(out, 'photo%02d.png' % n), 'wb').write(png)
)PY";

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::size_t peak_resident_kib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss);
}

int make(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "make_photos.py") << kMakePhotos;
    const std::string command = "/usr/bin/python3 " + (dir / "make_photos.py").string() + " " + dir.string();
    if (std::system(command.c_str()) != 0) return 1;
    Presentation deck;
    ImageMap photos;
    for (int n = 0; n < kSlides; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "photo%02d.png", n);
        const std::string id = "photo" + std::to_string(n);
        photos[id] = read_file(dir / name);
        Slide slide;
        Shape::Text title;
        title.position = Position{.x_emu = 457200, .y_emu = 200000, .width_emu = 8000000, .height_emu = 600000, .inherited_box = std::nullopt};
        Paragraph paragraph;
        Run run;
        run.text = "Foto " + std::to_string(n + 1) + " da viagem";
        paragraph.runs.push_back(run);
        title.paragraphs.push_back(paragraph);
        slide.shapes.push_back(Shape{title});
        Shape::Image image;
        image.position = Position{.x_emu = 457200, .y_emu = 1000000, .width_emu = 6000000, .height_emu = 5100000, .inherited_box = std::nullopt};
        image.image_id = id;
        image.mime_type = "image/png";
        slide.shapes.push_back(Shape{image});
        deck.slides.push_back(std::move(slide));
    }
    const auto lookup = [&photos](std::string_view id) -> std::optional<std::string> {
        const auto found = photos.find(std::string(id));
        return found == photos.end() ? std::nullopt : std::optional(found->second);
    };
    auto written = write_pptx(deck, lookup, ondrel::time::system_clock());
    if (!written) return 1;
    std::ofstream(dir / "deck.pptx", std::ios::binary) << *written;
    std::printf("%s: %d slides, %zu bytes\n", (dir / "deck.pptx").c_str(), kSlides, written->size());
    return 0;
}

// One open and one save as the commands do them: the file's bytes are gone once the open ends.
int open_save(const std::filesystem::path& in, const std::filesystem::path& out, std::size_t cache_mib) {
    std::size_t package_size = 0;
    ImageStores stores(cache_mib << 20);
    Presentation presentation;
    {
        auto bytes = std::make_shared<const std::string>(read_file(in));
        package_size = bytes->size();
        auto read = read_pptx(bytes);
        if (!read) return 1;
        presentation = std::move(read->first);
        stores.populate(in.string(), std::move(read->second));
    }
    const std::size_t after_open = peak_resident_kib();
    auto saved = api::build_pptx_bytes(presentation, {.target = out.string(), .source = in.string()}, nullptr, stores,
                                       ondrel::time::system_clock());
    if (!saved) return 1;
    std::ofstream(out, std::ios::binary) << *saved;
    const double package_mib = static_cast<double>(package_size) / (1 << 20);
    const double open_mib = static_cast<double>(after_open) / 1024;
    const double peak_mib = static_cast<double>(peak_resident_kib()) / 1024;
    std::printf("cache %zu MiB: peak RSS %.1f MiB after the open, %.1f MiB after the save, for a %.1f MiB package "
                "(%.2fx)\n",
                cache_mib, open_mib, peak_mib, package_mib, peak_mib / package_mib);
    return 0;
}

int stages(const std::filesystem::path& in, int iterations) {
    const std::string bytes = read_file(in);
    std::optional<PptxRead> read;
    const double read_ms = ondrel::bench::best_ms(iterations, [&] {
        auto once = read_pptx(std::string_view(bytes));
        if (once) read = std::move(*once);
    });
    if (!read) return 1;
    const std::filesystem::path out = in.parent_path() / "bench_saved.pptx";
    ImageStores stores(std::size_t{256} << 20);
    stores.populate(in.string(), read->second);
    std::size_t saved_size = 0;
    const double save_ms = ondrel::bench::best_ms(iterations, [&] {
        auto saved = api::build_pptx_bytes(read->first, {.target = out.string(), .source = in.string()}, nullptr,
                                           stores, ondrel::time::system_clock());
        if (saved) saved_size = saved->size();
    });
    std::printf("read_pptx %.1f ms, build_pptx_bytes %.1f ms (%.2fx the read; floor 2x), %zu bytes\n", read_ms,
                save_ms, save_ms / read_ms, saved_size);

    ImageStores small(std::size_t{5} << 20);
    small.populate(in.string(), read->second);
    read->second.clear();
    const double index_ms = ondrel::bench::best_ms(iterations, [&] {
        auto saved = api::build_pptx_bytes(read->first, {.target = out.string(), .source = in.string()}, nullptr,
                                           small, ondrel::time::system_clock());
        if (saved) saved_size = saved->size();
    });
    std::printf("with a 5 MiB cache: build_pptx_bytes %.1f ms\n", index_ms);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make" && argc > 2) return make(argv[2]);
    if (mode == "open-save" && argc > 3) {
        return open_save(argv[2], argv[3], argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 256);
    }
    if (mode == "stages" && argc > 2) return stages(argv[2], argc > 3 ? std::atoi(argv[3]) : 5);
    std::fprintf(stderr, "usage: %s make DIR | open-save IN OUT [cache-MiB] | stages IN [iterations]\n", argv[0]);
    return 2;
}

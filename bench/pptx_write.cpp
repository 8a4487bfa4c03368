// Writing whole presentation packages with write_pptx.
//
//   build/release/bench/bench_pptx_write [work-dir]
//   build/release/bench/bench_pptx_write --deck out.pptx   (builds and writes the 50-slide deck once,
//                                                           for timing the whole process from outside)
//
// 1. Pictures: decks of 100 and of 1,000 different pictures of the same size (one per slide).
//    Equal sizes are the worst case for a media registry that compares bytes: the 1,000-picture
//    deck must take at most 12 times as long as the 100-picture one.
// 2. A 50-slide deck of about 30 shapes per slide (text boxes with runs, tables, a picture each):
//    write_pptx's time beside `zip -q -r` compressing the same package's extracted tree in the
//    same run (whole process, best of three). Floor: no slower than zip.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "bench/best_time.hpp"
#include "core/time/clock.hpp"
#include "slides/writer/pptx_writer.hpp"

namespace {

using namespace ondrel::slides;

Position at(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
    Position p;
    p.x_emu = x;
    p.y_emu = y;
    p.width_emu = w;
    p.height_emu = h;
    return p;
}

Shape text(std::string line, std::int64_t y) {
    Shape::Text shape;
    shape.position = at(457200, y, 4000000, 300000);
    for (int i = 0; i < 3; ++i) {
        Paragraph paragraph;
        Run run;
        run.text = line + " — parágrafo " + std::to_string(i) + " com algum texto corrido";
        run.bold = i == 0;
        run.size_hundredths = 1800;
        paragraph.runs.push_back(run);
        shape.paragraphs.push_back(paragraph);
    }
    return Shape{shape};
}

Shape table(std::int64_t y) {
    Shape::Table shape;
    shape.position = at(5000000, y, 6000000, 1200000);
    shape.columns = {{2000000}, {2000000}, {2000000}};
    for (int r = 0; r < 4; ++r) {
        TableRow row;
        row.height_emu = 300000;
        for (int c = 0; c < 3; ++c) {
            TableCell cell;
            Paragraph paragraph;
            Run run;
            run.text = "célula " + std::to_string(r) + "," + std::to_string(c);
            paragraph.runs.push_back(run);
            cell.text_blocks.push_back(paragraph);
            row.cells.push_back(cell);
        }
        shape.rows.push_back(row);
    }
    return Shape{shape};
}

Shape picture(std::string id) {
    Shape::Image image;
    image.image_id = std::move(id);
    image.mime_type = "image/png";
    image.position = at(8000000, 4000000, 2000000, 1500000);
    return Shape{image};
}

// Bytes that differ from picture to picture only near their end, as photos of one camera do.
std::string picture_bytes(std::size_t index, std::size_t size) {
    std::string bytes(size, '\0');
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (char& c : bytes) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        c = static_cast<char>(state >> 56);
    }
    bytes.replace(0, 8, "\x89PNG\r\n\x1a\n");
    const std::string tag = std::to_string(index);
    bytes.replace(size - tag.size(), tag.size(), tag);
    return bytes;
}

struct Deck {
    Presentation presentation;
    std::map<std::string, std::string> bytes;
};

Deck pictures_deck(std::size_t count) {
    Deck deck;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string id = "p" + std::to_string(i);
        deck.bytes[id] = picture_bytes(i, 16 * 1024);
        Slide slide;
        slide.shapes.push_back(picture(id));
        deck.presentation.slides.push_back(slide);
    }
    return deck;
}

Deck fifty_slide_deck() {
    Deck deck;
    for (int s = 0; s < 50; ++s) {
        Slide slide;
        for (int i = 0; i < 26; ++i) slide.shapes.push_back(text("Slide " + std::to_string(s) + " caixa " + std::to_string(i), i * 200000));
        for (int i = 0; i < 3; ++i) slide.shapes.push_back(table(i * 1300000));
        const std::string id = "foto" + std::to_string(s);
        deck.bytes[id] = picture_bytes(s, 48 * 1024);
        slide.shapes.push_back(picture(id));
        deck.presentation.slides.push_back(slide);
    }
    return deck;
}

std::string write(const Deck& deck) {
    const SaveBytesLookup lookup = [&deck](std::string_view id) -> std::optional<std::string> {
        const auto found = deck.bytes.find(std::string(id));
        return found == deck.bytes.end() ? std::nullopt : std::optional(found->second);
    };
    auto written = write_pptx(deck.presentation, lookup, ondrel::time::system_clock());
    if (!written) {
        std::fprintf(stderr, "write_pptx: %s\n", written.error().message().c_str());
        std::exit(1);
    }
    return std::move(*written);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--deck") {
        std::ofstream(argv[2], std::ios::binary) << write(fifty_slide_deck());
        return 0;
    }
    const std::filesystem::path dir = argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "ondrel-bench-pptx-write";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "tree");

    const Deck hundred = pictures_deck(100);
    const Deck thousand = pictures_deck(1000);
    const double t100 = ondrel::bench::best_ms(5, [&] { write(hundred); });
    const double t1000 = ondrel::bench::best_ms(3, [&] { write(thousand); });
    std::printf("pictures: 100 in %.2f ms, 1000 in %.2f ms, ratio %.2f (ceiling 12)\n", t100, t1000, t1000 / t100);

    const Deck deck = fifty_slide_deck();
    std::string bytes;
    const double ours = ondrel::bench::best_ms(5, [&] { bytes = write(deck); });
    std::ofstream(dir / "deck.pptx", std::ios::binary) << bytes;
    const std::string unpack = "cd " + (dir / "tree").string() + " && unzip -q -o ../deck.pptx";
    if (std::system(unpack.c_str()) != 0) return 1;
    const std::string zip = "cd " + (dir / "tree").string() + " && rm -f ../zip.pptx && zip -q -r ../zip.pptx .";
    const double theirs = ondrel::bench::best_ms(3, [&] {
        if (std::system(zip.c_str()) != 0) std::exit(1);
    });
    std::printf("50-slide deck (%zu bytes): write_pptx %.2f ms, zip -q -r of its tree %.2f ms (%s)\n", bytes.size(), ours,
                theirs, ours <= theirs ? "within the floor" : "SLOWER than zip");
    return t1000 / t100 <= 12 && ours <= theirs ? 0 : 1;
}

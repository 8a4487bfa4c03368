// Font subsetting for embedding: DejaVu Sans and Carlito reduced to the characters of a 200-page
// Portuguese and Arabic text, timed as whole processes beside the hb-subset command on the same
// text in the same run, with the output size beside fontTools' subsetter with retained glyph
// indexes. A small program, not a Google Benchmark: each figure is one process.
//
//   bench_font_subset                      the comparison (writes its text under /tmp)
//   bench_font_subset --one FONT TEXT OUT  subsets one font to the characters of a UTF-8 text file
#include "ooxml/fontes_embutidas/subset.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "docs_bench_text.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A flat mark per code point first: a text of 650 KB holds a few dozen distinct characters.
std::set<char32_t> code_points(const std::vector<std::uint8_t>& utf8) {
    std::vector<bool> seen(0x110000);
    for (std::size_t i = 0; i < utf8.size();) {
        const std::uint8_t b = utf8[i];
        const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = len == 1 ? b : b & (0x7F >> len);
        for (std::size_t k = 1; k < len && i + k < utf8.size(); ++k) c = c << 6 | (utf8[i + k] & 0x3F);
        if (c < seen.size()) seen[c] = true;
        i += len;
    }
    seen[U'\n'] = false;
    std::set<char32_t> chars;
    for (char32_t c = 0; c < seen.size(); ++c) {
        if (seen[c]) chars.insert(c);
    }
    return chars;
}

int subset_one(const char* font_path, const char* text_path, const char* out_path) {
    const auto font = read_bytes(font_path);
    const auto subset = ondrel::ooxml::subset_font(font, code_points(read_bytes(text_path)));
    if (!subset) {
        std::fprintf(stderr, "no subset of %s\n", font_path);
        return 1;
    }
    std::ofstream(out_path, std::ios::binary).write(reinterpret_cast<const char*>(subset->data()),
                                                    std::streamsize(subset->size()));
    return 0;
}

// About 3,000 characters a page: Portuguese report sentences with an Arabic paragraph on each page.
void write_text(const fs::path& path) {
    const std::vector<std::string> arabic{"تقرير المبيعات للربع الأول من السنة", "النتائج التي حققتها الفرق التجارية",
                                          "خلال الفترة التي تم تحليلها بالتفصيل"};
    std::ofstream out(path, std::ios::binary);
    for (std::size_t page = 0; page < 200; ++page) {
        for (std::size_t paragraph = 0; paragraph < 12; ++paragraph) {
            out << ondrel::bench::sentence(page * 12 + paragraph, 36) << ". Ação, coração, até já!\n";
        }
        out << arabic[page % arabic.size()] << "\n";
    }
}

// Median wall time in milliseconds of a shell command run `runs` times.
double median_ms(const std::string& command, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "failed: %s\n", command.c_str());
            std::exit(1);
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--one") return subset_one(argv[2], argv[3], argv[4]);

    const fs::path dir = fs::temp_directory_path() / "ondrel-bench-font-subset";
    fs::create_directories(dir);
    const fs::path text = dir / "text.txt";
    write_text(text);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::printf("text: %ju bytes, %zu distinct characters\n", std::uintmax_t(fs::file_size(text)),
                code_points(read_bytes(text)).size());

    constexpr int kRuns = 9;
    for (const char* font : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf"}) {
        const fs::path ours = dir / "ours.ttf", hb = dir / "hb.ttf", fonttools = dir / "fonttools.ttf";
        const std::string q = "'";
        const double ours_ms = median_ms(q + self + "' --one '" + font + "' '" + text.string() + "' '" + ours.string() + q, kRuns);
        const double hb_ms = median_ms("hb-subset --retain-gids --notdef-outline --font-file='" + std::string(font) +
                                           "' --text-file='" + text.string() + "' -o '" + hb.string() + q,
                                       kRuns);
        median_ms("/usr/bin/python3 -m fontTools.subset '" + std::string(font) + "' --text-file='" + text.string() +
                      "' --retain-gids --notdef-outline --output-file='" + fonttools.string() + q,
                  1);
        const auto full = fs::file_size(font);
        std::printf("%s (%ju bytes)\n  ours     %8.1f ms %9ju bytes\n  hb-subset %7.1f ms %9ju bytes (time ratio %.2f)\n"
                    "  fontTools            %9ju bytes (size ratio %.2f)\n",
                    font, std::uintmax_t(full), ours_ms, std::uintmax_t(fs::file_size(ours)), hb_ms,
                    std::uintmax_t(fs::file_size(hb)), ours_ms / hb_ms, std::uintmax_t(fs::file_size(fonttools)),
                    double(fs::file_size(ours)) / double(fs::file_size(fonttools)));
    }
    return 0;
}

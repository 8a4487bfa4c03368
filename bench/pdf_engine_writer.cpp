// The render engine's PDF writer on 100 pages of shaped text: 40 lines a page of Portuguese report
// prose in Carlito at 16 px, shaped by the text core, written as a PDF with an embedded subset.
// Prints the writer's throughput (output MB/s, best of 5) and the file size, beside the size of
// LibreOffice's PDF of the same text (a DOCX written by python-docx, converted in the same run).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/docs_bench_text.hpp"
#include "render/pdf_export/pdf_file_writer.hpp"
#include "render/textlayout/run_shaping.hpp"

using namespace ondrel::render;
namespace fs = std::filesystem;

namespace {

constexpr int pages = 100;
constexpr int lines_per_page = 40;
constexpr const char* carlito = "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf";

std::string line_text(int page, int line) { return ondrel::bench::sentence(std::size_t(page * 131 + line * 17), 14); }

std::vector<pdf::DisplayList> shaped_pages() {
    std::ifstream in(carlito, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "missing %s: run scripts/install-deps\n", carlito);
        std::exit(1);
    }
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                                  std::istreambuf_iterator<char>());
    const Font font{bytes, 0};
    FaceCache faces;
    GlyphTable glyphs;
    std::vector<pdf::DisplayList> lists;
    for (int p = 0; p < pages; ++p) {
        pdf::DisplayList list;
        list.faces.push_back({bytes, 0});
        list.glyph_colours.emplace_back(0, opaque_black);
        list.layers.push_back({{}, 816, 1056});
        for (int l = 0; l < lines_per_page; ++l) {
            const std::string text = line_text(p, l);
            RunInput run;
            run.text = text;
            run.size_px = 16;
            Utf16Cursor cursor{.text = text};
            std::vector<PositionedGlyph> placed;
            std::vector<ShapedGlyph> shaped;
            double pen = 0;
            shape_run_piece(faces, glyphs, font, 0, 0, run, text, Direction::Ltr, 0, cursor, 0, pen, placed, shaped);
            item::GlyphRun glyph_run;
            for (const PositionedGlyph& g : placed) glyph_run.placements.push_back({96 + g.x, 96 + 22.0 * l + g.y, g.glyph_index, 0, 0});
            list.layers[0].items.push_back(std::move(glyph_run));
        }
        lists.push_back(std::move(list));
    }
    for (auto& list : lists) {
        for (const GlyphEntry& e : glyphs.entries()) {
            list.glyphs.emplace_back(e.index, GlyphOutline{e.outline.value_or(""), e.text, e.size_px, e.font_index, e.glyph_id});
        }
    }
    return lists;
}

// LibreOffice's PDF of the same lines: a DOCX from python-docx (Carlito 12 pt = 16 px), converted.
std::uintmax_t peer_pdf_size(const fs::path& dir) {
    const fs::path script = dir / "make.py", text = dir / "lines.txt", docx = dir / "same.docx";
    {
        std::ofstream lines(text);
        for (int p = 0; p < pages; ++p) {
            for (int l = 0; l < lines_per_page; ++l) lines << line_text(p, l) << '\n';
        }
        std::ofstream py(script);
        py << "import sys, docx\nfrom docx.shared import Pt\nfrom docx.enum.text import WD_BREAK\n"
              "d = docx.Document()\nst = d.styles['Normal']\nst.font.name = 'Carlito'\nst.font.size = Pt(12)\n"
              "st.paragraph_format.space_after = Pt(0)\n"
              "lines = open(sys.argv[1], encoding='utf-8').read().splitlines()\n"
              "for i, t in enumerate(lines):\n    p = d.add_paragraph(t)\n"
              "    if i % " << lines_per_page << " == " << lines_per_page - 1 << " and i + 1 < len(lines):\n"
              "        p.add_run().add_break(WD_BREAK.PAGE)\n"
              "d.save(sys.argv[2])\n";
    }
    const std::string make = "/usr/bin/python3 '" + script.string() + "' '" + text.string() + "' '" + docx.string() + "'";
    const std::string convert = "soffice --headless --convert-to pdf --outdir '" + dir.string() + "' '" + docx.string() +
                                "' > /dev/null 2>&1";
    if (std::system(make.c_str()) != 0 || std::system(convert.c_str()) != 0) return 0;
    std::error_code error;
    const auto size = fs::file_size(dir / "same.pdf", error);
    return error ? 0 : size;
}

}  // namespace

int main() {
    const auto lists = shaped_pages();
    double best = 1e300;
    std::size_t size = 0;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const auto result = pdf::write_pdf_file(lists, {}, nullptr);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, seconds);
        size = result.pdf.size();
    }
    const fs::path dir = fs::temp_directory_path() / "ondrel-bench-pdf-engine";
    fs::create_directories(dir);
    const auto peer = peer_pdf_size(dir);
    std::printf("%d pages of shaped text: %.1f ms, %.1f MB/s, %zu bytes\n", pages, best * 1000, size / best / 1e6, size);
    if (peer == 0) {
        std::printf("LibreOffice: conversion failed\n");
        return 1;
    }
    std::printf("LibreOffice PDF of the same text: %ju bytes; ours is %.2fx its size\n", peer, double(size) / double(peer));
    return 0;
}

// Text core throughput: 10,000 paragraphs of mixed Latin, Greek, Hebrew and Arabic prose go
// through what the paragraph layout asks of the text core: bidi levels, cutting into words and
// level segments, shaping each piece (with the face's cache, fallback to other registered faces
// and the glyph table with outlines) and putting each paragraph's pieces into visual order.
// Prints paragraphs per second, first over cold caches, then warm.
// Then whole-paragraph layout (line breaking, alignment, bidi line order) of Latin paragraphs and
// of the mixed ones, beside the text core's share alone over the same paragraphs in the same
// run, with the shape cache's hit ratio during layout. Layout of Latin paragraphs is meant to
// cost at most 1.5 times the shaping alone.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "best_time.hpp"
#include "render/render_context.hpp"
#include "render/text/bidi.hpp"
#include "render/textlayout/paragraph_layout.hpp"

using namespace ondrel::render;

namespace {

std::vector<std::uint8_t> read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "missing %s: run scripts/install-deps\n", path);
        std::exit(1);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<ParagraphInput> make_paragraphs(std::size_t count, bool latin_only = false) {
    const std::vector<std::string> latin = {
        "apresentação", "de", "dados", "trimestre", "resultado", "crescimento", "mercado",
        "equipe", "projeto", "o", "a", "para", "com", "receita", "meta", "cliente", "análise",
        "vendas", "região", "produto", "estratégia", "é", "em", "novo", "plano", "2024", "37%"};
    const std::vector<std::string> greek = {"αλφα", "βήτα", "γάμμα", "δέλτα"};
    const std::vector<std::string> hebrew = {"שלום", "עולם", "נתונים", "תוצאה"};
    const std::vector<std::string> arabic = {"مرحبا", "بيانات", "نتيجة", "سلام", "١٢٣"};
    std::mt19937 random(42);
    const auto pick = [&](const std::vector<std::string>& words) {
        return words[random() % words.size()];
    };
    std::vector<ParagraphInput> paragraphs(count);
    for (std::size_t p = 0; p < count; ++p) {
        ParagraphInput& paragraph = paragraphs[p];
        const std::size_t runs = 1 + random() % 3;
        for (std::size_t r = 0; r < runs; ++r) {
            RunInput run;
            run.font_family = r % 2 == 0 ? "Carlito" : "Liberation Sans";
            run.bold = random() % 4 == 0;
            run.size_px = 14 + static_cast<double>(random() % 3) * 4;
            const std::size_t words = 6 + random() % 14;
            for (std::size_t w = 0; w < words; ++w) {
                const unsigned kind = latin_only ? 19 : random() % 20;
                run.text += kind == 0 ? pick(hebrew) : kind == 1 ? pick(arabic)
                            : kind == 2 ? pick(greek) : pick(latin);
                run.text += w + 1 < words ? " " : "";
            }
            if (r + 1 < runs) run.text += " ";
            paragraph.runs.push_back(std::move(run));
        }
    }
    return paragraphs;
}

struct Shaped {
    std::size_t glyphs = 0;
    std::size_t pieces = 0;
};

// The text core's share of laying out one paragraph.
Shaped shape_paragraph(RenderContext& context, const ParagraphInput& paragraph) {
    std::vector<BidiRun> bidi_runs;
    for (const RunInput& run : paragraph.runs) {
        bidi_runs.push_back({run.text, direction_setting(run.rtl)});
    }
    const auto levels = paragraph_bidi_levels(bidi_runs, direction_setting(paragraph.rtl));
    std::vector<PositionedGlyph> placed;
    std::vector<ShapedGlyph> shaped;
    std::vector<std::uint8_t> piece_levels;
    std::size_t run_start = 0;
    std::uint32_t run_utf16 = 0;
    for (std::uint32_t r = 0; r < paragraph.runs.size(); ++r) {
        const RunInput& run = paragraph.runs[r];
        const Font primary = *find_font(*context.font_collection, run.font_family, run.bold,
                                        run.italic);
        const RunSetup setup = setup_run(context.face_cache, context.font_list,
                                         context.color_table, primary, run, r);
        RunShaper shaper{context.face_cache, context.glyph_outline_table, context.font_list,
                         *context.font_collection, run, primary, setup.font_index,
                         setup.color_index};
        double pen = 0;
        const std::string_view text = run.text;
        Utf16Cursor cursor{.text = text};
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find(' ', start);
            end = end == std::string_view::npos ? text.size() : end + 1;  // word with its space
            const std::string_view word = text.substr(start, end - start);
            std::vector<LevelSegment> segments =
                levels ? split_by_level(*levels, run_start + start, word)
                       : std::vector<LevelSegment>{{0, word.size(), 0}};
            for (const LevelSegment& segment : segments) {
                const Direction direction = !levels ? Direction::None
                                            : (segment.level & 1) ? Direction::Rtl
                                                                  : Direction::Ltr;
                Utf16Cursor piece_cursor{.text = word.substr(segment.start, segment.end - segment.start),
                                         .base = run_utf16 + utf16_offset(cursor, start + segment.start)};
                shape_piece_with_fallback(shaper, piece_cursor.text,
                                          static_cast<std::uint32_t>(segment.start), direction,
                                          piece_cursor, pen, placed, shaped);
                piece_levels.push_back(segment.level);
            }
            start = end;
        }
        run_start += text.size();
        run_utf16 += utf16_offset(cursor, text.size());
    }
    return {placed.size(), visual_order(piece_levels).size()};
}

}  // namespace

int main() {
    auto fonts = std::make_shared<FontList>();
    register_font(*fonts, "Carlito", false, false,
                  read("/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf"), 0);
    register_font(*fonts, "Carlito", true, false,
                  read("/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf"), 0);
    register_font(*fonts, "Liberation Sans", false, false,
                  read("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"), 0);
    register_font(*fonts, "Liberation Sans", true, false,
                  read("/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"), 0);
    register_font(*fonts, "DejaVu Sans", false, false,
                  read("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 0);

    const std::size_t count = 10000;
    const std::vector<ParagraphInput> paragraphs = make_paragraphs(count);
    std::size_t bytes = 0;
    for (const auto& p : paragraphs) {
        for (const auto& r : p.runs) bytes += r.text.size();
    }

    RenderContext context;
    context.font_collection = fonts;
    for (int pass = 0; pass < 4; ++pass) {
        std::size_t glyphs = 0;
        std::size_t pieces = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const auto& paragraph : paragraphs) {
            const Shaped shaped = shape_paragraph(context, paragraph);
            glyphs += shaped.glyphs;
            pieces += shaped.pieces;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s: %zu paragraphs (%zu bytes, %zu pieces, %zu glyphs) in %.3f s: "
                    "%.0f paragraphs/s, %.2f MB/s; glyph table %zu entries\n",
                    pass == 0 ? "cold caches" : "warm caches", count, bytes, pieces, glyphs, seconds,
                    count / seconds, bytes / seconds / 1e6, context.glyph_outline_table.entries().size());
    }

    // Whole-paragraph layout beside the shaping alone, both over warm caches of one context.
    struct Set {
        const char* name;
        std::vector<ParagraphInput> paragraphs;
    };
    const Set sets[] = {{"Latin", make_paragraphs(count, true)}, {"mixed bidi", paragraphs}};
    bool floor_met = true;
    for (const Set& set : sets) {
        RenderContext warm;
        warm.font_collection = fonts;
        TextLayoutContext layout_context{*fonts, warm.face_cache, warm.glyph_outline_table,
                                         warm.font_list, warm.color_table};
        std::size_t lines = 0;
        const auto layout_all = [&] {
            lines = 0;
            for (const auto& paragraph : set.paragraphs) {
                lines += layout_paragraphs(paragraph, layout_context, 400, {}).lines.size();
            }
        };
        const auto shape_all = [&] {
            for (const auto& paragraph : set.paragraphs) shape_paragraph(warm, paragraph);
        };
        layout_all();  // fills the caches
        const auto lookups = [&] {
            std::pair<std::size_t, std::size_t> sum{0, 0};
            for (const auto& face : warm.face_cache.faces) {
                sum.first += face->cache_lookups;
                sum.second += face->cache_hits;
            }
            return sum;
        };
        const auto before = lookups();
        const double layout_ms = ondrel::bench::best_ms(5, layout_all);
        const auto after = lookups();
        const double shape_ms = ondrel::bench::best_ms(5, shape_all);
        const double hit_ratio = static_cast<double>(after.second - before.second) /
                                 static_cast<double>(std::max<std::size_t>(after.first - before.first, 1));
        const double ratio = layout_ms / shape_ms;
        std::printf("%s layout: %zu paragraphs (%zu lines) at %.0f paragraphs/s; shaping alone "
                    "%.0f paragraphs/s; layout costs %.2fx shaping; shape cache hits %.1f%%\n",
                    set.name, count, lines, count / (layout_ms / 1000), count / (shape_ms / 1000),
                    ratio, hit_ratio * 100);
        if (std::string_view(set.name) == "Latin" && ratio > 1.5) floor_met = false;
    }
    std::printf("floor (Latin layout at most 1.5x shaping): %s\n", floor_met ? "met" : "missed");
    return 0;
}

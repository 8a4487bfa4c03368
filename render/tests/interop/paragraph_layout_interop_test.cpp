// Paragraph layout beside LibreOffice: the same paragraphs laid out by the engine and drawn as
// PDF through its writer, and written as DOCX (python-docx) and converted by LibreOffice. Lines
// must start at the same words, and mixed Hebrew, Arabic and Latin lines must show their words
// in the same left-to-right order, with the text extracted in logical order.
#include <cmath>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "core/tests/interop/zip_tools.hpp"
#include "render/pdf_export/pdf_file_writer.hpp"
#include "render/tests/test_fonts.hpp"
#include "render/textlayout/paragraph_layout.hpp"

namespace ondrel::render {
namespace {

namespace fs = std::filesystem;

constexpr double dpi = 96;
constexpr double margin_px = 48;     // half an inch
constexpr double page_height_px = 1056;  // eleven inches

fs::path scratch() {
    const fs::path dir =
        fs::temp_directory_path() / ("ondrel-parlayout-interop-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

struct Paragraph {
    std::string text;
    bool rtl = false;
};

// Lays the paragraphs out one under the other on pages of a fixed height, splitting a paragraph
// at the first line that passes the bottom margin, and draws them through the PDF writer.
std::string draw_as_pdf(const std::vector<Paragraph>& paragraphs, const std::string& family,
                        const char* font_file, double size_px, double text_width_px) {
    FontList fonts;
    register_font(fonts, family, false, false, test::font_bytes(font_file), 0);
    FaceCache faces;
    GlyphTable glyphs;
    UsedFonts used;
    ColorTable colors;
    TextLayoutContext context{fonts, faces, glyphs, used, colors};
    const double page_width = text_width_px + 2 * margin_px;
    pdf::DisplayList list;
    list.layers.push_back({{}, page_width, page_height_px});
    double y = margin_px;
    const auto draw = [&](const ParagraphLayout& piece) {
        item::GlyphRun run;
        for (const PositionedGlyph& g : piece.glyphs) {
            run.placements.push_back({margin_px + g.x, y + g.y, g.glyph_index, g.color_index, 0});
        }
        list.layers.back().items.push_back(std::move(run));
        y += piece.height;
    };
    for (const Paragraph& p : paragraphs) {
        ParagraphInput input;
        RunInput run;
        run.text = p.text;
        run.font_family = family;
        run.size_px = size_px;
        input.runs.push_back(run);
        input.rtl = p.rtl;
        ParagraphLayout laid = layout_paragraphs(input, context, text_width_px, {});
        while (true) {
            std::uint64_t fitting = 0;
            while (fitting < laid.lines.size() &&
                   y + laid.lines[fitting].y + laid.lines[fitting].height <= page_height_px - margin_px) {
                ++fitting;
            }
            if (fitting == laid.lines.size()) {
                draw(laid);
                break;
            }
            if (fitting > 0) {
                const std::uint64_t at[] = {fitting};
                std::vector<ParagraphLayout> pieces = split_paragraph_layout(std::move(laid), at);
                draw(pieces[0]);
                laid = std::move(pieces[1]);
            }
            list.layers.push_back({{}, page_width, page_height_px});
            y = margin_px;
        }
    }
    for (const UsedFont& f : used.entries) {
        const std::optional<Font> font = find_font(fonts, f.family, f.bold, f.italic);
        list.faces.push_back({font->data, font->face_index});
    }
    for (std::uint32_t i = 0; i < colors.colors().size(); ++i) list.glyph_colours.emplace_back(i, colors.colors()[i]);
    for (const GlyphEntry& e : glyphs.entries()) {
        list.glyphs.emplace_back(
            e.index, GlyphOutline{e.outline.value_or(""), e.text, e.size_px, e.font_index, e.glyph_id});
    }
    return pdf::write_pdf_file({list}, {.title = "Parágrafos", .dpi = dpi, .page_per_list = false}, nullptr)
        .pdf;
}

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Writes the DOCX of the paragraphs and has LibreOffice convert it; returns the PDF's path.
fs::path libreoffice_pdf(const std::vector<Paragraph>& paragraphs, const std::string& family,
                         double size_px, double text_width_px, const std::string& name) {
    const fs::path dir = scratch();
    std::ostringstream request;
    request << "{\"font\": " << json_string(family) << ", \"size_pt\": " << size_px * 0.75
         << ", \"text_width_in\": " << text_width_px / dpi << ", \"paragraphs\": [";
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        request << (i ? ", " : "") << "{\"text\": " << json_string(paragraphs[i].text)
             << ", \"rtl\": " << (paragraphs[i].rtl ? "true" : "false") << "}";
    }
    request << "]}";
    testing::spill(dir / (name + ".json"), request.str());
    const auto made = testing::run("/usr/bin/python3 " +
                                   testing::sh(fs::path(ONDREL_SOURCE_DIR) /
                                               "render/tests/interop/make_paragraphs_docx.py") +
                                   " " + testing::sh(dir / (name + ".json")) + " " +
                                   testing::sh(dir / (name + ".docx")));
    EXPECT_EQ(made.status, 0) << made.output;
    const fs::path profile = dir / "lo-profile";
    const auto converted = testing::run(
        "soffice -env:UserInstallation=file://" + profile.string() +
        " --headless --convert-to pdf --outdir " + testing::sh(dir) + " " + testing::sh(dir / (name + ".docx")));
    EXPECT_EQ(converted.status, 0) << converted.output;
    return dir / (name + ".pdf");
}

std::vector<std::string> text_lines(const fs::path& pdf) {
    const auto ran = testing::run("pdftotext -q -layout " + testing::sh(pdf) + " -");
    EXPECT_EQ(ran.status, 0) << ran.output;
    std::vector<std::string> lines;
    std::istringstream in(ran.output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \f\t") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

// The word counts at which the lines start, over the whole text.
std::set<std::size_t> line_start_words(const std::vector<std::string>& lines) {
    std::set<std::size_t> starts;
    std::size_t words = 0;
    for (const std::string& line : lines) {
        starts.insert(words);
        std::istringstream in(line);
        std::string word;
        while (in >> word) ++words;
    }
    return starts;
}

std::vector<Paragraph> latin_prose(std::size_t count, std::uint32_t seed) {
    static const char* vocabulary[] = {
        "lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit", "sed", "do",
        "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore", "magna", "aliqua",
        "enim", "ad", "minim", "veniam", "quis", "nostrud", "exercitation", "ullamco", "laboris",
        "nisi", "aliquip", "ex", "ea", "commodo", "consequat", "duis", "aute", "irure", "in",
        "reprehenderit", "voluptate", "velit", "esse", "cillum", "fugiat", "nulla", "pariatur",
        "excepteur", "sint", "occaecat", "cupidatat", "non", "proident", "sunt", "culpa", "qui",
        "officia", "deserunt", "mollit", "anim", "id", "est", "laborum", "Curabitur", "Praesent",
        "Vestibulum", "maximus", "fringilla", "suscipit", "WWW", "mmm", "iii", "tellus"};
    constexpr std::size_t n = sizeof(vocabulary) / sizeof(vocabulary[0]);
    std::uint32_t state = seed;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    std::vector<Paragraph> out;
    for (std::size_t p = 0; p < count; ++p) {
        std::string text;
        const std::size_t words = 15 + next() % 70;
        for (std::size_t w = 0; w < words; ++w) {
            if (w) text += ' ';
            text += vocabulary[next() % n];
            if (next() % 9 == 0) text += ',';
        }
        out.push_back({text + ".", false});
    }
    return out;
}

TEST(ParagraphLayoutInterop, LineBreaksMatchLibreOffice) {
    struct FontCase {
        const char* family;
        const char* file;
    };
    const FontCase fonts[] = {{"Carlito", test::carlito},
                              {"Liberation Serif", "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf"},
                              {"DejaVu Sans", test::dejavu_sans}};
    const double widths[] = {288, 432, 624};
    // 200 paragraphs in all, spread over the nine font and width pairs.
    std::size_t total_lines = 0;
    std::size_t matched = 0;
    std::uint32_t seed = 7;
    for (const FontCase& font : fonts) {
        for (const double width : widths) {
            const std::vector<Paragraph> paragraphs = latin_prose(seed == 7 ? 24 : 22, seed);
            const std::string name = "prose-" + std::to_string(seed);
            ++seed;
            const fs::path ours = scratch() / (name + "-ours.pdf");
            testing::spill(ours, draw_as_pdf(paragraphs, font.family, font.file, 16, width));
            const auto check = testing::run("qpdf --check " + testing::sh(ours));
            EXPECT_EQ(check.status, 0) << check.output;
            const fs::path theirs = libreoffice_pdf(paragraphs, font.family, 16, width, name);
            const std::vector<std::string> our_lines = text_lines(ours);
            const std::vector<std::string> their_lines = text_lines(theirs);
            const std::set<std::size_t> a = line_start_words(our_lines);
            const std::set<std::size_t> b = line_start_words(their_lines);
            std::size_t same = 0;
            for (const std::size_t s : a) same += b.count(s);
            total_lines += std::max(a.size(), b.size());
            matched += same;
            EXPECT_GE(static_cast<double>(same), 0.9 * static_cast<double>(b.size()))
                << font.family << " at " << width << " px: " << same << " of " << b.size();
        }
    }
    ASSERT_GT(total_lines, 500u);
    const double ratio = static_cast<double>(matched) / static_cast<double>(total_lines);
    std::cout << "lines starting with the same word: " << matched << " of " << total_lines << "\n";
    // Where a paragraph differs, it does so from a line that fills the box to within a pixel
    // (LibreOffice gives such a line about half a pixel less room than the box's exact width);
    // the rest of that paragraph's lines follow from it.
    EXPECT_GE(ratio, 0.95);
}

std::string sorted_code_points(const std::string& word) {
    std::vector<std::string> points;
    for (std::size_t i = 0; i < word.size();) {
        std::size_t n = 1;
        while (i + n < word.size() && (static_cast<unsigned char>(word[i + n]) & 0xC0) == 0x80) ++n;
        points.push_back(word.substr(i, n));
        i += n;
    }
    std::sort(points.begin(), points.end());
    std::string out;
    for (const std::string& p : points) out += p;
    return out;
}

// Words of each line, left to right, from pdftotext's word boxes.
std::vector<std::vector<std::string>> words_by_line(const fs::path& pdf) {
    const auto ran = testing::run("pdftotext -q -bbox " + testing::sh(pdf) + " -");
    EXPECT_EQ(ran.status, 0) << ran.output;
    std::map<long, std::vector<std::pair<double, std::string>>> lines;  // by rounded baseline
    std::istringstream in(ran.output);
    std::string row;
    while (std::getline(in, row)) {
        const std::size_t at = row.find("<word xMin=\"");
        if (at == std::string::npos) continue;
        const double x_min = std::stod(row.substr(at + 12));
        const std::size_t y_at = row.find("yMax=\"");
        const double y_max = std::stod(row.substr(y_at + 6));
        const std::size_t open = row.find('>', at);
        const std::size_t close = row.find("</word>", open);
        lines[std::lround(y_max / 4)].emplace_back(x_min, row.substr(open + 1, close - open - 1));
    }
    std::vector<std::vector<std::string>> out;
    for (auto& [key, words] : lines) {
        std::sort(words.begin(), words.end());
        std::vector<std::string> texts;
        // Within a word only its letters count: extractors differ in the order they give the
        // two letters of a ligature glyph of a right-to-left word.
        for (const auto& w : words) texts.push_back(sorted_code_points(w.second));
        out.push_back(texts);
    }
    return out;
}

TEST(ParagraphLayoutInterop, MixedBidiLinesMatchLibreOffice) {
    const std::string shalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    const std::string olam = "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";
    const std::string salam = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";
    const std::string kitab = "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8";
    const std::vector<Paragraph> paragraphs = {
        {"Hello " + shalom + " " + olam + " world", false},
        {shalom + " " + olam + " and Latin words", true},
        {"one " + salam + " " + kitab + " two three", false},
        {salam + " Latin " + kitab + " " + shalom, true},
        {"abc " + shalom + " def " + salam + " ghi", false},
        {shalom + " abc def " + olam, true},
    };
    const fs::path ours = scratch() / "bidi-ours.pdf";
    testing::spill(ours, draw_as_pdf(paragraphs, "DejaVu Sans", test::dejavu_sans, 16, 600));
    const fs::path theirs = libreoffice_pdf(paragraphs, "DejaVu Sans", 16, 600, "bidi");
    const auto our_words = words_by_line(ours);
    const auto their_words = words_by_line(theirs);
    ASSERT_EQ(our_words.size(), paragraphs.size());
    EXPECT_EQ(our_words, their_words);
    // Extraction gives the text back in logical order.
    const auto text = testing::run("pdftotext -q " + testing::sh(ours) + " -");
    for (const std::string& word : {shalom, olam, salam, kitab}) {
        EXPECT_NE(text.output.find(word), std::string::npos) << word << " in\n" << text.output;
    }
}

}  // namespace
}  // namespace ondrel::render

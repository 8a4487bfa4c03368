#include "src/commands/pdf_engine/export_fonts.hpp"

#include <algorithm>
#include <array>

#include <fontconfig/fontconfig.h>

#include <fstream>
#include <iterator>
#include <set>

#include "core/text/ascii.hpp"
#include "render/shape/font_face.hpp"
#include "render/text/utf8_walk.hpp"

namespace ondrel::app::pdf_engine {
namespace {

void add_family(std::vector<std::string>& families, const std::string& family) {
    const bool known = std::any_of(families.begin(), families.end(), [&](const std::string& f) {
        return text::equals_ignoring_ascii_case(f, family);
    });
    if (!known) families.push_back(family);
}

void add_text_families(std::vector<std::string>& families, const render::TextBody& body) {
    for (const render::ParagraphInput& paragraph : body.paragraphs) {
        if (paragraph.bullet) add_family(families, paragraph.bullet->font_family);
        for (const render::RunInput& run : paragraph.runs) add_family(families, run.font_family);
    }
}

void record(std::vector<std::string>& divergences, const char* name) {
    if (std::find(divergences.begin(), divergences.end(), name) == divergences.end()) divergences.emplace_back(name);
}

template <class Visit>
void visit_text_bodies(const std::vector<render::ShapeWithText>& shapes, int depth, const Visit& visit) {
    if (depth > 64) return;
    for (const render::ShapeWithText& shape : shapes) {
        if (shape.text) visit(*shape.text);
        if (shape.table) {
            for (const render::TableRow& row : shape.table->rows) {
                for (const render::TableCell& cell : row.cells) {
                    if (cell.text) visit(*cell.text);
                }
            }
        }
        if (shape.group) visit_text_bodies(shape.group->children, depth + 1, visit);
    }
}

bool drawn_without_a_glyph(char32_t c) { return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xFEFF; }

std::optional<std::vector<std::uint8_t>> read_font_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::u32string uncovered_characters(std::span<const std::string_view> texts, const render::FontList& fonts,
                                    std::size_t limit) {
    std::vector<render::FontFace> faces;
    for (const render::FontEntry& entry : fonts.entries) {
        if (entry.bold || entry.italic) continue;
        if (auto face = render::FontFace::parse(entry.data, entry.face_index)) faces.push_back(std::move(*face));
    }
    std::set<char32_t> seen;
    std::u32string missing;
    for (const std::string_view text : texts) {
        for (std::size_t i = 0; i < text.size() && missing.size() < limit;) {
            const render::CodePoint cp = render::decode_utf8_at(text, i);
            i += cp.length;
            if (drawn_without_a_glyph(cp.value) || !seen.insert(cp.value).second) continue;
            const bool covered = std::any_of(faces.begin(), faces.end(),
                                             [&](const render::FontFace& f) { return f.nominal_glyph(cp.value) != 0; });
            if (!covered) missing.push_back(cp.value);
        }
    }
    return missing;
}

std::u32string uncovered_characters(const render::SlidesEngineInput& input, const render::FontList& fonts,
                                    std::size_t limit) {
    std::vector<std::string_view> texts;
    for (const render::SlideLayoutInput& slide : input.slides) {
        visit_text_bodies(slide.shapes, 0, [&](const render::TextBody& body) {
            for (const render::ParagraphInput& paragraph : body.paragraphs) {
                if (paragraph.bullet) texts.push_back(paragraph.bullet->text);
                for (const render::RunInput& run : paragraph.runs) texts.push_back(run.text);
            }
        });
    }
    return uncovered_characters(texts, fonts, limit);
}

void add_coverage_fonts(render::FontList& fonts, std::u32string_view characters) {
    if (characters.empty()) return;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return;
    FcCharSet* wanted = FcCharSetCreate();
    for (const char32_t c : characters) FcCharSetAddChar(wanted, static_cast<FcChar32>(c));
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(config, pattern, FcTrue, nullptr, &result);
    if (sorted != nullptr) {
        // Faces are taken in fontconfig's order while some wanted character is still without one.
        for (int i = 0; i < sorted->nfont && FcCharSetCount(wanted) > 0; ++i) {
            FcPattern* font = sorted->fonts[i];
            FcCharSet* charset = nullptr;
            FcChar8* file = nullptr;
            FcChar8* family = nullptr;
            int index = 0;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch ||
                FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
                FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch) {
                continue;
            }
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            FcCharSet* covered = FcCharSetIntersect(wanted, charset);
            const bool useful = covered != nullptr && FcCharSetCount(covered) > 0;
            if (useful) {
                if (auto bytes = read_font_file(reinterpret_cast<const char*>(file))) {
                    render::register_font(fonts, reinterpret_cast<const char*>(family), false, false, std::move(*bytes),
                                          static_cast<std::uint32_t>(std::max(index, 0)));
                    FcCharSet* rest = FcCharSetSubtract(wanted, covered);
                    FcCharSetDestroy(wanted);
                    wanted = rest;
                }
            }
            if (covered != nullptr) FcCharSetDestroy(covered);
        }
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
    FcCharSetDestroy(wanted);
    FcConfigDestroy(config);
}

std::vector<std::string> slide_font_families(const render::SlidesEngineInput& input) {
    std::vector<std::string> families;
    for (const std::string& family : input.fonts) add_family(families, family);
    for (const render::SlideLayoutInput& slide : input.slides) {
        visit_text_bodies(slide.shapes, 0, [&](const render::TextBody& body) { add_text_families(families, body); });
    }
    return families;
}

ExportFonts load_export_fonts(std::span<const std::string> families, const fonts::FontDatabase& database) {
    ExportFonts out;
    for (const std::string& family : families) {
        const auto regular = database.resolve_font_face(family, false, false);
        const auto meta = regular ? database.face_meta(*regular, false, false) : std::unexpected(regular.error());
        auto bytes = meta ? database.read_face_bytes(regular->face) : std::unexpected(meta.error());
        if (!bytes) {
            record(out.divergences, font_unresolved_divergence);
            continue;
        }
        if (regular->fallback_used) record(out.divergences, font_substituted_divergence);
        render::register_font(out.fonts, family, false, false, std::move(*bytes), meta->face_index);

        // A style is registered only when the face that draws the family has a real face for it;
        // otherwise runs in that style use the regular face rather than another family's.
        static constexpr std::array<std::pair<bool, bool>, 3> styles{{{true, false}, {false, true}, {true, true}}};
        for (const auto& [bold, italic] : styles) {
            const auto styled = database.resolve_font_face(family, bold, italic);
            if (!styled || styled->face == regular->face) continue;
            const auto styled_meta = database.face_meta(*styled, bold, italic);
            if (!styled_meta || styled_meta->synthetic_bold || styled_meta->synthetic_italic ||
                styled_meta->family_used != meta->family_used) {
                continue;
            }
            auto styled_bytes = database.read_face_bytes(styled->face);
            if (!styled_bytes) continue;
            render::register_font(out.fonts, family, bold, italic, std::move(*styled_bytes), styled_meta->face_index);
        }
    }
    return out;
}

}  // namespace ondrel::app::pdf_engine

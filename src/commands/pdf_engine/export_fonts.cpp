#include "src/commands/pdf_engine/export_fonts.hpp"

#include <algorithm>
#include <array>

#include "core/text/ascii.hpp"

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

void add_shape_families(std::vector<std::string>& families, const std::vector<render::ShapeWithText>& shapes,
                        int depth) {
    if (depth > 64) return;
    for (const render::ShapeWithText& shape : shapes) {
        if (shape.text) add_text_families(families, *shape.text);
        if (shape.table) {
            for (const render::TableRow& row : shape.table->rows) {
                for (const render::TableCell& cell : row.cells) {
                    if (cell.text) add_text_families(families, *cell.text);
                }
            }
        }
        if (shape.group) add_shape_families(families, shape.group->children, depth + 1);
    }
}

void record(std::vector<std::string>& divergences, const char* name) {
    if (std::find(divergences.begin(), divergences.end(), name) == divergences.end()) divergences.emplace_back(name);
}

}  // namespace

std::vector<std::string> slide_font_families(const render::SlidesEngineInput& input) {
    std::vector<std::string> families;
    for (const std::string& family : input.fonts) add_family(families, family);
    for (const render::SlideLayoutInput& slide : input.slides) add_shape_families(families, slide.shapes, 0);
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

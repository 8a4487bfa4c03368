#pragma once
// The content stream of one PDF page, written item by item from display lists. Colours are
// DeviceRGB, alpha goes through extended graphics states, gradients become shadings and pictures
// image XObjects. Drawing never fails: what cannot be drawn is skipped with a conversion note.
// Small caches of the current colour, line width and alpha keep repeated items from repeating
// state operators; every "Q" an item writes clears them, since the restored state is not tracked.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "render/display_list.hpp"

namespace ondrel::render::pdf {

// The per-document tables display items refer to by key.
struct DisplayTables {
    std::unordered_map<std::uint32_t, GlyphOutline> glyphs;
    std::unordered_map<std::uint32_t, Rgba> glyph_colours;
    std::unordered_map<std::uint32_t, CellTextStyle> cell_styles;
    std::unordered_map<std::uint32_t, std::uint32_t> images;  // key to image object number
};

// How a glyph run reaches the page. The writer's font embedder implements it; without one, glyphs
// are painted as outlines under an invisible standard-font text layer.
class GlyphRunSink {
public:
    virtual ~GlyphRunSink() = default;
    // Writes the run as text in embedded fonts and returns true, or returns false (nothing
    // written) when the run's glyphs must be drawn as outlines.
    virtual bool write_run(class PageContentWriter& writer, const item::GlyphRun& run,
                           const DisplayTables& tables, PdfNotes& notes) = 0;
};

enum class GroupKind : std::uint8_t { Clip = 0, Transform = 1 };

struct AlphaPair {
    std::uint8_t fill = 255;
    std::uint8_t stroke = 255;
    bool operator==(const AlphaPair&) const = default;
};

class PageContentWriter {
public:
    std::string content;
    std::vector<GroupKind> groups;
    std::vector<AlphaPair> alpha_states;  // /GS{i}
    std::vector<std::uint8_t> fonts;      // standard font indices, /F{i}
    std::vector<std::uint32_t> images;    // image object numbers, /Im{i}
    std::vector<std::string> shadings;    // shading dictionaries, /Sh{i}
    std::vector<std::uint32_t> embedded_fonts;  // embedded font ids, /E{i}

    void set_alpha_state(std::uint8_t fill_alpha, std::uint8_t stroke_alpha);
    void set_fill_colour(Rgba colour);
    void set_stroke_style(Rgba colour, double width);
    // Ends the innermost group an item opened.
    void close_group(GroupKind kind, PdfNotes& notes);
    void clear_caches();
    std::optional<AlphaPair> cached_alpha() const { return alpha_; }

    // Position in the list, appended on first use.
    std::size_t font_slot(std::uint8_t standard_font);
    std::size_t embedded_font_slot(std::uint32_t font_id);

    GlyphRunSink* glyph_sink = nullptr;

private:
    std::optional<double> line_width_;
    std::optional<Rgba> fill_colour_;
    std::optional<Rgba> stroke_colour_;
    std::optional<AlphaPair> alpha_;
};

// The flat colour a paint is drawn with, if any (gradients flatten to their first stop).
std::optional<Rgba> solid_colour_of_paint(const Paint& paint, PdfNotes& notes);

// The glyph a placement draws: nothing for a position that is not finite, or (noted) for a key
// missing from the glyph table.
const GlyphOutline* placed_glyph(const GlyphPlacement& placement, const DisplayTables& tables, PdfNotes& notes);

void write_pdf_page_content(PageContentWriter& writer, const DisplayItem& item,
                            const DisplayTables& tables, PdfNotes& notes);

}  // namespace ondrel::render::pdf

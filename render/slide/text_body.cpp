#include "render/slide/text_body.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ondrel::render {
namespace {

// A width no slide text reaches: lines then break only where the text breaks them.
constexpr double unwrapped_width = 1000000;
constexpr std::uint32_t max_columns = 16;

TextLayoutContext layout_context(RenderContext& context) {
    return {*context.font_collection, context.face_cache, context.glyph_outline_table, context.font_list,
            context.color_table};
}

bool has_fonts(const RenderContext& context) {
    return context.font_collection != nullptr && !context.font_collection->entries.empty();
}

// Trial layouts register fonts and glyphs the final drawing may never use: they go to scratch
// tables, and the context's own tables come back untouched whatever the trial did.
class ScratchTables {
public:
    explicit ScratchTables(RenderContext& context)
        : context_(context),
          fonts_(std::exchange(context.font_list, UsedFonts{})),
          glyphs_(std::exchange(context.glyph_outline_table, GlyphTable{})) {}
    ~ScratchTables() {
        context_.font_list = std::move(fonts_);
        context_.glyph_outline_table = std::move(glyphs_);
    }
    ScratchTables(const ScratchTables&) = delete;
    ScratchTables& operator=(const ScratchTables&) = delete;

private:
    RenderContext& context_;
    UsedFonts fonts_;
    GlyphTable glyphs_;
};

ParagraphInput scaled_copy(const ParagraphInput& paragraph, double font_scale, double line_factor) {
    ParagraphInput copy = paragraph;
    copy.line_height_mult *= line_factor;
    for (RunInput& run : copy.runs) run.size_px *= font_scale;
    if (copy.bullet) copy.bullet->size_px *= font_scale;
    return copy;
}

// The line a decoration belongs to: the one its vertical middle falls in, else the last one
// that starts above it.
std::size_t line_of_rect(const ParagraphLayout& layout, const FillRect& rect) {
    const double middle = rect.y + rect.height / 2;
    std::size_t found = 0;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const LineBox& line = layout.lines[i];
        if (middle >= line.y && middle < line.y + line.height) return i;
        if (line.y <= middle) found = i;
    }
    return found;
}

void append_paragraph_lines(const ParagraphLayout& layout, double offset, std::vector<TextLine>& out) {
    const auto moved = [offset](PositionedGlyph g) {
        g.y += offset;
        return g;
    };
    const auto moved_rect = [offset](FillRect r) {
        r.y += offset;
        return r;
    };
    if (layout.lines.empty()) {
        if (layout.glyphs.empty()) return;
        TextLine line{{}, {}, offset, layout.height, 0};
        for (const PositionedGlyph& g : layout.glyphs) line.items.push_back(moved(g));
        for (const FillRect& r : layout.rects) line.rects.push_back(moved_rect(r));
        out.push_back(std::move(line));
        return;
    }
    const std::size_t first = out.size();
    for (const LineBox& box : layout.lines) {
        out.push_back({{}, {}, box.y + offset, box.height, box.x_end - box.x});
    }
    std::size_t current = 0;
    for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
        while (current < layout.lines.size() && layout.lines[current].glyph_end <= i) ++current;
        const std::size_t line = std::min(current, layout.lines.size() - 1);
        out[first + line].items.push_back(moved(layout.glyphs[i]));
    }
    for (const auto* rects : {&layout.shading_rects, &layout.rects}) {
        for (const FillRect& r : *rects) out[first + line_of_rect(layout, r)].rects.push_back(moved_rect(r));
    }
}

// The height the lines of a column take: from the column's top (0 for the first column, else
// its first line's top) to the bottom of its last line.
struct ColumnSpan {
    std::size_t first = 0;
    std::size_t last = 0;
    bool used = false;
};

std::vector<ColumnSpan> column_spans(std::span<const std::uint32_t> assignment, std::uint32_t columns) {
    std::vector<ColumnSpan> spans(columns);
    for (std::size_t i = 0; i < assignment.size(); ++i) {
        ColumnSpan& span = spans[std::min(assignment[i], columns - 1)];
        if (!span.used) span.first = i;
        span.last = i;
        span.used = true;
    }
    return spans;
}

double column_top(std::span<const TextLine> lines, const ColumnSpan& span, std::uint32_t column) {
    return column == 0 ? 0.0 : lines[span.first].top;
}

double column_height(std::span<const TextLine> lines, const ColumnSpan& span, std::uint32_t column) {
    const TextLine& last = lines[span.last];
    return last.top + last.height - column_top(lines, span, column);
}

bool columns_fit(std::span<const TextLine> lines, std::uint32_t columns, double available_height) {
    const std::vector<std::uint32_t> assignment = assign_lines_to_columns(lines, columns, available_height);
    const std::vector<ColumnSpan> spans = column_spans(assignment, columns);
    for (std::uint32_t j = 0; j < columns; ++j) {
        if (spans[j].used && !(column_height(lines, spans[j], j) <= available_height)) return false;
    }
    return true;
}

// The larger of two widths; a NaN on one side gives the other.
double wider(double a, double b) { return std::fmax(a, b); }

double natural_text_width(RenderContext& context, std::span<const ParagraphInput> paragraphs) {
    const ScratchTables scratch(context);
    double widest = 0;
    for (const ParagraphInput& paragraph : paragraphs) {
        const std::vector<TextLine> lines = stack_paragraphs(context, {&paragraph, 1}, unwrapped_width, 1, 1);
        double width = 0;
        for (const TextLine& line : lines) width = wider(width, line.width);
        // The left indent takes room on the line as the right one does.
        width += std::max(paragraph.indent_left_px, 0.0) + std::max(paragraph.indent_right_px, 0.0);
        widest = wider(widest, width);
    }
    return widest;
}

double scale_from_x1000(const std::optional<double>& value, double fallback) {
    if (!value) return fallback;
    if (!std::isfinite(*value)) return 1.0;
    return std::clamp(*value / 100000.0, 0.1, 1.0);
}

}  // namespace

std::vector<TextLine> stack_paragraphs(RenderContext& context, std::span<const ParagraphInput> paragraphs,
                                       double width, double font_scale, double line_factor) {
    std::vector<TextLine> lines;
    if (context.font_collection == nullptr) return lines;
    const bool scaled = !(std::abs(font_scale - 1) < 1e-9 && std::abs(line_factor - 1) < 1e-9);
    TextLayoutContext layout = layout_context(context);
    double offset = 0;
    for (const ParagraphInput& paragraph : paragraphs) {
        const ParagraphLayout laid =
            scaled ? layout_paragraphs(scaled_copy(paragraph, font_scale, line_factor), layout, width, {})
                   : layout_paragraphs(paragraph, layout, width, {});
        append_paragraph_lines(laid, offset, lines);
        offset += laid.height;
    }
    return lines;
}

std::vector<std::uint32_t> assign_lines_to_columns(std::span<const TextLine> lines, std::uint32_t columns,
                                                   double available_height) {
    std::vector<std::uint32_t> out(lines.size(), 0);
    if (columns < 2 || !(available_height > 0)) return out;
    std::uint32_t current = 0;
    double top = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        if (current + 1 < columns && count > 0 && line.top + line.height - top > available_height) {
            ++current;
            count = 0;
            top = line.top;
        }
        out[i] = current;
        ++count;
    }
    return out;
}

double find_shrink_scale(RenderContext& context, std::span<const ParagraphInput> paragraphs, double text_width,
                         double available_height, std::uint32_t columns, double line_factor) {
    if (!(available_height > 0)) return 1.0;
    const ScratchTables scratch(context);
    double scale = 1.0;
    for (int i = 0; i < max_shrink_trials; ++i) {
        scale = 1.0 - 0.05 * i;
        const std::vector<TextLine> lines = stack_paragraphs(context, paragraphs, text_width, scale, line_factor);
        if (columns_fit(lines, std::max<std::uint32_t>(columns, 1), available_height)) return scale;
    }
    return scale;
}

PlacedText place_text_body(RenderContext& context, const TextBody& body, const BoxF& box, double dpi) {
    PlacedText out;
    if (!has_fonts(context)) return out;
    const double emu_per_px = 914400.0 / dpi;
    const std::uint32_t columns =
        body.column_count && *body.column_count > 0 ? std::min(*body.column_count, max_columns) : 1;
    const double spacing =
        static_cast<double>(std::max<std::int64_t>(body.column_spacing_emu.value_or(0), 0)) / emu_per_px;
    const double left = static_cast<double>(body.l_ins_emu) / emu_per_px;
    const double right = static_cast<double>(body.r_ins_emu) / emu_per_px;
    const double top = static_cast<double>(body.t_ins_emu) / emu_per_px;
    const double bottom = static_cast<double>(body.b_ins_emu) / emu_per_px;

    const double column_width = (box.w - left - right - (columns - 1) * spacing) / columns;
    if (!(column_width > 0) || !(box.h > 0)) return out;
    double text_width = column_width;
    if (body.wrap == TextWrap::None) text_width = wider(column_width, natural_text_width(context, body.paragraphs));
    double available = box.h - top - bottom;

    double font_scale = 1, line_factor = 1;
    if (body.autofit) {
        if (const auto* normal = std::get_if<autofit::NormalAutofit>(&*body.autofit)) {
            line_factor = 1.0;
            if (const auto& reduction = normal->line_spacing_reduction_x1000; reduction && std::isfinite(*reduction)) {
                line_factor = std::clamp(1.0 - *reduction / 100000.0, 0.1, 1.0);
            }
            font_scale = normal->font_scale_x1000
                             ? scale_from_x1000(normal->font_scale_x1000, 1.0)
                             : find_shrink_scale(context, body.paragraphs, text_width, available, columns, line_factor);
        }
    }

    const std::vector<TextLine> lines = stack_paragraphs(context, body.paragraphs, text_width, font_scale, line_factor);
    if (lines.empty()) return out;
    if (body.autofit && std::holds_alternative<autofit::ShapeAutofit>(*body.autofit)) {
        const double text_height = (lines.back().top + lines.back().height) / columns;
        if (text_height > available) {
            out.grown = true;
            out.needed_height_px = bottom + top + text_height;
            available = text_height;
        }
    }

    const std::vector<std::uint32_t> assignment = assign_lines_to_columns(lines, columns, available);
    const std::vector<ColumnSpan> spans = column_spans(assignment, columns);
    for (std::uint32_t j = 0; j < columns; ++j) {
        if (!spans[j].used) continue;
        const double column_start = column_top(lines, spans[j], j);
        const double free_space = std::max(available, 0.0) - column_height(lines, spans[j], j);
        double offset = 0;
        if (body.anchor == TextAnchor::Middle) offset = free_space * 0.5;
        if (body.anchor == TextAnchor::Bottom) offset = free_space;
        const double origin_x = box.x + left + j * (column_width + spacing);
        const double origin_y = box.y + top + offset - column_start;
        for (std::size_t i = spans[j].first; i <= spans[j].last; ++i) {
            for (const PositionedGlyph& g : lines[i].items) {
                out.items.push_back({g.x + origin_x, g.y + origin_y, g.glyph_index, g.color_index, g.char_index});
            }
            for (FillRect r : lines[i].rects) {
                r.x += origin_x;
                r.y += origin_y;
                out.rects.push_back(r);
            }
        }
    }
    return out;
}

}  // namespace ondrel::render

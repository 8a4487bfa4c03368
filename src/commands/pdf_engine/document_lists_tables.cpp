// Lists and tables to render input. A list becomes paragraphs that carry their label as a
// leading run; numbering continues across lists that share a numbering id and starts anew for
// each list without one. A table keeps its rows and cells as they are (spans and vertical merges
// are the layout's); a cell without borders of its own takes the table's outer border on the
// table's edge and the inside border elsewhere.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/float.hpp"
#include "src/commands/pdf_engine/document_render_input.hpp"

namespace ondrel::app::pdf_engine {
namespace {

// Half an inch per list level, hanging a quarter inch.
constexpr double list_level_indent_emu = 457200;
constexpr double list_hanging_emu = 228600;

render::CellBorderSide cell_border(const DocRenderContext& ctx, const docs::BorderProperties& border) {
    const double emu = std::round(border.width_eighths_pt * 0.125 * 12700.0);
    return render::CellBorderSide{emu / ctx.emu_per_px(), parse_hex_color(border.color)};
}

std::optional<render::CellBorderSide> side_from(const DocRenderContext& ctx,
                                                const std::optional<docs::BorderProperties>& border) {
    if (!border) return std::nullopt;
    return cell_border(ctx, *border);
}

std::optional<render::CellBorderSet> cell_borders(const DocRenderContext& ctx, const docs::Table& table,
                                                  const docs::TableCell& cell, std::size_t row, std::size_t column,
                                                  std::size_t row_count, std::size_t column_count) {
    if (cell.borders) {
        const docs::TableCellBorders& b = *cell.borders;
        return render::CellBorderSet{side_from(ctx, b.top), side_from(ctx, b.bottom), side_from(ctx, b.left),
                                     side_from(ctx, b.right)};
    }
    if (!table.borders) return std::nullopt;
    const docs::TableBorders& t = *table.borders;
    const auto& top = row == 0 ? t.top : t.inside_h;
    const auto& bottom = row + 1 == row_count ? t.bottom : t.inside_h;
    const auto& left = column == 0 ? t.left : t.inside_v;
    const auto& right = column + 1 == column_count ? t.right : t.inside_v;
    if (!top && !bottom && !left && !right) return std::nullopt;
    return render::CellBorderSet{side_from(ctx, top), side_from(ctx, bottom), side_from(ctx, left),
                                 side_from(ctx, right)};
}

void convert_cell_block(DocRenderContext& ctx, const docs::Block& block, std::vector<render::CellBlock>& out) {
    if (auto paragraph = convert_paragraph_block(ctx, block)) {
        out.push_back({std::move(*paragraph)});
    } else if (const auto* list = std::get_if<docs::List>(&block.value)) {
        for (render::ParagraphInput& item : convert_list(ctx, *list)) out.push_back({std::move(item)});
    } else if (const auto* image = std::get_if<docs::Image>(&block.value)) {
        if (is_floating(*image)) ctx.record(DocDivergence::ImageWrapIgnored);
        out.push_back({render::CellImageInput{image->image_id, image->mime_type, image->width_emu / ctx.emu_per_px(),
                                              image->height_emu / ctx.emu_per_px()}});
    } else if (const auto* table = std::get_if<docs::Table>(&block.value)) {
        out.push_back({render::LayoutTable{table_cell_margins(ctx, *table), convert_table(ctx, *table)}});
    } else {
        ctx.record(DocDivergence::UnmappedBlock);
    }
}

}  // namespace

std::vector<render::ParagraphInput> convert_list(DocRenderContext& ctx, const docs::List& list) {
    if (list.num_id) ctx.record(DocDivergence::ListNumberingIgnored);
    // Nine bullet levels, as many as a list has: with fewer, an item at the deepest level would be
    // numbered instead of bulleted.
    const std::vector<render::ListLevel> levels =
        list.kind == docs::ListKind::Bullet ? render::bullet_levels("\u2022") : std::vector<render::ListLevel>{};
    std::string key;
    if (list.num_id) {
        key = "num:" + std::to_string(*list.num_id);
    } else {
        if (ctx.list_serial < std::numeric_limits<unsigned>::max()) ++ctx.list_serial;
        key = "bloco:" + std::to_string(ctx.list_serial);
    }
    request_font(ctx, ctx.default_family, false, false);

    std::vector<render::ParagraphInput> out;
    out.reserve(list.items.size());
    for (const docs::ListItem& item : list.items) {
        render::RunInput bullet;
        bullet.text = render::list_label(ctx.list_counters, key, item.level, levels);
        bullet.font_family = ctx.default_family;
        bullet.size_px = ctx.default_size_px;
        render::ParagraphInput p = runs_to_paragraph(ctx, item.runs, docs::ParagraphAlignment::Left,
                                                     ctx.default_size_px, false);
        p.indent_left_px = (item.level + 1.0) * list_level_indent_emu / ctx.emu_per_px();
        p.indent_first_line_px = -list_hanging_emu / ctx.emu_per_px();
        apply_spacing(ctx, p, item.space_before_twips, item.space_after_twips, item.line_spacing_twips);
        p.bullet = std::move(bullet);
        out.push_back(std::move(p));
    }
    return out;
}

std::optional<render::CellMargins> table_cell_margins(const DocRenderContext& ctx, const docs::Table& table) {
    if (!table.cell_margins_twips) return std::nullopt;
    const auto px = [&](std::optional<std::uint32_t> twips) -> std::optional<double> {
        if (!twips) return std::nullopt;
        const double clamped = std::min<std::uint32_t>(*twips, 2147483647u);
        return twips_to_px(ctx, clamped);
    };
    const docs::CellMarginsTwips& m = *table.cell_margins_twips;
    return render::CellMargins{px(m.top), px(m.bottom), px(m.left), px(m.right)};
}

std::vector<render::LayoutTableRow> convert_table(DocRenderContext& ctx, const docs::Table& table) {
    if (table.raw_tbl_pr_xml || table.raw_tbl_grid_xml) ctx.record(DocDivergence::TableStructureUnmapped);
    std::vector<render::LayoutTableRow> rows;
    rows.reserve(table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const docs::TableRow& row = table.rows[r];
        if (row.raw_tr_pr_xml || row.raw_sdt_wrapper_xml) ctx.record(DocDivergence::TableStructureUnmapped);
        render::LayoutTableRow out_row;
        out_row.reserve(row.cells.size());
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const docs::TableCell& cell = row.cells[c];
            if (cell.raw_tc_pr_extras_xml || cell.raw_sdt_wrapper_xml) {
                ctx.record(DocDivergence::TableStructureUnmapped);
            }
            render::LayoutTableCell out;
            if (ctx.depth < max_cell_depth) {
                ++ctx.depth;
                for (const docs::Block& block : cell.blocks) convert_cell_block(ctx, block, out.blocks);
                --ctx.depth;
            } else {
                ctx.record(DocDivergence::UnmappedBlock);
            }
            if (cell.shading) out.fill = parse_hex_color(*cell.shading);
            out.column_span = cell.grid_span;
            out.top_border_suppressed = cell.v_merge == docs::VMerge::Continue;
            out.borders = cell_borders(ctx, table, cell, r, c, table.rows.size(), row.cells.size());
            out_row.push_back(std::move(out));
        }
        rows.push_back(std::move(out_row));
    }
    return rows;
}

}  // namespace ondrel::app::pdf_engine

#pragma once
// Small builders of worksheets for the workbook PDF tests, and a one-line text of each drawing
// operation (numbers as the file writes them) so that expected operation lists read as tables.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sheets/model/sheet.hpp"
#include "src/pdf_export/pdf_writer.hpp"

namespace ondrel::app::pdf_export::sheets_test {

inline sheets::Cell text_cell(std::string text) { return sheets::Cell(sheets::CellValue::string(std::move(text))); }
inline sheets::Cell number_cell(double value) { return sheets::Cell(sheets::CellValue::number(value)); }

inline sheets::Cell formatted(sheets::Cell cell, sheets::CellFormat format) {
    cell.format = sheets::make_format(std::move(format));
    return cell;
}

inline sheets::PageBreak page_break(std::uint32_t id) {
    sheets::PageBreak brk;
    brk.id = id;
    return brk;
}

inline sheets::PrintOptions with_headings() {
    sheets::PrintOptions options;
    options.headings = true;
    return options;
}

inline sheets::CellBorders borders_of(std::optional<sheets::BorderEdge> top, std::optional<sheets::BorderEdge> right,
                                      std::optional<sheets::BorderEdge> bottom, std::optional<sheets::BorderEdge> left) {
    sheets::CellBorders borders;
    borders.top = std::move(top);
    borders.right = std::move(right);
    borders.bottom = std::move(bottom);
    borders.left = std::move(left);
    return borders;
}

inline sheets::Sheet sheet_of(std::string name, std::vector<std::vector<sheets::Cell>> rows) {
    sheets::Sheet sheet;
    sheet.name = std::move(name);
    std::vector<sheets::Row> list;
    for (auto& cells : rows) list.push_back(sheets::Row{std::move(cells)});
    sheet.rows = sheets::RowList(std::move(list));
    sheet.rows_loaded = true;
    return sheet;
}

inline std::string color_text(const PdfColor& c) {
    return format_pdf_number(c.r) + "," + format_pdf_number(c.g) + "," + format_pdf_number(c.b);
}

inline std::string font_text(StandardFont font) {
    switch (font) {
        case StandardFont::Helvetica: return "H";
        case StandardFont::HelveticaBold: return "HB";
        case StandardFont::HelveticaOblique: return "HO";
        case StandardFont::HelveticaBoldOblique: return "HBO";
    }
    return "?";
}

inline std::string point_text(const std::pair<double, double>& p) {
    return format_pdf_number(p.first) + " " + format_pdf_number(p.second);
}

// "text 'A' x y size font colour", "fill x y w h colour", "stroke x y w h colour width",
// "path fill=.. stroke=.. width dash closed n=count first .. last".
inline std::string describe(const PdfOp& op) {
    const auto n = [](double v) { return format_pdf_number(v); };
    if (const auto* t = std::get_if<TextOp>(&op)) {
        return "text '" + t->text + "' " + n(t->x) + " " + n(t->y) + " " + n(t->size) + " " + font_text(t->font) + " " +
               color_text(t->color);
    }
    if (const auto* f = std::get_if<FillRectOp>(&op)) {
        return "fill " + n(f->x) + " " + n(f->y) + " " + n(f->width) + " " + n(f->height) + " " + color_text(f->color);
    }
    if (const auto* s = std::get_if<StrokeRectOp>(&op)) {
        return "stroke " + n(s->x) + " " + n(s->y) + " " + n(s->width) + " " + n(s->height) + " " +
               color_text(s->color) + " " + n(s->line_width);
    }
    if (const auto* p = std::get_if<PathOp>(&op)) {
        std::string out = "path";
        out += " fill=" + (p->fill ? color_text(*p->fill) : std::string("-"));
        out += " stroke=" + (p->stroke ? color_text(*p->stroke) + "/" + n(p->stroke_width) : std::string("-"));
        if (p->dash) out += " dash=" + n(p->dash->first) + "/" + n(p->dash->second);
        if (p->closed) out += " closed";
        out += " n=" + std::to_string(p->points.size());
        if (p->points.size() <= 4) {
            for (const auto& point : p->points) out += " " + point_text(point);
        } else {
            out += " " + point_text(p->points[0]) + " " + point_text(p->points[1]) + " .. " +
                   point_text(p->points.back());
        }
        return out;
    }
    return "image";
}

inline std::vector<std::string> describe_all(const std::vector<PdfOp>& ops) {
    std::vector<std::string> out;
    for (const auto& op : ops) out.push_back(describe(op));
    return out;
}

inline std::vector<const TextOp*> texts_on(const PdfPage& page) {
    std::vector<const TextOp*> out;
    for (const auto& op : page.ops) {
        if (const auto* t = std::get_if<TextOp>(&op)) out.push_back(t);
    }
    return out;
}

}  // namespace ondrel::app::pdf_export::sheets_test

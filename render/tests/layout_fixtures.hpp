#pragma once
// What the document layout tests build their inputs from: Carlito registered for the text
// layout, and paragraphs of plain text in it.
#include <string>

#include "render/layout/document_records.hpp"
#include "render/layout/table_records.hpp"
#include "render/tests/test_fonts.hpp"
#include "render/textlayout/paragraph_layout.hpp"

namespace ondrel::render::test {

struct LayoutTables : RenderingTables {
    LayoutTables() { register_font(fonts, "Carlito", false, false, font_bytes(carlito), 0); }
    TextLayoutContext context() { return {fonts, faces, glyphs, used, colors}; }
};

inline ParagraphInput text_paragraph(const std::string& text, double size_px = 16) {
    ParagraphInput p;
    RunInput run;
    run.text = text;
    run.font_family = "Carlito";
    run.size_px = size_px;
    p.runs.push_back(std::move(run));
    return p;
}

// A body paragraph of plain text.
inline LayoutBlock text_block(const std::string& text, bool keep_with_next = false) {
    block::Paragraph p{text_paragraph(text)};
    p.paragraph.keep_with_next = keep_with_next;
    return p;
}

inline CellBlock cell_text(const std::string& text) { return {text_paragraph(text)}; }

inline LayoutTableCell cell(std::optional<double> width, std::vector<CellBlock> blocks = {}) {
    LayoutTableCell c;
    c.width = width;
    c.blocks = std::move(blocks);
    return c;
}

}  // namespace ondrel::render::test

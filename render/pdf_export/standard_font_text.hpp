#pragma once
// Text in the standard PDF fonts: glyph runs painted as filled outlines under an invisible
// Helvetica layer (used when a run's faces cannot be embedded), and cell text typeset in one of
// twelve standard fonts with their published metrics.
#include <cstdint>
#include <string>
#include <string_view>

#include "render/pdf_export/page_content_writer.hpp"

namespace ondrel::render::pdf {

// BaseFont of a standard font index: 4 x class (sans, serif, mono) + 2 italic + 1 bold.
const char* standard_font_name(std::uint8_t index);

// Index for a family name, from words in it (monospaced wins over serif).
std::uint8_t standard_font_index(std::string_view family, bool bold, bool italic);

// Advance of one WinAnsi byte in thousandths of an em; 0 where the font has no glyph.
std::uint16_t standard_font_width(std::uint8_t index, unsigned char byte);

void write_glyph_run_outlines(PageContentWriter& writer, const item::GlyphRun& run,
                              const DisplayTables& tables, PdfNotes& notes);

void write_cell_text(PageContentWriter& writer, const item::CellText& cell,
                     const DisplayTables& tables, PdfNotes& notes);

}  // namespace ondrel::render::pdf

// Text for the standard PDF fonts: WinAnsi encoding, Helvetica widths (no font file is read),
// greedy word wrap, colour texts and Brazilian number formatting shared by the renderers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/pdf_export/pdf_writer.hpp"

namespace ondrel::app::pdf_export {

// The WinAnsi byte of a character; '?' when the encoding has none.
std::uint8_t win_ansi_code(std::uint32_t code_point);

// Whether every character of the text has its own byte in the encoding (control characters and
// the escaped ones count as representable).
bool fits_win_ansi(std::string_view text);

std::string encode_pdf_text(std::string_view text);
double text_width(std::string_view text, double size, bool bold);
std::vector<std::string> wrap_words(std::string_view text, double max_width, double size, bool bold);
std::optional<PdfColor> parse_pdf_color(std::string_view text);
std::string format_grouped_number(double value, unsigned decimals, bool grouping);

// Decodes UTF-8 one scalar at a time; a malformed byte yields U+FFFD and advances one byte.
std::vector<std::uint32_t> utf8_code_points(std::string_view text);

}  // namespace ondrel::app::pdf_export

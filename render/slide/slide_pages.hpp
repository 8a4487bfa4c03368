#pragma once
// A rendered slide as the PDF writer's input: its page, the glyph outlines and colours its text
// refers to, the font files those glyphs came from and its pictures, named by their reference.
#include "render/pdf_export/pdf_file_writer.hpp"
#include "render/slide/slide_renderer.hpp"

namespace ondrel::render::pdf {

// `fonts` is the font collection the slide was rendered with.
DisplayList slide_display_list(RenderOutput&& slide, const FontList& fonts);

}  // namespace ondrel::render::pdf

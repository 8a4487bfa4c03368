#pragma once
// The page setup of a section in the layout's units (EMU; page-border widths in eighths of a
// point and spacing in points, line-numbering distance in twips). Sizes that cannot be laid out
// never stop an export: they fall back to an A4 page or 50-point margins and the context records
// that the geometry was assumed.
#include "docs/model/document.hpp"
#include "render/layout/document_records.hpp"
#include "src/commands/pdf_engine/document_render_input.hpp"

namespace ondrel::app::pdf_engine {

// A4 portrait with 50-point margins, for a document without sections and for sizes that fail.
render::SectionSetup default_page_geometry();

render::SectionSetup section_page_geometry(DocRenderContext& ctx, const docs::SectionProperties& section);

}  // namespace ondrel::app::pdf_engine

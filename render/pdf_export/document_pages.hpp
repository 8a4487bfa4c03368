#pragma once
// A laid-out document as the PDF writer's input: one page per laid-out page, with the glyph
// outlines, colours, font files and pictures its items refer to.
#include "render/layout/document_records.hpp"
#include "render/pdf_export/pdf_file_writer.hpp"
#include "render/textlayout/fonts.hpp"

namespace ondrel::render::pdf {

// `fonts` is the font list the document was laid out with.
DisplayList document_display_list(const LaidOutDocument& document, const FontList& fonts);

// The pictures of a laid-out document, decoded from the bytes the layout carries.
class DocumentImages final : public ImageSource {
public:
    explicit DocumentImages(const LaidOutDocument& document) : document_(document) {}
    PdfImage image(const std::string& name, const std::string& key) override;

private:
    const LaidOutDocument& document_;
};

}  // namespace ondrel::render::pdf

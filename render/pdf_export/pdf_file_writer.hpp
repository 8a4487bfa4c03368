#pragma once
// A complete PDF 1.7 file from display lists: object numbering, images (each embedded once per
// file), fonts, page objects, the page tree, the catalog, the optional information dictionary, the
// cross-reference table and the trailer. It never fails: every problem degrades to a note.
// Content streams and decoded pictures are Flate-compressed. The output depends only on the
// input, so the same lists give the same bytes in any process.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "render/display_list.hpp"
#include "render/pdf_export/page_content_writer.hpp"

namespace ondrel::render::pdf {

struct PdfWriteOptions {
    std::optional<std::string> title{};
    double dpi = 96;
    bool page_per_list = true;  // false: each layer becomes its own page
};

// A picture the image source gives back.
namespace image {
// JPEG bytes passed through: components 1 grey, 3 RGB (YCbCr), 4 CMYK.
struct Jpeg {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t components = 3;
    bool adobe_inverted = false;  // Adobe CMYK files store inverted samples
    std::string bytes;
};
// 8-bit RGB samples row by row, with optional 8-bit alpha (one byte per pixel).
struct Rgb {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string samples;
    std::string alpha;  // empty: opaque
};
struct Unsupported {};
}  // namespace image

using PdfImage = std::variant<image::Jpeg, image::Rgb, image::Unsupported>;

class ImageSource {
public:
    virtual ~ImageSource() = default;
    virtual PdfImage image(const std::string& name, const std::string& key) = 0;
};

struct ImageRef {
    std::string name;
    std::string key;
    std::uint32_t index = 0;  // what the list's Picture items use
};

// A face a glyph run was shaped with: the font file and the face's index in it.
struct FaceBytes {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::uint32_t index = 0;
};

struct DisplayList {
    std::vector<DisplayLayer> layers;
    std::vector<ImageRef> images;
    std::vector<std::pair<std::uint32_t, GlyphOutline>> glyphs;
    std::vector<std::pair<std::uint32_t, Rgba>> glyph_colours;
    std::vector<std::pair<std::uint32_t, CellTextStyle>> cell_styles;
    std::vector<FaceBytes> faces;  // GlyphOutline::face indexes this
};

struct PdfWriteResult {
    std::string pdf;
    std::vector<PdfNote> notes;
    std::size_t page_count = 0;
};

PdfWriteResult write_pdf_file(const std::vector<DisplayList>& lists, const PdfWriteOptions& options,
                              ImageSource* images);

}  // namespace ondrel::render::pdf

// The one place that writes PDF syntax: renderers draw into PdfPage records of operations and hand
// them, with the prepared images, to write_pdf_document, which numbers the objects and writes a
// classic cross-reference table. The output is PDF 1.4 with the four standard Helvetica fonts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ondrel::app::pdf_export {

struct PdfColor {
    double r = 0;
    double g = 0;
    double b = 0;
    bool operator==(const PdfColor&) const = default;
};

enum class StandardFont : std::uint8_t { Helvetica = 0, HelveticaBold = 1, HelveticaOblique = 2, HelveticaBoldOblique = 3 };

inline bool is_bold(StandardFont font) {
    return font == StandardFont::HelveticaBold || font == StandardFont::HelveticaBoldOblique;
}

struct PathOp {
    std::optional<PdfColor> fill;
    std::optional<PdfColor> stroke;
    double stroke_width = 1;
    std::optional<std::pair<double, double>> dash;
    std::vector<std::pair<double, double>> points;
    bool closed = false;
};

struct TextOp {
    std::string text;
    double x = 0;
    double y = 0;
    double size = 11;
    PdfColor color;
    StandardFont font = StandardFont::Helvetica;
};

struct FillRectOp {
    double x = 0, y = 0, width = 0, height = 0;
    PdfColor color;
};

struct StrokeRectOp {
    double x = 0, y = 0, width = 0, height = 0;
    PdfColor color;
    double line_width = 1;
};

struct ImageOp {
    std::size_t index = 0;
    double x = 0, y = 0, width = 0, height = 0;
};

using PdfOp = std::variant<PathOp, TextOp, FillRectOp, StrokeRectOp, ImageOp>;

struct PdfPage {
    std::vector<PdfOp> ops;
    double width = 595;
    double height = 842;
};

enum class PdfImageFilter : std::uint8_t { Dct = 0, FlatePredicted = 1, Flate = 2 };

struct PdfImage {
    std::string data;  // the stream bytes exactly as they go into the file
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PdfImageFilter filter = PdfImageFilter::Dct;
    std::uint8_t components = 3;
};

// At most two decimals, trailing zeros trimmed; NaN and infinities become "0".
std::string format_pdf_number(double value);

std::string write_pdf_document(const std::vector<PdfPage>& pages, const std::vector<PdfImage>& images);

}  // namespace ondrel::app::pdf_export

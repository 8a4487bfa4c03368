// Object numbers are fixed by position: 1 catalog, 2 page tree, 3-6 the fonts, then the images,
// the page objects and the content streams. Every offset is recorded as its object begins.
#include "src/pdf_export/pdf_writer.hpp"

#include <charconv>
#include <cmath>
#include <fmt/format.h>

#include "src/pdf_export/text_metrics.hpp"

namespace ondrel::app::pdf_export {

namespace {

constexpr const char* kPdfBaseFonts[] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"};

// Appends the number in place, in format_pdf_number's form: content streams of workbooks hold
// hundreds of thousands of numbers, and a temporary string for each dominated the export's time.
void append_number(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += '0';
        return;
    }
    // to_chars rounds as printf's "%.2f" does and is several times faster.
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (error != std::errc{}) end = buffer;
    while (end != buffer && end[-1] == '0') --end;
    while (end != buffer && end[-1] == '.') --end;
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    if (text.empty() || text == "-") {
        out += '0';
        return;
    }
    out += text;
}

// Each number followed by one space.
template <class... Numbers>
void append_numbers(std::string& out, Numbers... values) {
    ((append_number(out, values), out += ' '), ...);
}

void append_rgb(std::string& out, const PdfColor& c) { append_numbers(out, c.r, c.g, c.b); }

struct ContentWriter {
    std::string& out;
    std::size_t image_count;

    void operator()(const FillRectOp& op) const {
        append_rgb(out, op.color);
        out += "rg ";
        append_numbers(out, op.x, op.y, op.width, op.height);
        out += "re f\n";
    }
    void operator()(const StrokeRectOp& op) const {
        append_rgb(out, op.color);
        out += "RG ";
        append_numbers(out, op.line_width);
        out += "w ";
        append_numbers(out, op.x, op.y, op.width, op.height);
        out += "re S\n";
    }
    void operator()(const ImageOp& op) const {
        // An operation naming a missing image would make the content stream invalid: leave it out.
        if (op.index >= image_count) return;
        out += "q ";
        append_numbers(out, op.width);
        out += "0 0 ";
        append_numbers(out, op.height, op.x, op.y);
        out += "cm /Im" + std::to_string(op.index) + " Do Q\n";
    }
    void operator()(const TextOp& op) const {
        out += "BT /F";
        out += static_cast<char>('1' + static_cast<int>(op.font));
        out += ' ';
        append_numbers(out, op.size);
        out += "Tf ";
        append_rgb(out, op.color);
        out += "rg ";
        append_numbers(out, op.x, op.y);
        out += "Td (";
        out += encode_pdf_text(op.text);
        out += ") Tj ET\n";
    }
    void operator()(const PathOp& op) const {
        if (op.points.empty()) return;
        out += "q ";
        if (op.fill) {
            append_rgb(out, *op.fill);
            out += "rg ";
        }
        if (op.stroke) {
            append_rgb(out, *op.stroke);
            out += "RG ";
            append_numbers(out, op.stroke_width);
            out += "w ";
        }
        if (op.dash) {
            out += '[';
            append_number(out, op.dash->first);
            out += ' ';
            append_number(out, op.dash->second);
            out += "] 0 d ";
        }
        for (std::size_t i = 0; i < op.points.size(); ++i) {
            const auto& [x, y] = op.points[i];
            if (i != 0) out += ' ';
            append_numbers(out, x);
            append_number(out, y);
            out += i == 0 ? " m" : " l";
        }
        if (op.closed) out += " h";
        out += op.fill && op.stroke ? " B" : op.fill ? " f" : " S";
        out += " Q\n";
    }
};

std::string image_filter_text(const PdfImage& image) {
    switch (image.filter) {
    case PdfImageFilter::Dct: return "/DCTDecode";
    case PdfImageFilter::FlatePredicted:
        return fmt::format("/FlateDecode /DecodeParms << /Predictor 15 /Colors {} /BitsPerComponent 8 /Columns {} >>",
                           static_cast<unsigned>(image.components), image.width);
    case PdfImageFilter::Flate: break;
    }
    return "/FlateDecode";
}

}  // namespace

std::string format_pdf_number(double value) {
    std::string text;
    append_number(text, value);
    return text;
}

std::string write_pdf_document(const std::vector<PdfPage>& given_pages, const std::vector<PdfImage>& images) {
    const std::vector<PdfPage> default_pages(1);
    const auto& pages = given_pages.empty() ? default_pages : given_pages;
    const std::size_t image_count = images.size();
    const std::size_t page_count = pages.size();
    const std::size_t first_page_object = 7 + image_count;
    const std::size_t first_content_object = first_page_object + page_count;

    std::string out = "%PDF-1.4\n\x25\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    auto begin_object = [&](std::size_t number) {
        offsets.push_back(out.size());
        out += std::to_string(number) + " 0 obj\n";
    };

    begin_object(1);
    out += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    begin_object(2);
    out += "<< /Type /Pages /Kids [";
    for (std::size_t p = 0; p < page_count; ++p) {
        out += (p == 0 ? "" : " ") + std::to_string(first_page_object + p) + " 0 R";
    }
    out += "] /Count " + std::to_string(page_count) + " >>\nendobj\n";
    for (std::size_t f = 0; f < 4; ++f) {
        begin_object(3 + f);
        out += fmt::format("<< /Type /Font /Subtype /Type1 /BaseFont /{} /Encoding /WinAnsiEncoding >>\nendobj\n",
                           kPdfBaseFonts[f]);
    }
    for (std::size_t i = 0; i < image_count; ++i) {
        const auto& image = images[i];
        begin_object(7 + i);
        out += fmt::format(
            "<< /Type /XObject /Subtype /Image /Width {} /Height {} /ColorSpace {} /BitsPerComponent 8 /Filter {} "
            "/Length {} >>\nstream\n",
            image.width, image.height, image.components == 1 ? "/DeviceGray" : "/DeviceRGB", image_filter_text(image),
            image.data.size());
        out += image.data;
        out += "\nendstream\nendobj\n";
    }

    std::string resources = "/Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R >>";
    if (image_count > 0) {
        resources += " /XObject << ";
        for (std::size_t i = 0; i < image_count; ++i) resources += fmt::format("/Im{} {} 0 R ", i, 7 + i);
        resources += ">>";
    }
    resources += " >>";

    for (std::size_t p = 0; p < page_count; ++p) {
        begin_object(first_page_object + p);
        out += fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {} {}] {} /Contents {} 0 R >>\nendobj\n",
                           format_pdf_number(pages[p].width), format_pdf_number(pages[p].height), resources,
                           first_content_object + p);
    }
    for (std::size_t p = 0; p < page_count; ++p) {
        std::string content;
        for (const auto& op : pages[p].ops) std::visit(ContentWriter{content, image_count}, op);
        begin_object(first_content_object + p);
        out += fmt::format("<< /Length {} >>\nstream\n", content.size());
        out += content;
        out += "endstream\nendobj\n";
    }

    const std::size_t xref_offset = out.size();
    const std::size_t entries = offsets.size() + 1;
    out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", entries);
    for (const auto offset : offsets) out += fmt::format("{:010} 00000 n \n", offset);
    out += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF", entries, xref_offset);
    return out;
}

}  // namespace ondrel::app::pdf_export

#include "render/pdf_export/pdf_page_object.hpp"

#include "render/pdf_export/pdf_primitives.hpp"

namespace ondrel::render::pdf {

std::string write_pdf_page_object(const PageObjectInput& page) {
    std::string out = "<< /Type /Page /Parent " + std::to_string(page.parent) + " 0 R /MediaBox [0 0 ";
    append_number(out, page.width_pt);
    out += ' ';
    append_number(out, page.height_pt);
    out += "] /Contents " + std::to_string(page.contents) + " 0 R /Resources << /ProcSet [/PDF /Text /ImageC]";
    if (!page.image_objects.empty()) {
        out += " /XObject <<";
        for (std::size_t i = 0; i < page.image_objects.size(); ++i) {
            out += " /Im" + std::to_string(i) + ' ' + std::to_string(page.image_objects[i]) + " 0 R";
        }
        out += " >>";
    }
    // Every font the content names has its object: the caller hands one number per font.
    if (!page.font_objects.empty() || !page.embedded_font_objects.empty()) {
        out += " /Font <<";
        for (std::size_t i = 0; i < page.font_objects.size(); ++i) {
            out += " /F" + std::to_string(i) + ' ' + std::to_string(page.font_objects[i]) + " 0 R";
        }
        for (std::size_t i = 0; i < page.embedded_font_objects.size(); ++i) {
            out += " /E" + std::to_string(i) + ' ' + std::to_string(page.embedded_font_objects[i]) + " 0 R";
        }
        out += " >>";
    }
    if (!page.shadings.empty()) {
        out += " /Shading <<";
        for (std::size_t i = 0; i < page.shadings.size(); ++i) {
            out += " /Sh" + std::to_string(i) + ' ' + page.shadings[i];
        }
        out += " >>";
    }
    if (!page.alpha_states.empty()) {
        out += " /ExtGState <<";
        for (std::size_t i = 0; i < page.alpha_states.size(); ++i) {
            out += " /GS" + std::to_string(i) + " << /Type /ExtGState /ca ";
            append_number(out, page.alpha_states[i].fill / 255.0);
            out += " /CA ";
            append_number(out, page.alpha_states[i].stroke / 255.0);
            out += " >>";
        }
        out += " >>";
    }
    out += " >> >>";
    return out;
}

}  // namespace ondrel::render::pdf

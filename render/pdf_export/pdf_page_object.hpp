#pragma once
// The dictionary of one page: parent, media box, content stream and the resources its content
// names (/Im, /F, /Sh, /GS, each numbered from 0 in first-use order).
#include <cstdint>
#include <string>
#include <vector>

#include "render/pdf_export/page_content_writer.hpp"

namespace ondrel::render::pdf {

struct PageObjectInput {
    std::uint32_t parent = 0;
    std::uint32_t contents = 0;
    double width_pt = 0;
    double height_pt = 0;
    std::vector<std::uint32_t> image_objects;  // /Im{i}
    std::vector<std::uint32_t> font_objects;   // /F{i}, one per font the content names
    std::vector<std::uint32_t> embedded_font_objects;  // /E{i}: embedded faces
    std::vector<std::string> shadings;         // /Sh{i}, inline
    std::vector<AlphaPair> alpha_states;       // /GS{i}
};

std::string write_pdf_page_object(const PageObjectInput& page);

}  // namespace ondrel::render::pdf

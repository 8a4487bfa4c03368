// The word-processor document renderer of the PDF export: flows the body blocks onto pages with its
// own fixed layout (Helvetica family, sizes by kind of block, line height 1.3 × size), draws the
// header and footer line and logo on every page, and reports what it cannot show as warnings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docs/model/document.hpp"
#include "src/pdf_export/export_warnings.hpp"
#include "src/pdf_export/pdf_writer.hpp"

namespace ondrel::app::pdf_export {

struct PageGeometry {
    double width = 595;
    double height = 842;
    double margin_left = 50;
    double margin_right = 50;
    double margin_top = 50;
    double margin_bottom = 50;
    double header_y = 812;
    double footer_y = 22;
};

struct PageLogo {
    std::size_t image_index = 0;
    double width = 0;
    double height = 0;
};

struct DocsRenderer {
    std::optional<PageLogo> header_logo;
    std::optional<PageLogo> footer_logo;
    std::vector<PdfPage> pages;
    std::vector<PdfImage> images;
    WarningList warnings;
    std::vector<PageGeometry> section_geometries;
    std::optional<std::string> header_text;
    std::optional<std::string> footer_text;
    PageGeometry geometry;
    double cursor = 0;
    std::size_t section_index = 0;
    bool page_count_needed = false;

    PdfPage& current_page();
    double content_width() const;
};

struct DocsPdf {
    std::string bytes;
    WarningList warnings;
};

// The four bytes that stand for the page count until the last page is known.
inline constexpr std::string_view kPageCountMarker{"\0NP\0", 4};

DocsPdf export_docs_pdf(const docs::Document& document);
// The drawn pages, images and warnings of a document, before the file is written.
DocsRenderer render_docs_pages(const docs::Document& document);
PageGeometry page_geometry_for_section(const docs::SectionProperties* properties);

// Headers, footers and page fields.
std::string runs_text(const std::vector<docs::Run>& runs, bool literal);
void block_text_lines(const std::vector<docs::Block>& blocks, bool literal, std::vector<std::string>& lines);
std::optional<std::string> first_text_line(const std::vector<docs::Block>& blocks);
const docs::Image* find_first_image(const std::vector<docs::Block>& blocks);
// The drawn size of a picture: its own size (or 0.75 point per pixel when it has none), scaled down
// to the width and then to the height limit.
std::pair<double, double> fit_picture(const docs::Image& image, const PdfImage& prepared, double max_width,
                                      double max_height);
std::optional<PageLogo> prepare_page_logo(DocsRenderer& renderer, const docs::Image* image, bool for_header);
std::string substitute_page_fields(std::string_view text, std::size_t page_number);
void start_new_page(DocsRenderer& renderer);

// Paragraph lines and tables.
enum class BlockAlignment : std::uint8_t { Left, Center, Right, Justify, None };
void layout_text_block(DocsRenderer& renderer, const std::vector<docs::Run>& runs, BlockAlignment alignment,
                       double default_size, bool bold, double indent, const std::optional<std::string>& prefix);
void layout_table(DocsRenderer& renderer, const docs::Table& table);

}  // namespace ondrel::app::pdf_export

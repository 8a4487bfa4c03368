// Any bytes through the PDF reader: opening (with no password and with one), listing the pages,
// and converting every page's content into runs, rules and images (fonts, CMaps, images and forms
// included); the bytes are also read as a CMap program. Then through the import's page extraction,
// with each page's lines, reading order and paragraph runs. Errors are fine; crashes, hangs and
// unbounded memory are not.
#include "docs/pdf/extracao.hpp"
#include "docs/pdf/reconstrucao.hpp"
#include "docs/pdf/tipos.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace pdf = ondrel::docs::pdf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)pdf::parse_cmap(bytes);
    for (const auto& password : {std::optional<std::string>(), std::optional<std::string>("senha")}) {
        auto file = pdf::read_xref_and_trailer(bytes, password, pdf::Clock::now() + std::chrono::seconds(10));
        if (!file) continue;
        auto pages = pdf::collect_pages(*file);
        if (!pages) continue;
        for (const auto& page : *pages) (void)pdf::build_page_content(*file, page);
        (void)pdf::declared_page_count(*file);
    }
    auto imported = pdf::open_pdf_document(bytes, std::nullopt, pdf::Clock::now() + std::chrono::seconds(10), {});
    if (!imported) return 0;
    const float threshold = pdf::order_tolerance(pdf::body_text_size(imported->pages));
    for (const pdf::PdfPageContent& page : imported->pages) {
        std::vector<pdf::LayoutItem> items;
        for (pdf::TextLine& line : pdf::build_text_lines(page.runs)) items.push_back({std::move(line)});
        std::vector<std::size_t> region(items.size());
        for (std::size_t i = 0; i < region.size(); ++i) region[i] = i;
        std::uint32_t counter = 0;
        std::vector<pdf::ColumnAssignment> order;
        pdf::segment_reading_order(items, std::move(region), threshold, counter, order);
        for (const pdf::LayoutItem& item : items) {
            const auto& line = std::get<pdf::TextLine>(item.value);
            (void)pdf::build_paragraph_runs(std::span(&line, 1), pdf::list_marker_kind(line.fragments.front()) != pdf::ListMarkerKind::None);
            (void)pdf::is_heading_block(std::span(&line, 1), threshold);
        }
    }
    return 0;
}

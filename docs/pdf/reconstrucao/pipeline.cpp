// The reconstruction of an imported PDF, step by step over all pages: the body size; per page the
// ruled tables and the lines of the text outside them; running headers, footers and page numbers
// removed across pages; per page the reading order and the paragraphs, lists, tables and images;
// then heading and list levels and split paragraphs joined over the whole document.
//
// The import's deadline is checked before every page of every per-page step and between the
// document-wide steps: a file built to make table detection or the reading order slow cannot hold
// an import past its time budget.
#include <algorithm>
#include <numeric>

#include "docs/pdf/reconstrucao.hpp"

namespace ondrel::docs::pdf {

namespace {

PdfResult<void> check_reconstruction_deadline(Clock::time_point deadline) {
    if (Clock::now() > deadline) return std::unexpected(PdfError::tempo_esgotado());
    return {};
}

std::vector<LayoutItem> page_items(PageLayout& layout, const PdfPageContent& page) {
    std::vector<LayoutItem> items;
    items.reserve(layout.lines.size() + layout.frames.size() + page.images.size());
    for (TextLine& line : layout.lines) items.push_back({std::move(line)});
    for (TableFrame& frame : layout.frames) {
        LayoutItem::Table table{std::move(frame), {}};
        for (const TextFragment& fragment : layout.table_fragments) {
            if (lies_inside_frame(table.frame, fragment)) table.fragments.push_back(fragment);
        }
        items.push_back({std::move(table)});
    }
    for (std::size_t i = 0; i < page.images.size(); ++i) {
        const PageImage& image = page.images[i];
        items.push_back({LayoutItem::Image{{image.left, image.right, image.top, image.bottom}, i}});
    }
    return items;
}

}  // namespace

PdfResult<std::vector<ImportedBlock>> reconstruct_document(std::span<const PdfPageContent> pages,
                                                           Clock::time_point deadline) {
    const float body_size = body_text_size(pages);

    std::vector<PageLayout> layouts;
    layouts.reserve(pages.size());
    for (const PdfPageContent& page : pages) {
        if (auto ok = check_reconstruction_deadline(deadline); !ok) return std::unexpected(ok.error());
        PageLayout layout;
        layout.frames = detect_table_frames(page.rules);
        layout.page_height = page.page_size[1];
        std::vector<TextFragment> free_fragments;
        for (const TextFragment& fragment : page.runs) {
            const bool in_table = std::ranges::any_of(
                layout.frames, [&](const TableFrame& frame) { return lies_inside_frame(frame, fragment); });
            (in_table ? layout.table_fragments : free_fragments).push_back(fragment);
        }
        layout.lines = build_text_lines(std::move(free_fragments));
        layouts.push_back(std::move(layout));
    }
    if (auto ok = check_reconstruction_deadline(deadline); !ok) return std::unexpected(ok.error());
    strip_running_text(layouts);

    const float tolerance = order_tolerance(body_size);
    std::vector<AssembledBlock> assembled;
    for (std::size_t p = 0; p < layouts.size(); ++p) {
        if (auto ok = check_reconstruction_deadline(deadline); !ok) return std::unexpected(ok.error());
        const std::vector<LayoutItem> items = page_items(layouts[p], pages[p]);
        std::vector<std::size_t> region(items.size());
        std::iota(region.begin(), region.end(), std::size_t{0});
        std::uint32_t counter = 0;
        std::vector<ColumnAssignment> order;
        order.reserve(items.size());
        segment_reading_order(items, std::move(region), tolerance, counter, order);
        assemble_blocks(items, order, p, body_size, assembled);
        layouts[p] = {};
    }
    if (auto ok = check_reconstruction_deadline(deadline); !ok) return std::unexpected(ok.error());
    auto finished = finish_blocks(std::move(assembled), body_size);
    if (auto ok = check_reconstruction_deadline(deadline); !ok) return std::unexpected(ok.error());
    return join_split_paragraphs(std::move(finished));
}

}  // namespace ondrel::docs::pdf

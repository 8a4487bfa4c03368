#pragma once
// Breaking a run of measured blocks into pages of one column: greedily, honouring blocks that
// must begin a page, moving a break back over blocks that keep with their successor, and
// splitting paragraphs at line boundaries so that a page is filled to its last line that fits.
#include <cstdint>
#include <span>
#include <vector>

#include "render/textlayout/paragraph_layout.hpp"

namespace ondrel::render {

// A new page begins at `block` (counted from the start of the run), at its line `line` when the
// block is a paragraph that continues from the previous page. `free` is the room the page
// before it leaves empty (0 when the page height is not positive).
struct PageBreak {
    std::uint64_t block = 0;
    double free = 0;
    std::uint64_t line = 0;

    bool operator==(const PageBreak&) const = default;
};

struct FlowUnit {
    double height = 0;  // negative counts as 0
    bool forced = false;  // must begin a page
    bool keep_with_next = false;
    // The block's lines when it may be split between them; null for blocks that are never split.
    const std::vector<LineBox>* lines = nullptr;
    // Empty space at the block's bottom (a paragraph's space after) that may hang below the
    // page's last line, as in other word processors; the next block still starts below it.
    double trailing_space = 0;
};

// The breaks of a run: one per page after the first. A page holds at least one block (or one
// line of a paragraph), so a block taller than the page stands alone and overflows; with a page
// height of 0 or less only forced breaks cut.
std::vector<PageBreak> break_pages(std::span<const FlowUnit> units, double page_height);

// The same for blocks that are never split and never kept with the next one.
std::vector<PageBreak> compute_page_breaks(std::span<const double> heights, double page_height,
                                           std::span<const std::uint64_t> forced);

}  // namespace ondrel::render

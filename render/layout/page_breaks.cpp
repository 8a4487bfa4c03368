// Greedy page breaking. A break that lands right after blocks that keep with their successor
// moves back over them, and the next page is then filled again from its new first block, so that
// moving a chain never pushes the end of a page past its bottom. A chain longer than a page
// breaks where the page is full. A paragraph that does not fit
// the rest of a page leaves the lines that fit on it and continues on the next page; on an empty
// page it keeps at least one line.
#include "render/layout/page_breaks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ondrel::render {

namespace {

class Breaker {
public:
    Breaker(std::span<const FlowUnit> units, double page_height)
        : units_(units), page_height_(page_height),
          limit_(page_height > 0 ? page_height : std::numeric_limits<double>::infinity()) {}

    std::vector<PageBreak> run() {
        std::uint64_t j = 0;
        while (j < units_.size()) {
            const FlowUnit& unit = units_[j];
            const std::uint64_t first_line = j == start_block_ ? start_line_ : 0;
            const double h = piece_height(unit, first_line);
            if (unit.forced && first_line == 0) {
                if (holds_) begin_page(j, 0);
                if (h == 0) {  // an empty forced block leaves the page empty
                    ++j;
                    continue;
                }
            }
            const double hanging =
                std::isfinite(unit.trailing_space) ? std::clamp(unit.trailing_space, 0.0, h) : 0.0;
            if (used_ + h - hanging <= limit_) {
                add(h);
                ++j;
                continue;
            }
            if (const std::uint64_t cut = fitting_lines(unit, first_line); cut > first_line) {
                add(line_top(unit, cut) - line_top(unit, first_line));
                begin_page(j, cut);
                continue;
            }
            if (!holds_) {  // alone on its page: overflows
                add(h);
                ++j;
                continue;
            }
            // Blocks that keep with this one go with it. A chain that reaches back to the page's
            // first block cannot be kept on any page: moving it would leave one block per page,
            // so the page breaks where it is full.
            std::uint64_t b = j;
            while (b > start_block_ + 1 && units_[b - 1].keep_with_next) --b;
            if (b == start_block_ + 1 && units_[start_block_].keep_with_next) b = j;
            begin_page(b, 0);
            j = b;
        }
        return std::move(breaks_);
    }

private:
    static double line_top(const FlowUnit& unit, std::uint64_t line) {
        return line == 0 ? 0.0 : (*unit.lines)[line].y;
    }

    static double piece_height(const FlowUnit& unit, std::uint64_t first_line) {
        // A height that is not a number (a picture of broken size) takes no room.
        const double h = std::isfinite(unit.height) ? std::max(unit.height, 0.0) : 0.0;
        return first_line == 0 ? h : std::max(h - line_top(unit, first_line), 0.0);
    }

    // The end of the lines from `first` that fit the rest of the page (at least one on an empty
    // page); `first` when none fits or the block cannot be split.
    std::uint64_t fitting_lines(const FlowUnit& unit, std::uint64_t first) const {
        if (unit.lines == nullptr || page_height_ <= 0) return first;
        const std::vector<LineBox>& lines = *unit.lines;
        const double room = limit_ - used_;
        const double top = line_top(unit, first);
        std::uint64_t end = first;
        while (end + 1 < lines.size() && lines[end + 1].y - top <= room) ++end;
        if (end == first && !holds_ && first + 1 < lines.size()) end = first + 1;
        return end;
    }

    void add(double h) {
        used_ += h;
        holds_ = true;
    }

    void begin_page(std::uint64_t block, std::uint64_t line) {
        const double free = page_height_ > 0 ? std::max(page_height_ - page_used(block, line), 0.0) : 0.0;
        breaks_.push_back({block, free, line});
        start_block_ = block;
        start_line_ = line;
        used_ = 0;
        holds_ = false;
    }

    // The height of the page that ends before (block, line), added up again because a moved
    // break ends the page earlier than the greedy pass had filled it.
    double page_used(std::uint64_t block, std::uint64_t line) const {
        double sum = 0;
        for (std::uint64_t k = start_block_; k < block && k < units_.size(); ++k) {
            sum += piece_height(units_[k], k == start_block_ ? start_line_ : 0);
        }
        if (line > 0 && block < units_.size()) {
            const FlowUnit& unit = units_[block];
            sum += line_top(unit, line) - line_top(unit, block == start_block_ ? start_line_ : 0);
        }
        return sum;
    }

    std::span<const FlowUnit> units_;
    double page_height_;
    double limit_;
    std::vector<PageBreak> breaks_;
    std::uint64_t start_block_ = 0;
    std::uint64_t start_line_ = 0;
    double used_ = 0;
    bool holds_ = false;
};

}  // namespace

std::vector<PageBreak> break_pages(std::span<const FlowUnit> units, double page_height) {
    return Breaker(units, page_height).run();
}

std::vector<PageBreak> compute_page_breaks(std::span<const double> heights, double page_height,
                                           std::span<const std::uint64_t> forced) {
    std::vector<FlowUnit> units(heights.size());
    for (std::size_t i = 0; i < heights.size(); ++i) units[i].height = heights[i];
    for (const std::uint64_t f : forced) {
        if (f < units.size()) units[f].forced = true;
    }
    return break_pages(units, page_height);
}

}  // namespace ondrel::render

// Column breaking walks the blocks once, section by section inside each page group; a
// keep-with-next chain that overflows a column sends the walk back to the chain's first block.
// Balancing repeats a trial fill with a growing target until every block fits in the columns or
// the target reaches the room left on the page.
#include "render/layout/column_breaks.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace ondrel::render {
namespace {

constexpr double tolerance = 0.5;

class ColumnBreaker {
public:
    explicit ColumnBreaker(const PaginationInput& in)
        : in_(in), n_(in.block_heights.size()),
          page_breaks_(in.page_breaks.begin(), in.page_breaks.end()),
          column_breaks_(in.column_breaks.begin(), in.column_breaks.end()) {
        plan_.placements.assign(n_, {});
    }

    PagePlan run() {
        for (std::size_t g = 0; g < in_.page_groups.size(); ++g) group(g);
        if (plan_.page_first_blocks.empty()) push_page(0, 0);
        return std::move(plan_);
    }

private:
    double height(std::uint64_t block, std::uint64_t column) const {
        if (in_.column_heights != nullptr) {
            const auto found = in_.column_heights->find(block);
            if (found != in_.column_heights->end() && column < found->second.size()) return found->second[column];
        }
        return in_.block_heights[block];
    }

    bool keeps(std::uint64_t block) const {
        return block < in_.keep_with_next.size() && in_.keep_with_next[block] == 1;
    }

    void push_page(std::uint64_t first, std::uint64_t section) {
        plan_.page_first_blocks.push_back(first);
        plan_.page_sections.push_back(section);
        plan_.separators.emplace_back();
    }

    void group(std::size_t g) {
        const PageGroup& group = in_.page_groups[g];
        const std::uint64_t start = std::min<std::uint64_t>(group.first_block, n_);
        const std::uint64_t end =
            g + 1 < in_.page_groups.size() ? std::min<std::uint64_t>(n_, in_.page_groups[g + 1].first_block) : n_;
        const bool any_page = !plan_.page_first_blocks.empty();
        if (group.first_block >= end && any_page) return;
        if (group.start_parity != 2 && any_page) {
            const bool even_count = plan_.page_first_blocks.size() % 2 == 0;
            if ((group.start_parity == 1 && even_count) || (group.start_parity == 0 && !even_count)) {
                push_page(start, plan_.page_sections.back());
            }
        }
        push_page(start, group.first_section);

        const std::uint64_t last_section =
            g + 1 < in_.page_groups.size() ? in_.page_groups[g + 1].first_section : in_.section_count;
        const std::uint64_t sections = std::max<std::uint64_t>(last_section, group.first_section + 1) - group.first_section;
        double region = 0;
        for (std::uint64_t k = 0; k < sections; ++k) {
            const std::uint64_t s = group.first_section + k;
            std::uint64_t from = start;
            if (k > 0) from = std::clamp(in_.section_first_blocks[s], start, std::max(start, end));
            std::uint64_t to = end;
            if (k + 1 < sections) to = std::clamp(in_.section_first_blocks[s + 1], from, std::max(from, end));
            region = section(group, s, from, std::max(from, to), k + 1 < sections, region, start);
        }
    }

    // Lays one section out below `region` on the current page; gives the section's bottom.
    double section(const PageGroup& group, std::uint64_t s, std::uint64_t from, std::uint64_t to, bool followed,
                   double region, std::uint64_t group_start) {
        const ColumnSection& cs = in_.sections[s];
        const std::uint64_t columns = std::max<std::uint64_t>(cs.column_count, 1);
        const bool separators = columns >= 2 && cs.separator;
        const double body = group.body_height;
        double top = region;  // J
        std::uint64_t column = 0;
        double pen = top;
        std::uint64_t column_first = from;  // f
        double bottom = top;                // M
        double before_column = top;         // A
        bool column_broken = false;
        std::uint64_t balance_from = from;  // b0

        const auto close_page = [&] {
            if (separators) plan_.separators.back().push_back({s, top, body});
        };
        const auto new_page = [&](std::uint64_t first) {
            close_page();
            push_page(first, group.first_section);
            column = 0;
            top = 0;
            bottom = 0;
            pen = 0;
        };

        for (std::uint64_t t = from; t < to;) {
            bool moved = false;
            if (t != group_start && page_breaks_.contains(t) && plan_.page_first_blocks.back() != t) {
                new_page(t);
                moved = true;
            } else if (t != from && column_breaks_.contains(t) && t != column_first) {
                column_broken = true;
                if (column + 1 < columns) {
                    ++column;
                    pen = top;
                } else {
                    new_page(t);
                }
                moved = true;
            } else {
                const double h = height(t, column);
                if (pen > top + tolerance && pen + h > body + tolerance) {
                    if (t > column_first + 1) {
                        std::uint64_t p = t;
                        while (keeps(p - 1) && !page_breaks_.contains(p) && !column_breaks_.contains(p)) {
                            if (p - 1 <= column_first + 1) {
                                p = column_first + 1;
                                break;
                            }
                            --p;
                        }
                        if (p < t) {
                            t = p;
                            bottom = std::max(before_column, plan_.placements[p].y);
                        }
                    }
                    if (column + 1 < columns) {
                        ++column;
                        pen = top;
                    } else {
                        new_page(t);
                    }
                    moved = true;
                }
            }
            plan_.placements[t] = {column, pen};
            if (moved) {
                column_first = t;
                before_column = bottom;
            }
            if (plan_.page_first_blocks.back() == t) {
                balance_from = t;
                column_broken = false;
            }
            pen += height(t, column);
            bottom = std::max(bottom, pen);
            ++t;
        }

        double end_bottom = bottom;
        if (columns >= 2 && cs.equal_columns && followed && !column_broken) {
            end_bottom = balance(balance_from, to, columns, top, body);
        }
        if (separators) plan_.separators.back().push_back({s, top, end_bottom});
        return end_bottom;
    }

    double balance(std::uint64_t from, std::uint64_t to, std::uint64_t columns, double top, double body) {
        double total = 0;
        for (std::uint64_t b = from; b < to; ++b) total += in_.block_heights[b];
        const double room = std::max(body - top, 0.0);
        double target = std::min(total / static_cast<double>(columns), room);
        std::vector<BlockPlacement> trial(to - from);
        while (true) {
            std::uint64_t column = 0;
            double fill = 0;
            double tallest = 0;
            double excess = std::numeric_limits<double>::infinity();
            for (std::uint64_t b = from; b < to; ++b) {
                const double h = in_.block_heights[b];
                if (fill > 0 && fill + h > target + tolerance) {
                    excess = std::min(excess, fill + h - target);
                    ++column;
                    fill = 0;
                }
                trial[b - from] = {column, top + fill};
                fill += h;
                tallest = std::max(tallest, fill);
            }
            if (column < columns) {
                std::copy(trial.begin(), trial.end(), plan_.placements.begin() + static_cast<std::ptrdiff_t>(from));
                return top + tallest;
            }
            if (target >= room) {
                double bottom = top;
                for (std::uint64_t b = from; b < to; ++b) {
                    bottom = std::max(bottom, plan_.placements[b].y + in_.block_heights[b]);
                }
                return bottom;
            }
            target = std::min(target + std::max(excess, balance_step), room);
        }
    }

    const PaginationInput& in_;
    std::uint64_t n_;
    std::unordered_set<std::uint64_t> page_breaks_;
    std::unordered_set<std::uint64_t> column_breaks_;
    PagePlan plan_;
};

}  // namespace

PagePlan paginate_blocks(const PaginationInput& input) { return ColumnBreaker(input).run(); }

}  // namespace ondrel::render

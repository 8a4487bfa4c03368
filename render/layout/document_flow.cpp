// The document flow. Sections are entered in list order as measuring reaches their first block;
// sections that continue on the same page size paginate together as one page group. Page breaks
// are found on placed blocks and paragraph lines first, and paragraphs that a page break cuts
// are split afterwards, once, so that every side map is re-keyed in a single pass.
#include "render/layout/document_flow.hpp"

#include <algorithm>
#include <cmath>

#include "render/layout/block_measuring.hpp"
#include "render/layout/page_breaks.hpp"

namespace ondrel::render {

LayoutSection default_section() { return {}; }

namespace {

// Where a page begins: a placed block as measured, and the line of it when a paragraph
// continues from the page before.
struct PageStart {
    std::uint64_t block = 0;
    std::uint64_t line = 0;
    std::uint64_t section = 0;
};

std::vector<PageGroup> page_groups(std::span<const LayoutSection> sections,
                                   const std::vector<SectionGeometry>& geometry,
                                   const std::vector<std::uint64_t>& first_items) {
    std::vector<PageGroup> groups;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const SectionGeometry& g = geometry[s];
        if (s > 0 && sections[s].break_kind == continuous_break &&
            std::abs(g.page_width - geometry[s - 1].page_width) < 0.5 &&
            std::abs(g.page_height - geometry[s - 1].page_height) < 0.5) {
            continue;
        }
        std::uint8_t parity = 2;
        if (s > 0 && sections[s].break_kind == even_page_break) parity = 1;
        if (s > 0 && sections[s].break_kind == odd_page_break) parity = 0;
        groups.push_back({first_items[s], s, g.body_height, parity});
    }
    return groups;
}

}  // namespace

std::vector<std::uint8_t> keep_flags(std::span<const LayoutBlock> blocks, const FlowResult& r) {
    const std::size_t n = r.placed_blocks.size();
    std::vector<std::uint8_t> keep(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const LayoutBlock& source = blocks[r.source_block[i]];
        const bool last_piece = i + 1 == n || r.source_block[i + 1] != r.source_block[i];
        if (const auto* p = std::get_if<block::Paragraph>(&source)) {
            keep[i] = p->paragraph.keep_with_next && last_piece;
        } else {
            keep[i] = std::holds_alternative<block::Drawing>(source) ||
                      std::holds_alternative<block::TextBox>(source);
        }
    }
    return keep;
}

namespace {

// What lies below a paragraph's last line and its borders and shading: its space after.
double trailing_space(const LaidOutBlock& b) {
    if (b.lines.empty()) return 0;
    double bottom = b.lines.back().y + b.lines.back().height;
    for (const auto* rects : {&b.rects, &b.shading_rects}) {
        for (const FillRect& r : *rects) bottom = std::max(bottom, r.y + r.height);
    }
    return std::max(b.height - bottom, 0.0);
}

template <typename Map>
void rekey(Map& map, const std::vector<std::uint64_t>& new_index, std::uint64_t end) {
    Map moved;
    moved.reserve(map.size());
    for (auto& [key, value] : map) {
        if (key < end) moved.emplace(new_index[key], std::move(value));
    }
    map = std::move(moved);
}

}  // namespace

void renumber_placed_blocks(FlowResult& r, const std::vector<std::uint64_t>& first_piece, std::uint64_t end_block) {
    const std::uint64_t n = first_piece.size() - 1;
    const auto start_of = [&](std::uint64_t b) { return first_piece[std::min(b, n)]; };
    for (std::uint64_t& f : r.section_first_item) f = start_of(f);
    for (auto* list : {&r.forced_page_breaks, &r.column_breaks}) {
        std::vector<std::uint64_t> moved;
        for (const std::uint64_t f : *list) {
            if (f < end_block) moved.push_back(first_piece[f]);
        }
        *list = std::move(moved);
    }
    std::unordered_set<std::uint64_t> placeholders;
    for (const std::uint64_t p : r.placeholder_blocks) {
        if (p < end_block) placeholders.insert(first_piece[p]);
    }
    r.placeholder_blocks = std::move(placeholders);
    rekey(r.image_placements, first_piece, end_block);
    rekey(r.anchored_objects, first_piece, end_block);
    rekey(r.table_rects, first_piece, end_block);
    rekey(r.table_pictures, first_piece, end_block);
    rekey(r.image_crops, first_piece, end_block);
    rekey(r.text_boxes, first_piece, end_block);
    for (PageGroup& g : r.page_groups) g.first_block = start_of(g.first_block);
}

namespace {

class Paginator {
public:
    Paginator(FlowResult& r, std::span<const LayoutBlock> blocks, const std::vector<std::uint8_t>& splittable)
        : r_(r), keep_(keep_flags(blocks, r)), forced_(r.placed_blocks.size(), 0), splittable_(splittable) {
        for (const std::uint64_t f : r.forced_page_breaks) {
            if (f < forced_.size()) forced_[f] = 1;
        }
    }

    void run() {
        const std::uint64_t n = r_.placed_blocks.size();
        for (std::size_t gi = 0; gi < r_.page_groups.size() && !r_.cut; ++gi) {
            const PageGroup& group = r_.page_groups[gi];
            const std::uint64_t lo = std::min(n, group.first_block);
            const std::uint64_t hi =
                gi + 1 < r_.page_groups.size() ? std::min(n, r_.page_groups[gi + 1].first_block) : n;
            if (group.first_block >= hi && !pages_.empty()) continue;
            if (group.start_parity != 2 && !pages_.empty() &&
                (pages_.size() % 2 == 0) == (group.start_parity == 1)) {
                add_page({lo, 0, pages_.back().section});
            }
            paginate_group(group, lo, std::max(lo, hi));
        }
        if (pages_.empty()) pages_.push_back({0, 0, 0});
        materialize();
    }

private:
    void add_page(PageStart start) {
        if (pages_.size() >= max_document_pages) {
            r_.cut = true;
            end_ = start;
            return;
        }
        pages_.push_back(start);
    }

    void paginate_group(const PageGroup& group, std::uint64_t lo, std::uint64_t hi) {
        std::vector<FlowUnit> units(hi - lo);
        for (std::uint64_t i = lo; i < hi; ++i) {
            FlowUnit& u = units[i - lo];
            u.height = r_.placed_blocks[i].height;
            u.keep_with_next = keep_[i] != 0;
            u.forced = forced_[i] != 0;
            if (splittable_[i]) {
                const LaidOutBlock& b = r_.placed_blocks[i];
                if (b.lines.size() > 1) u.lines = &b.lines;
                u.trailing_space = trailing_space(b);
            }
        }
        add_page({lo, 0, group.first_section});
        for (const PageBreak& b : break_pages(units, group.body_height)) {
            if (r_.cut) return;
            add_page({lo + b.block, b.line, group.first_section});
        }
    }

    // Splits the paragraphs that page breaks cut, renumbers the placed blocks and moves every
    // list and map to the new numbers. A cut document drops what follows its last page.
    void materialize() {
        const std::uint64_t n = r_.placed_blocks.size();
        std::vector<std::vector<std::uint64_t>> cuts(n);
        for (const PageStart& p : pages_) {
            if (p.line > 0) cuts[p.block].push_back(p.line);
        }
        const std::uint64_t end_block = r_.cut ? std::min(end_.block, n) : n;
        if (r_.cut && end_.line > 0 && end_.block < n) cuts[end_.block].push_back(end_.line);

        std::vector<std::uint64_t> first_piece(n + 1, 0);
        std::vector<LaidOutBlock> placed;
        std::vector<std::uint64_t> source;
        placed.reserve(n);
        for (std::uint64_t i = 0; i < n; ++i) {
            first_piece[i] = placed.size();
            if (i > end_block || (i == end_block && end_.line == 0 && r_.cut)) continue;
            if (cuts[i].empty()) {
                placed.push_back(std::move(r_.placed_blocks[i]));
                source.push_back(r_.source_block[i]);
                continue;
            }
            std::vector<LaidOutBlock> pieces = split_paragraph_layout(std::move(r_.placed_blocks[i]), cuts[i]);
            if (i == end_block) pieces.pop_back();  // the rest after the last page
            for (LaidOutBlock& piece : pieces) {
                placed.push_back(std::move(piece));
                source.push_back(r_.source_block[i]);
            }
        }
        first_piece[n] = placed.size();
        const auto index_of = [&](std::uint64_t block, std::uint64_t line) {
            if (block >= n) return first_piece[n];
            const auto& c = cuts[block];
            const auto rank = std::upper_bound(c.begin(), c.end(), line) - c.begin();
            return std::min<std::uint64_t>(first_piece[block] + (line > 0 ? rank : 0), placed.size());
        };
        for (const PageStart& p : pages_) {
            r_.page_first_item.push_back(index_of(p.block, p.line));
            r_.page_section.push_back(p.section);
        }
        renumber_placed_blocks(r_, first_piece, end_block);
        r_.placed_blocks = std::move(placed);
        r_.source_block = std::move(source);
        r_.block_heights.clear();
        r_.block_heights.reserve(r_.placed_blocks.size());
        for (const LaidOutBlock& b : r_.placed_blocks) r_.block_heights.push_back(b.height);
    }

    FlowResult& r_;
    std::vector<std::uint8_t> keep_;
    std::vector<std::uint8_t> forced_;
    const std::vector<std::uint8_t>& splittable_;
    std::vector<PageStart> pages_;
    PageStart end_;
};

void gather_header_float_images(FlowResult& r, std::span<const HeaderFloat> floats) {
    std::uint64_t base = 0;
    for (const HeaderFloat& f : floats) {
        base = std::max<std::uint64_t>(base, std::uint64_t(f.id) + 1);
        const bool known = std::any_of(r.header_float_images.begin(), r.header_float_images.end(),
                                       [&](const ImageEntry& e) { return e.index == f.id; });
        if (!known) r.header_float_images.push_back({f.key, f.data, f.id});
    }
    // Ids saturate: a float id of 4294967295 leaves the base there.
    r.header_image_base = static_cast<std::uint32_t>(std::min<std::uint64_t>(base, 4294967295u));
}

}  // namespace

FlowResult flow_document(std::span<const LayoutBlock> blocks, std::span<const LayoutSection> given,
                         double dpi, const HeaderFooterSources& header_footer,
                         std::span<const HeaderFloat> header_floats, TextLayoutContext& context) {
    const LayoutSection fallback = default_section();
    const std::span<const LayoutSection> sections = given.empty() ? std::span(&fallback, 1) : given;
    FlowResult r;
    r.section_geometry.reserve(sections.size());
    for (const LayoutSection& s : sections) {
        r.section_geometry.push_back(section_geometry(s.setup, dpi, header_footer, header_floats, context));
    }

    std::vector<std::uint8_t> splittable;
    // The first section is current from the start but, like the others, is entered at its
    // first block: blocks before it belong to no page.
    std::vector<bool> entered(sections.size(), false);
    r.section_first_item.assign(sections.size(), 0);
    std::size_t current = 0;
    std::size_t next_to_enter = 0;
    for (std::uint64_t b = 0; b < blocks.size(); ++b) {
        while (next_to_enter < sections.size() && sections[next_to_enter].first_block <= b) {
            r.section_first_item[next_to_enter] = r.placed_blocks.size();
            entered[next_to_enter] = true;
            current = next_to_enter++;
        }
        measure_block(blocks[b], b, b + 1 == blocks.size(), r.section_geometry[current], context, r,
                      splittable);
    }
    for (std::size_t s = 0; s < sections.size(); ++s) {
        if (!entered[s]) r.section_first_item[s] = r.placed_blocks.size();
    }

    r.page_groups = page_groups(sections, r.section_geometry, r.section_first_item);
    const bool columns = std::any_of(r.section_geometry.begin(), r.section_geometry.end(),
                                     [](const SectionGeometry& g) { return g.column_count >= 2; });
    if (columns) {
        paginate_in_columns(r, blocks, splittable, context);
    } else {
        Paginator(r, blocks, splittable).run();
    }
    gather_header_float_images(r, header_floats);
    return r;
}

}  // namespace ondrel::render

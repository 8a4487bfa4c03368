// Paragraphs and lists of one page: its items walked in reading order, each line either continuing
// the paragraph or list item of the line before it or starting a block of its own. A line
// continues when it stands in the same column, at nearly the same size, one line advance below,
// and the line before neither ended a sentence well short of the column's right edge nor stopped
// short with an indented line following; a marker with text after it starts a list item.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/text/utf8.hpp"
#include "docs/pdf/reconstrucao.hpp"

namespace ondrel::docs::pdf {

namespace {

constexpr std::size_t kBoldHeadingFragments = 13;
constexpr float kSizeCloseness = 0.9f;
constexpr float kLineAdvanceFactor = 1.6f;
constexpr float kListContinuationSlack = 2.0f;

struct ColumnExtent {
    float left = 0, right = 0;
};

bool all_bold(const TextLine& line) {
    return std::ranges::all_of(line.fragments, [](const TextFragment& f) { return f.bold; });
}

bool has_dot_leader(std::string_view text) {
    return text.find(".....") != std::string_view::npos || text.find("\u2026\u2026") != std::string_view::npos;
}

bool ends_sentence(std::optional<char32_t> c) {
    return c && (*c == U'.' || *c == U':' || *c == U'!' || *c == U';' || *c == U'?');
}

struct PendingLine {
    const TextLine* line = nullptr;
    std::uint32_t column = 0;
    bool in_list_item = false;
};

bool continues_block(const PendingLine& pending, const TextLine& line, std::uint32_t column, bool starts_item,
                     float body_size, const std::unordered_map<std::uint32_t, ColumnExtent>& extents) {
    if (pending.line == nullptr || pending.column != column || starts_item) return false;
    const TextLine& prev = *pending.line;
    if (!(std::fabs(prev.size - line.size) <= kSizeCloseness)) return false;
    const bool prev_bold = all_bold(prev);
    if (prev_bold && !all_bold(line) && prev.fragments.size() < kBoldHeadingFragments) return false;
    const std::string prev_text = join_fragment_texts(prev.fragments);
    if (has_dot_leader(prev_text)) return false;
    const float advance = line.baseline - prev.baseline;
    if (!(advance > 0 && advance <= kLineAdvanceFactor * std::fmax(prev.size, 1.0f))) return false;

    float left = prev.x0;
    float right = prev.x1;
    if (const auto it = extents.find(column); it != extents.end()) {
        left = it->second.left;
        right = it->second.right;
    }
    const float width = std::fmax(right - left, 1.0f);
    if (prev.x1 < right - 0.2f * width && ends_sentence(last_visible_character(prev_text))) return false;
    if (prev.x1 < right - 0.45f * width) {
        return pending.in_list_item && line.x0 >= prev.x0 - kListContinuationSlack;
    }
    if (!pending.in_list_item) {
        const float indent = indent_threshold(body_size);
        return !(line.x0 > prev.x0 + indent && line.x0 > left + indent);
    }
    return line.x0 >= prev.x0 - kListContinuationSlack;
}

}  // namespace

void assemble_blocks(const std::vector<LayoutItem>& items, std::span<const ColumnAssignment> order,
                     std::size_t page_index, float body_size, std::vector<AssembledBlock>& blocks) {
    std::unordered_map<std::uint32_t, ColumnExtent> extents;
    for (const auto& [index, column] : order) {
        const auto* line = std::get_if<TextLine>(&items[index].value);
        if (line == nullptr) continue;
        auto [it, fresh] = extents.try_emplace(column, ColumnExtent{line->x0, line->x1});
        if (!fresh) {
            it->second.left = std::fmin(it->second.left, line->x0);
            it->second.right = std::fmax(it->second.right, line->x1);
        }
    }

    PendingLine pending;
    for (const auto& [index, column] : order) {
        const auto& value = items[index].value;
        if (const auto* image = std::get_if<LayoutItem::Image>(&value)) {
            blocks.push_back({ImageBlock{page_index, image->image_index, image->box.x1 - image->box.x0,
                                         image->box.bottom - image->box.top}});
            pending = {};
            continue;
        }
        if (const auto* table = std::get_if<LayoutItem::Table>(&value)) {
            blocks.push_back({AssembledBlock::Table{fill_table_cells(table->frame, table->fragments)}});
            pending = {};
            continue;
        }
        const TextLine& line = std::get<TextLine>(value);
        const ListMarkerKind marker = list_marker_kind(line.fragments.front());
        const bool starts_item =
            line.fragments.size() >= 2 && marker != ListMarkerKind::None && line.size < list_size_limit(body_size);
        if (continues_block(pending, line, column, starts_item, body_size, extents)) {
            std::visit(
                [&](auto& block) {
                    if constexpr (requires { block.lines; }) block.lines.push_back(line);
                },
                blocks.back().value);
        } else if (starts_item) {
            blocks.push_back({AssembledBlock::ListItem{{line}, line.fragments.front().left,
                                                       marker == ListMarkerKind::Numbered}});
        } else {
            blocks.push_back({AssembledBlock::Paragraph{{line}}});
        }
        pending.line = &line;
        pending.column = column;
        pending.in_list_item = std::holds_alternative<AssembledBlock::ListItem>(blocks.back().value);
    }
}

}  // namespace ondrel::docs::pdf

// The last steps of the reconstruction, over the whole document at once: paragraphs that stand out
// by size become headings, levelled by their size among all heading sizes (the largest is level 1);
// each run of list items is levelled by the indents of its markers; every block's lines become
// runs; and a paragraph cut by a page break joins again when its second part continues the sentence.
#include <algorithm>

#include "core/text/utf8.hpp"
#include "docs/pdf/reconstrucao.hpp"

namespace ondrel::docs::pdf {

namespace {

constexpr std::size_t kMaxHeadingLevel = 6;
constexpr std::size_t kMaxListLevel = 8;
constexpr float kMarkerIndentTolerance = 6.0f;

bool ends_open_sentence(const ImportedBlock::Paragraph& p) {
    if (p.runs.empty()) return false;
    const auto last = last_visible_character(p.runs.back().text);
    return last && (*last == U',' || is_alphanumeric_char(*last));
}

bool begins_with_small_letter(const ImportedBlock::Paragraph& p) {
    if (p.runs.empty() || p.runs.front().text.empty()) return false;
    std::size_t at = 0;
    return is_small_letter(text::next_code_point(p.runs.front().text, at));
}

}  // namespace

std::vector<ImportedBlock> finish_blocks(std::vector<AssembledBlock> blocks, float body_size) {
    std::vector<std::int32_t> heading_keys;
    for (const AssembledBlock& block : blocks) {
        const auto* paragraph = std::get_if<AssembledBlock::Paragraph>(&block.value);
        if (paragraph == nullptr) continue;
        if (const auto size = is_heading_block(paragraph->lines, body_size)) {
            const std::int32_t key = half_point_key(*size);
            if (std::ranges::find(heading_keys, key) == heading_keys.end()) heading_keys.push_back(key);
        }
    }
    std::ranges::sort(heading_keys, std::greater<>());

    std::vector<ImportedBlock> out;
    out.reserve(blocks.size());
    for (std::size_t i = 0; i < blocks.size();) {
        auto& value = blocks[i].value;
        if (auto* paragraph = std::get_if<AssembledBlock::Paragraph>(&value)) {
            auto runs = build_paragraph_runs(std::span<const TextLine>(paragraph->lines), false);
            if (const auto size = is_heading_block(paragraph->lines, body_size)) {
                const auto position = std::ranges::find(heading_keys, half_point_key(*size)) - heading_keys.begin();
                const auto level = std::min<std::size_t>(static_cast<std::size_t>(position) + 1, kMaxHeadingLevel);
                out.push_back({ImportedBlock::Heading{static_cast<std::uint8_t>(level), std::move(runs)}});
            } else {
                out.push_back({ImportedBlock::Paragraph{std::move(runs)}});
            }
            ++i;
        } else if (auto* table = std::get_if<AssembledBlock::Table>(&value)) {
            out.push_back({ImportedBlock::Table{std::move(table->rows)}});
            ++i;
        } else if (auto* image = std::get_if<ImageBlock>(&value)) {
            out.push_back({*image});
            ++i;
        } else {
            std::size_t end = i;
            std::vector<float> markers;
            while (end < blocks.size()) {
                const auto* item = std::get_if<AssembledBlock::ListItem>(&blocks[end].value);
                if (item == nullptr) break;
                markers.push_back(item->marker_x);
                ++end;
            }
            const std::vector<float> indents = cluster_positions(markers, kMarkerIndentTolerance);
            for (; i < end; ++i) {
                auto& item = std::get<AssembledBlock::ListItem>(blocks[i].value);
                std::size_t level = 0;
                for (std::size_t k = 0; k < indents.size(); ++k) {
                    if (item.marker_x >= indents[k] - kMarkerIndentTolerance) level = k;
                }
                out.push_back({ImportedBlock::ListItem{static_cast<std::uint8_t>(std::min(level, kMaxListLevel)),
                                                       item.ordered,
                                                       build_paragraph_runs(std::span<const TextLine>(item.lines), true)}});
            }
        }
    }
    return out;
}

std::vector<ImportedBlock> join_split_paragraphs(std::vector<ImportedBlock> blocks) {
    std::vector<ImportedBlock> out;
    out.reserve(blocks.size());
    for (ImportedBlock& block : blocks) {
        auto* next = std::get_if<ImportedBlock::Paragraph>(&block.value);
        auto* previous = out.empty() ? nullptr : std::get_if<ImportedBlock::Paragraph>(&out.back().value);
        if (next != nullptr && previous != nullptr && ends_open_sentence(*previous) && begins_with_small_letter(*next)) {
            next->runs.front().text.insert(0, 1, ' ');
            std::ranges::move(next->runs, std::back_inserter(previous->runs));
            continue;
        }
        out.push_back(std::move(block));
    }
    return out;
}

}  // namespace ondrel::docs::pdf

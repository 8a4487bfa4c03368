// The body comparison: units, their alignment, and the blocks each alignment step appends.
#include "docs/compare/document_comparison.hpp"

#include <stdexcept>
#include <type_traits>

namespace ondrel::docs::compare {
namespace {

std::string runs_text(const std::vector<Run>& runs) {
    std::string text;
    for (const Run& run : runs) text += run.text;
    return text;
}

std::string joined_items(const std::vector<std::string>& items) {
    std::string joined;
    for (const std::string& item : items) {
        if (&item != &items.front()) joined += ' ';
        joined += item;
    }
    return joined;
}

// The runs of a paragraph or heading, or none for another block.
std::vector<Run>* text_runs(Block& block) {
    if (auto* paragraph = std::get_if<Paragraph>(&block.value)) return &paragraph->runs;
    if (auto* heading = std::get_if<Heading>(&block.value)) return &heading->runs;
    return nullptr;
}

// A copy of the revised paragraph or heading holding the word diff of the two texts.
Block modified_text_block(const ComparisonUnit& base, const ComparisonUnit& revised, const RevisionStamp& stamp) {
    Block block = *revised.block;
    std::visit(
        [&](auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, Paragraph> || std::is_same_v<T, Heading>) {
                value.runs = diff_text_runs(base.text, revised.text, stamp);
                value.bookmarks.clear();
            }
        },
        block.value);
    return block;
}

// Two lists paired as changed become one list: their items aligned like blocks, reworded items
// diffed word by word, removed items kept in place with every run deleted.
Block merged_list_block(const ComparisonUnit& base, const ComparisonUnit& revised, const RevisionStamp& stamp) {
    const auto& base_items = std::get<List>(base.block->value).items;
    const List& revised_list = std::get<List>(revised.block->value);
    std::vector<WordSet> base_words;
    std::vector<WordSet> revised_words;
    for (const auto& text : base.item_texts) base_words.push_back(word_set(text));
    for (const auto& text : revised.item_texts) revised_words.push_back(word_set(text));
    const auto ops = align_sequences(
        base_items.size(), revised_list.items.size(),
        [&](std::size_t i, std::size_t j) { return base.item_texts[i] == revised.item_texts[j]; },
        [&](std::size_t i, std::size_t j) -> std::optional<double> {
            return word_set_jaccard(base_words[i], revised_words[j]);
        });
    List merged = revised_list;
    merged.items.clear();
    for (const AlignOp& op : ops) {
        switch (op.kind) {
            case AlignKind::Equal:
                merged.items.push_back(revised_list.items[op.revised]);
                break;
            case AlignKind::Modified: {
                ListItem item = revised_list.items[op.revised];
                // An unchanged item paired in a stretch keeps its runs (see modified_block).
                if (base.item_texts[op.base] == revised.item_texts[op.revised]) {
                    merged.items.push_back(std::move(item));
                    break;
                }
                item.runs = diff_text_runs(base.item_texts[op.base], revised.item_texts[op.revised], stamp);
                item.bookmarks.clear();
                merged.items.push_back(std::move(item));
                break;
            }
            case AlignKind::Deleted: {
                ListItem item = base_items[op.base];
                mark_runs_revision(item.runs, make_revision(stamp, false));
                merged.items.push_back(std::move(item));
                break;
            }
            case AlignKind::Inserted: {
                ListItem item = revised_list.items[op.revised];
                mark_runs_revision(item.runs, make_revision(stamp, true));
                merged.items.push_back(std::move(item));
                break;
            }
        }
    }
    return Block{std::move(merged)};
}

Block modified_block(const ComparisonUnit& base, const ComparisonUnit& revised, const RevisionStamp& stamp) {
    // Between two distant edits of a long body there are no exact anchors (the table would be
    // too large), and the stretch is paired one for one: its unchanged paragraphs come here. The
    // word diff of equal texts is one plain run, so the block is kept as it is, formatting and
    // bookmarks included, instead of being rebuilt without them.
    if (units_equal(base, revised)) return *revised.block;
    if (base.kind == UnitKind::Text && revised.kind == UnitKind::Text) return modified_text_block(base, revised, stamp);
    if (base.kind == UnitKind::ItemList && revised.kind == UnitKind::ItemList) {
        return merged_list_block(base, revised, stamp);
    }
    // The alignment pairs only comparable units; anything else is a fault of this file.
    throw std::logic_error("par de unidades de tipos diferentes");
}

}  // namespace

std::vector<ComparisonUnit> extract_comparison_units(const std::vector<Block>& blocks) {
    std::vector<ComparisonUnit> units;
    units.reserve(blocks.size());
    for (const Block& block : blocks) {
        ComparisonUnit unit{.block = &block};
        if (const auto* paragraph = std::get_if<Paragraph>(&block.value)) {
            unit.kind = UnitKind::Text;
            unit.text = runs_text(paragraph->runs);
            unit.words = word_set(unit.text);
        } else if (const auto* heading = std::get_if<Heading>(&block.value)) {
            unit.kind = UnitKind::Text;
            unit.text = runs_text(heading->runs);
            unit.words = word_set(unit.text);
        } else if (const auto* list = std::get_if<List>(&block.value)) {
            unit.kind = UnitKind::ItemList;
            for (const ListItem& item : list->items) unit.item_texts.push_back(runs_text(item.runs));
            unit.words = word_set(joined_items(unit.item_texts));
        }
        units.push_back(std::move(unit));
    }
    return units;
}

bool units_equal(const ComparisonUnit& base, const ComparisonUnit& revised) {
    if (base.kind != revised.kind) return false;
    switch (base.kind) {
        case UnitKind::Text:
            return base.text == revised.text;
        case UnitKind::ItemList:
            return base.item_texts == revised.item_texts;
        case UnitKind::Opaque:
            return *base.block == *revised.block;
    }
    return false;
}

std::optional<double> unit_similarity(const ComparisonUnit& base, const ComparisonUnit& revised) {
    if (base.kind != revised.kind || base.kind == UnitKind::Opaque) return std::nullopt;
    return word_set_jaccard(base.words, revised.words);
}

void mark_runs_revision(std::vector<Run>& runs, const Revision& revision) {
    for (Run& run : runs) run.revision = revision;
}

bool mark_block_revision(Block& block, const Revision& revision) {
    if (auto* runs = text_runs(block)) {
        mark_runs_revision(*runs, revision);
        return true;
    }
    if (auto* list = std::get_if<List>(&block.value)) {
        for (ListItem& item : list->items) mark_runs_revision(item.runs, revision);
        return true;
    }
    if (auto* table = std::get_if<Table>(&block.value)) {
        for (TableRow& row : table->rows) {
            for (TableCell& cell : row.cells) {
                for (Block& inner : cell.blocks) mark_block_revision(inner, revision);
            }
        }
        return true;
    }
    return false;
}

std::vector<Block> build_comparison_document(const std::vector<Block>& base, const std::vector<Block>& revised,
                                             const RevisionStamp& stamp) {
    const auto base_units = extract_comparison_units(base);
    const auto revised_units = extract_comparison_units(revised);
    const auto ops = align_sequences(
        base_units.size(), revised_units.size(),
        [&](std::size_t i, std::size_t j) { return units_equal(base_units[i], revised_units[j]); },
        [&](std::size_t i, std::size_t j) { return unit_similarity(base_units[i], revised_units[j]); });
    std::vector<Block> body;
    body.reserve(ops.size());
    for (const AlignOp& op : ops) {
        switch (op.kind) {
            case AlignKind::Equal:
                body.push_back(revised[op.revised]);
                break;
            case AlignKind::Deleted: {
                // A removed picture, break or raw block cannot show as deleted, so it is left out.
                Block block = base[op.base];
                if (mark_block_revision(block, make_revision(stamp, false))) body.push_back(std::move(block));
                break;
            }
            case AlignKind::Inserted: {
                Block block = revised[op.revised];
                mark_block_revision(block, make_revision(stamp, true));
                body.push_back(std::move(block));
                break;
            }
            case AlignKind::Modified:
                body.push_back(modified_block(base_units[op.base], revised_units[op.revised], stamp));
                break;
        }
    }
    return body;
}

Document compare_documents(const Document& base, const Document& revised, std::string_view author,
                           std::optional<std::string_view> timestamp) {
    RevisionStamp stamp{.author = std::string(author)};
    if (timestamp) stamp.timestamp = std::string(*timestamp);
    Document result = revised;
    result.blocks = build_comparison_document(base.blocks, revised.blocks, stamp);
    // Lists copied from the base as deletions keep their numbering; an id both define keeps the
    // revised definition (insert leaves existing keys alone).
    result.numbering.insert(base.numbering.begin(), base.numbering.end());
    result.protection.reset();
    result.read_only_recommended = false;
    result.format_changes.clear();
    return result;
}

}  // namespace ondrel::docs::compare

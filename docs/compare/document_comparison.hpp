#pragma once
// Comparing two versions of a document: the result is the revised document whose body shows,
// as tracked insertions and deletions, what changed since the base. Only the body is compared;
// every other part of the result is the revised document's, except that numbering definitions
// only the base has are kept (lists shown as deleted still number), and the result is never
// protected.
//
// Body blocks become comparison units: paragraphs and headings by their text, lists by their item
// texts, every other block (tables, pictures, section breaks, raw XML) as an opaque whole that is
// only ever equal or deleted and inserted. Paragraphs and list items paired as changed are
// diffed word by word. The comparison reads no file and keeps no state.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docs/compare/sequence_alignment.hpp"
#include "docs/compare/word_diff.hpp"
#include "docs/model/document.hpp"

namespace ondrel::docs::compare {

enum class UnitKind : std::uint8_t { Text, ItemList, Opaque };

struct ComparisonUnit {
    UnitKind kind = UnitKind::Opaque;
    const Block* block = nullptr;
    std::string text;                     // Text: the runs' texts concatenated
    std::vector<std::string> item_texts;  // ItemList: each item's runs' texts concatenated
    WordSet words;                        // Text and ItemList: the words, counted once per unit
};

std::vector<ComparisonUnit> extract_comparison_units(const std::vector<Block>& blocks);

// The similarity of two units, or none when they can never be paired (an opaque unit on either
// side, or a paragraph against a list).
std::optional<double> unit_similarity(const ComparisonUnit& base, const ComparisonUnit& revised);
bool units_equal(const ComparisonUnit& base, const ComparisonUnit& revised);

// Marks every run the block holds (to any depth through tables); false for a block that cannot
// carry marks (pictures, breaks, tables of contents, raw XML), which is left as it was.
bool mark_block_revision(Block& block, const Revision& revision);
void mark_runs_revision(std::vector<Run>& runs, const Revision& revision);

std::vector<Block> build_comparison_document(const std::vector<Block>& base, const std::vector<Block>& revised,
                                             const RevisionStamp& stamp);

Document compare_documents(const Document& base, const Document& revised, std::string_view author,
                           std::optional<std::string_view> timestamp);

}  // namespace ondrel::docs::compare

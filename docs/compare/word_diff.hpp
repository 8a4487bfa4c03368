#pragma once
// The word-by-word diff of two paragraph texts, rebuilt as runs: unchanged text plain, removed
// text as deleted runs, added text as inserted runs, every mark carrying one comparison's author
// and time. The runs carry no formatting of the runs they replace.
//
// Texts are split into alternating tokens of white space and of other characters and aligned by
// a longest common subsequence of tokens. Single spaces left unchanged between two changes are
// absorbed into the changes around them, so that replacing several words reads as one deleted
// and one inserted run. The token table is bounded like the alignment tables: past
// kMaxAlignmentCells the pair becomes one deleted run and one inserted run.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docs/model/run.hpp"

namespace ondrel::docs::compare {

struct RevisionStamp {
    std::string author;
    std::optional<std::string> timestamp;
};

Revision make_revision(const RevisionStamp& stamp, bool is_insertion);

// Maximal runs of white space and of other characters, in text order; none for an empty text.
std::vector<std::string_view> split_word_tokens(std::string_view text);

std::vector<Run> diff_text_runs(std::string_view base, std::string_view revised, const RevisionStamp& stamp);

// Appends a deleted run with the pending deleted text, then an inserted run with the pending
// inserted text, each only when not empty, and empties both.
void flush_change_runs(std::string& deleted, std::string& inserted, const RevisionStamp& stamp,
                       std::vector<Run>& out);

}  // namespace ondrel::docs::compare

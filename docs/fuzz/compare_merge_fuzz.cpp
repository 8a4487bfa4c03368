// Any bytes as the outside text of comparison and mail merge: a CSV table, a template's run text
// filled with its first row, and two paragraph texts (the input cut at its first NUL) compared
// word by word and aligned word by word. Each ends without fault, and what holds for every input
// is checked: every record has the header's columns, the diff's runs give back both texts, and the
// alignment uses every index of both sides once, in increasing order.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "docs/compare/sequence_alignment.hpp"
#include "docs/compare/word_diff.hpp"
#include "docs/mailmerge/merge_csv.hpp"
#include "docs/mailmerge/placeholders.hpp"

using namespace ondrel::docs;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void check_alignment(std::string_view a, std::string_view b) {
    const auto left = compare::split_word_tokens(a);
    const auto right = compare::split_word_tokens(b);
    const auto ops = compare::align_sequences(
        left.size(), right.size(), [&](std::size_t i, std::size_t j) { return left[i] == right[j]; },
        [&](std::size_t i, std::size_t j) -> std::optional<double> {
            return compare::word_set_similarity(left[i], right[j]);
        });
    std::size_t next_base = 0;
    std::size_t next_revised = 0;
    for (const auto& op : ops) {
        if (op.kind != compare::AlignKind::Inserted) check(op.base == next_base++);
        if (op.kind != compare::AlignKind::Deleted) check(op.revised == next_revised++);
    }
    check(next_base == left.size() && next_revised == right.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto records = mailmerge::parse_merge_csv(input)) {
        std::size_t cursor = 0;
        if (input.starts_with("\xEF\xBB\xBF")) cursor = 3;
        const auto header = mailmerge::split_csv_line(*mailmerge::next_nonblank_line(input, cursor));
        for (const auto& record : *records) check(!record.empty() && record.size() <= header.size());
        (void)mailmerge::fill_placeholders(input, records->front());
    }
    const std::size_t cut = std::min(input.find('\0'), input.size());
    const std::string_view base = input.substr(0, cut);
    const std::string_view revised = cut < input.size() ? input.substr(cut + 1) : std::string_view();
    std::string old_text;
    std::string new_text;
    for (const Run& run : compare::diff_text_runs(base, revised, compare::RevisionStamp{.author = "f"})) {
        if (!run.revision || run.revision->type == RevisionType::Deletion) old_text += run.text;
        if (!run.revision || run.revision->type == RevisionType::Insertion) new_text += run.text;
    }
    check(old_text == base && new_text == revised);
    if (base.size() < 4096 && revised.size() < 4096) check_alignment(base, revised);
    return 0;
}

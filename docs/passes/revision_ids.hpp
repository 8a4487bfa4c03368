#pragma once
// Unique w:id values for tracked changes. The ids of a saved package come from several writers
// (the base writer, re-injected formatting changes, preserved XML), so a number can occur twice;
// this pass gives every repeated number, and every id that is no number, a fresh one above all
// numbers in use, across the main part and all header and footer parts at once. The first
// occurrence of a number (parts in archive order, text order inside a part) keeps it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "docs/model/block.hpp"

namespace ondrel::docs::passes {

struct RevisionIdSlot {
    std::size_t start = 0;  // the value's first byte, inside the double quotes
    std::size_t end = 0;
    std::optional<std::uint64_t> value;
    bool operator==(const RevisionIdSlot&) const = default;
};

// The w:id slots of <w:ins , <w:del , <w:rPrChange and <w:pPrChange start tags, in text order.
std::vector<RevisionIdSlot> scan_revision_ids(std::string_view text);
// For each text that changed, its position among `texts` and its new text.
std::vector<std::pair<std::size_t, std::string>> dedupe_revision_ids(const std::vector<std::string_view>& texts);
// A tracked insertion or deletion anywhere in the block (runs, raw paragraph extras, cells).
bool document_has_revisions(const Block& block);
// The input package when no id changed.
Result<std::string, std::string> revision_ids_pass(std::string_view package);

}  // namespace ondrel::docs::passes

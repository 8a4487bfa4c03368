#include "sheets/api/hidden_names.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace ondrel::sheets {

namespace {

// Name and scope as one text: a defined name never holds a NUL, so the two cannot run together.
std::string name_key(const NamedRange& range) {
    std::string key = range.name;
    key += '\0';
    key += range.local_sheet_id ? std::to_string(*range.local_sheet_id) : std::string("-");
    return key;
}

}  // namespace

NamedRangeList merge_hidden_named_ranges(const NamedRangeList& current, const NamedRangeList& reference,
                                         const xml_postprocess::RenameMap& renames) {
    const auto is_hidden = [](const NamedRange& r) { return r.hidden; };
    if (std::none_of(reference->begin(), reference->end(), is_hidden)) return current;

    std::unordered_map<std::string, const NamedRange*> index;
    index.reserve(current->size());
    for (const NamedRange& c : *current) index.try_emplace(name_key(c), &c);
    const bool nothing_missing =
        !index.empty() && std::all_of(reference->begin(), reference->end(), [&](const NamedRange& r) {
            return !r.hidden || index.contains(name_key(r));
        });
    if (nothing_missing) return current;

    std::vector<NamedRange> merged;
    merged.reserve(std::max(current->size(), reference->size()));
    std::unordered_set<std::string> seen;
    for (const NamedRange& r : *reference) {
        std::string key = name_key(r);
        if (!seen.insert(key).second) continue;
        if (const auto hit = index.find(key); hit != index.end()) {
            merged.push_back(*hit->second);
        } else if (r.hidden) {
            NamedRange restored = r;
            if (auto renamed = xml_postprocess::rename_sheet_refs_in_formula(r.range, renames)) {
                restored.range = std::move(*renamed);
            }
            merged.push_back(std::move(restored));
        }
    }
    for (const NamedRange& c : *current) {
        if (seen.insert(name_key(c)).second) merged.push_back(c);
    }
    return make_named_ranges(std::move(merged));
}

std::optional<NamedRange> next_remapped_named_range(RemappedNamedRanges& walk) {
    while (walk.next < walk.names.size()) {
        NamedRange range = walk.names[walk.next++];
        if (!range.local_sheet_id || *range.local_sheet_id >= walk.positions.size()) return range;
        const auto position = walk.positions[*range.local_sheet_id];
        if (!position) continue;
        range.local_sheet_id = *position;
        return range;
    }
    return std::nullopt;
}

}  // namespace ondrel::sheets

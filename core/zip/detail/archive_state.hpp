#pragma once
// What an Archive and its copies share: the source, the parsed directory and the budget.
#include "core/zip/archive.hpp"
#include "core/zip/detail/source.hpp"

#include <atomic>
#include <unordered_map>
#include <vector>

namespace ondrel::zip::detail {

struct ArchiveState {
    std::shared_ptr<const Source> source;
    std::vector<Entry> entries;
    std::unordered_map<std::string_view, std::size_t> by_name;  // views into entries[i].name
    std::uint64_t budget_total = 0;
    mutable std::atomic<std::uint64_t> budget_used{0};
};

}  // namespace ondrel::zip::detail

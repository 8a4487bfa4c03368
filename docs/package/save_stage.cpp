// Per-thread save stage table; closed unless a benchmark opens it.
#include "docs/package/save_stage.hpp"

#include <optional>
#include <utility>

namespace ondrel::docs {
namespace {

struct StageTable {
    bool busy = false;
    std::size_t paused = 0;
    bool keep_packages = false;
    std::optional<std::vector<SaveStageMark>> marks;  // absent: closed
};

thread_local StageTable t_table;

}  // namespace

void record_save_stage(std::string_view label, std::string_view package) {
    const auto at = std::chrono::steady_clock::now();
    if (t_table.busy || t_table.paused > 0 || !t_table.marks) return;
    t_table.busy = true;
    t_table.marks->push_back(
        {std::string(label), at, package.size(), t_table.keep_packages ? std::string(package) : std::string()});
    t_table.busy = false;
}

void open_save_stage_table(bool keep_packages) {
    t_table.marks.emplace();
    t_table.keep_packages = keep_packages;
}

SaveStageMarksPaused::SaveStageMarksPaused() { ++t_table.paused; }
SaveStageMarksPaused::~SaveStageMarksPaused() { --t_table.paused; }

std::vector<SaveStageMark> close_save_stage_table() {
    auto marks = t_table.marks ? std::move(*t_table.marks) : std::vector<SaveStageMark>{};
    t_table.marks.reset();
    return marks;
}

}  // namespace ondrel::docs

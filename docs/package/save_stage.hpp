#pragma once
// Save stage marks: the save pipeline calls record_save_stage at the end of each stage with the
// package bytes the next stage receives. The marks land in a per-thread table that is closed on
// every thread unless a benchmark opens it, so a save's output never depends on them.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::docs {

struct SaveStageMark {
    std::string label;
    std::chrono::steady_clock::time_point at;
    std::size_t package_size = 0;
    std::string package;  // the bytes themselves, when the table was opened to keep them
};

void record_save_stage(std::string_view label, std::string_view package);

// For benchmarks and tests: opens the calling thread's table (emptying it) and takes its marks
// back; tests that compare stages byte for byte ask for the packages too.
void open_save_stage_table(bool keep_packages = false);
std::vector<SaveStageMark> close_save_stage_table();

// While one lives on the thread, saves record no marks: a save run inside a stage (the variant
// parts of headers and footers) would otherwise mix its marks into the outer save's.
class SaveStageMarksPaused {
public:
    SaveStageMarksPaused();
    ~SaveStageMarksPaused();
    SaveStageMarksPaused(const SaveStageMarksPaused&) = delete;
    SaveStageMarksPaused& operator=(const SaveStageMarksPaused&) = delete;
};

}  // namespace ondrel::docs

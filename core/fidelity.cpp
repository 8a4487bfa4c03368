#include "core/fidelity.hpp"

#include <utility>

namespace ondrel {
namespace {

// Nothing: no operation collects on this thread. A list: the innermost open scope's warnings.
thread_local std::optional<std::vector<FidelityWarning>> t_report;

}  // namespace

void record_fidelity_warning(std::string_view kind, std::string detail,
                             std::optional<std::string> location) {
    if (!t_report) return;
    t_report->push_back({std::string(kind), std::move(detail), std::move(location)});
}

FidelityScope::FidelityScope() : outer_(std::exchange(t_report, std::vector<FidelityWarning>{})) {}

FidelityScope::~FidelityScope() {
    if (!ended_) t_report = std::move(outer_);
}

std::vector<FidelityWarning> FidelityScope::take_fidelity_report() {
    if (ended_) return {};
    ended_ = true;
    std::vector<FidelityWarning> collected = std::move(t_report).value_or(std::vector<FidelityWarning>{});
    t_report = std::move(outer_);
    return collected;
}

}  // namespace ondrel

#pragma once
// The fidelity report: what an open or a save had to give up, as a list of warnings that the
// operation hands back to the front end. Steps deep inside readers and writers record into a
// per-thread slot without any plumbing; an operation that wants the list opens a FidelityScope
// around its work and takes the list at the end. Scopes nest: an inner scope hides the outer
// list until it ends, and every scope puts back what it found, also when it ends by an error or
// an exception. Recording with no scope open does nothing.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel {

struct FidelityWarning {
    std::string kind;    // fixed snake_case Portuguese code, one per kind of loss
    std::string detail;  // the Portuguese sentence shown to the user
    std::optional<std::string> location;  // absent and empty are different things
    bool operator==(const FidelityWarning&) const = default;
};

// Appends to the calling thread's open scope, if any. Never fails, never blocks.
void record_fidelity_warning(std::string_view kind, std::string detail,
                             std::optional<std::string> location = std::nullopt);

class FidelityScope {
public:
    FidelityScope();
    ~FidelityScope();
    FidelityScope(const FidelityScope&) = delete;
    FidelityScope& operator=(const FidelityScope&) = delete;

    // Ends the scope: returns what was recorded since it opened and restores the outer list.
    // A second call returns an empty list.
    std::vector<FidelityWarning> take_fidelity_report();

private:
    std::optional<std::vector<FidelityWarning>> outer_;
    bool ended_ = false;
};

}  // namespace ondrel

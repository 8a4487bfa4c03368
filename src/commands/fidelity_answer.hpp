#pragma once
// The answer of a save command: {"warnings": [...]}, each warning {kind, detail, location} with
// `location` left out when the warning has none.
#include "core/fidelity.hpp"
#include "serde/json.hpp"

#include <vector>

namespace ondrel::app::commands {

serde::Json fidelity_warnings_answer(const std::vector<FidelityWarning>& warnings);

}  // namespace ondrel::app::commands

#pragma once
// Whether a function name written in a formula names a function this evaluator implements. The
// recalculation asks it for every call in a formula before evaluating, so that a formula using a
// function the evaluator does not know can be told apart from one that merely yields #NAME?.
#include <string_view>

namespace ondrel::sheets::formula {

// The file prefix "_xlfn." or "_xlpm." is ignored, letters are compared without ASCII case, and a
// Portuguese name stands for its English one. LET and LAMBDA are supported; any other name is
// supported exactly when the dispatcher holds an implementation for it.
bool is_supported_function(std::string_view name);

}  // namespace ondrel::sheets::formula

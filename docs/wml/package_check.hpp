#pragma once
// The relationship check of a written package: every relationship reference resolves. A part
// that names a relationship its relationships part lacks (r:id, r:embed, ... in any XML part),
// a relationships part that gives one id twice, or an internal relationship whose target is no
// part of the package makes a file that Word and LibreOffice refuse to open, so the builder runs
// this check on everything it writes, and save tests run it on what the save pipeline gives.
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "docs/wml/builder.hpp"

namespace ondrel::docs::wml {

// The first fault found, as a BuildError text; parts that are not well-formed XML are faults too.
Result<void, BuildError> check_relationships(const std::vector<PackagePart>& parts);

// The same check over a packed package (ZIP bytes).
Result<void, BuildError> check_relationships(std::string_view package);

}  // namespace ondrel::docs::wml

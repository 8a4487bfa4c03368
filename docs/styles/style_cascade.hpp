#pragma once
// The resolved formatting of every style: each style's chain of base styles (at most 32, cycles
// cut where they close) folded from the most distant base to the style itself, so that nearer
// styles win field by field. Only the styles' own paragraph and run properties are read; document
// defaults and themes are not. Pure and total: any list, cyclic or not, resolves in bounded work.
#include <vector>

#include "docs/model/styles.hpp"

namespace ondrel::docs::styles {

inline constexpr std::size_t kMaxStyleChain = 32;

// By style id in byte order; a style whose chain sets nothing has no entry.
StyleCascade resolve_style_cascade(const std::vector<StyleDefinition>& styles);

}  // namespace ondrel::docs::styles

#pragma once
// The formatting each style has after following its based_on links, read from the styles' own
// raw paragraph and run properties. The front end shows styled text from this map.
#include <vector>

#include "docs/model/styles.hpp"

namespace ondrel::docs::styles {

// At most this many styles in one chain, the style itself first; cycles end where they repeat.
inline constexpr std::size_t kMaxStyleChain = 32;

StyleCascade resolve_style_cascade(const std::vector<StyleDefinition>& styles);

}  // namespace ondrel::docs::styles

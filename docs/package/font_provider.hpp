#pragma once
// The font bytes a document save embeds come from the lookup registered at start-up (the system
// font lookup); without one, no font is embedded.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::docs {

using FontLookup = std::function<std::optional<std::string>(std::string_view family, bool bold, bool italic)>;

// Sets the word processor's lookup; only the first call counts (start-up sets it once).
bool register_font_lookup(FontLookup lookup);
// The lookup's answer, or nothing when none was registered.
std::optional<std::string> registered_font_provider(std::string_view family, bool bold, bool italic);

}  // namespace ondrel::docs

// The registered font lookup of the word processor; see font_provider.hpp.
#include "docs/package/font_provider.hpp"

#include "core/sync.hpp"

namespace ondrel::docs {
namespace {

OnceSlot<FontLookup>& slot() {
    static OnceSlot<FontLookup> lookup;
    return lookup;
}

}  // namespace

bool register_font_lookup(FontLookup lookup) { return slot().set(std::move(lookup)); }

std::optional<std::string> registered_font_provider(std::string_view family, bool bold, bool italic) {
    const FontLookup* lookup = slot().get();
    if (lookup == nullptr || !*lookup) return std::nullopt;
    return (*lookup)(family, bold, italic);
}

}  // namespace ondrel::docs

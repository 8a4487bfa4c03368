#include "mail/stored_flags.hpp"

#include "core/text/ascii.hpp"
#include "serde/json.hpp"

namespace ondrel::mail {

bool has_stored_flag(const std::optional<std::string>& flags, std::string_view flag) {
    if (!flags) return false;
    const std::string needle = "\\" + std::string(flag);
    auto parsed = serde::parse_json(*flags);
    bool all_strings = parsed && parsed->is_array();
    if (all_strings) {
        for (const auto& item : parsed->items()) all_strings = all_strings && item.is_string();
    }
    if (!all_strings) return flags->find(needle) != std::string::npos;
    for (const auto& item : parsed->items()) {
        if (text::equals_ignoring_ascii_case(item.as_string(), needle)) return true;
    }
    return false;
}

}  // namespace ondrel::mail

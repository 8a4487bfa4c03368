#pragma once
// The user's number format: locale name, decimal separator and thousands separator. The front end
// formats and parses numbers with them instead of a fixed locale, and picks its own defaults for
// what is absent. On Linux the user's choice is the locale environment (LC_ALL, then LC_NUMERIC,
// then LANG, as the C library reads it); the separators come from that locale's numeric data when
// the locale is installed.
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::platform {

struct NumericRegion {
    std::optional<std::string> locale;
    std::optional<std::string> decimal;
    std::optional<std::string> milhar;
    bool operator==(const NumericRegion&) const = default;
};

// Cut before the first "." or "@", trimmed; empty, "C" and "POSIX" give none; "_" becomes "-".
std::optional<std::string> normalize_locale_name(std::string_view name);

// The region of a locale setting as the environment spells it ("pt_BR.UTF-8"); none for an absent
// setting. A value above 4096 bytes counts as absent; an empty separator is none.
NumericRegion numeric_region_of(std::optional<std::string_view> locale_setting);

// The region of this process's environment. Never fails.
NumericRegion numeric_region_from_registry();

}  // namespace ondrel::platform

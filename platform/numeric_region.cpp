#include "platform/numeric_region.hpp"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

#include "core/text/utf8.hpp"

namespace ondrel::platform {

namespace {

constexpr std::size_t kMaxValueBytes = 4096;

std::optional<std::string> non_empty(const char* text) {
    if (text == nullptr || *text == '\0') return std::nullopt;
    return text::to_utf8_lossy(text);
}

// The setting that decides the numeric category: the first of LC_ALL, LC_NUMERIC and LANG that
// is set and not empty.
std::optional<std::string_view> numeric_locale_setting() {
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return std::string_view(value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> normalize_locale_name(std::string_view name) {
    if (const std::size_t cut = name.find_first_of(".@"); cut != std::string_view::npos) name = name.substr(0, cut);
    std::string result(text::trim(text::is_valid_utf8(name) ? name : std::string_view()));
    if (result.empty() || result == "C" || result == "POSIX") return std::nullopt;
    for (char& c : result) {
        if (c == '_') c = '-';
    }
    return result;
}

NumericRegion numeric_region_of(std::optional<std::string_view> setting) {
    if (setting && setting->size() > kMaxValueBytes) setting.reset();
    NumericRegion region;
    if (setting) region.locale = normalize_locale_name(*setting);
    // Without a setting the process runs in the C locale, whose numeric data still exists.
    const std::string name = setting ? std::string(*setting) : std::string("C");
    locale_t numeric = ::newlocale(LC_NUMERIC_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (numeric == static_cast<locale_t>(nullptr)) return region;
    region.decimal = non_empty(::nl_langinfo_l(RADIXCHAR, numeric));
    region.milhar = non_empty(::nl_langinfo_l(THOUSEP, numeric));
    ::freelocale(numeric);
    return region;
}

NumericRegion numeric_region_from_registry() { return numeric_region_of(numeric_locale_setting()); }

}  // namespace ondrel::platform

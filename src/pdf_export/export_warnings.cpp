#include "src/pdf_export/export_warnings.hpp"

#include <algorithm>

namespace ondrel::app::pdf_export {

void add_warning_once(WarningList& warnings, std::string_view code, std::string_view message,
                      std::optional<std::string> location) {
    const bool known = std::ranges::any_of(warnings, [&](const FidelityWarning& w) { return w.code == code; });
    if (known) return;
    warnings.push_back({std::string(code), std::string(message), std::move(location)});
}

}  // namespace ondrel::app::pdf_export

#include "sheets/ignored_errors.hpp"

#include "core/text/utf8.hpp"

namespace ondrel::sheets {

std::optional<std::string> extract_ignored_errors_raw(std::string_view worksheet) {
    if (!text::is_valid_utf8(worksheet)) return std::nullopt;
    constexpr std::string_view kOpen = "<ignoredErrors";
    constexpr std::string_view kClose = "</ignoredErrors>";
    std::size_t hit = 0;
    for (;; hit += kOpen.size()) {
        hit = worksheet.find(kOpen, hit);
        if (hit == std::string_view::npos) return std::nullopt;
        const std::size_t after = hit + kOpen.size();
        // A longer name (ignoredErrorsX) is another element.
        if (after < worksheet.size() && std::string_view("\t\n\r />").find(worksheet[after]) != std::string_view::npos) break;
    }
    const std::size_t gt = worksheet.find('>', hit);
    if (gt == std::string_view::npos) return std::nullopt;
    if (worksheet[gt - 1] == '/') return std::string(worksheet.substr(hit, gt + 1 - hit));
    const std::size_t close = worksheet.find(kClose, gt + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(worksheet.substr(hit, close + kClose.size() - hit));
}

}  // namespace ondrel::sheets

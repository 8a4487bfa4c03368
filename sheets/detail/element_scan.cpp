#include "sheets/detail/element_scan.hpp"

#include <string>

namespace ondrel::sheets::detail {

std::optional<ElementSpan> next_element(std::string_view text, std::size_t from, std::string_view name,
                                        std::string_view followers, Unclosed unclosed) {
    const std::string open = "<" + std::string(name);
    for (;;) {
        const std::size_t begin = text.find(open, from);
        if (begin == std::string_view::npos) return std::nullopt;
        const std::size_t after = begin + open.size();
        if (after >= text.size() || followers.find(text[after]) == std::string_view::npos) {
            from = after;
            continue;
        }
        const std::size_t gt = text.find('>', after);
        if (gt == std::string_view::npos) return std::nullopt;
        if (text[gt - 1] == '/') return ElementSpan{begin, gt + 1};
        const std::string close = "</" + std::string(name) + ">";
        const std::size_t end_tag = text.find(close, gt + 1);
        if (end_tag != std::string_view::npos) return ElementSpan{begin, end_tag + close.size()};
        if (unclosed == Unclosed::stops_the_scan) return std::nullopt;
        return ElementSpan{begin, gt + 1};
    }
}

std::optional<ElementSpan> first_element(std::string_view text, std::string_view name, std::string_view followers) {
    const std::string open = "<" + std::string(name);
    const std::size_t begin = text.find(open);
    if (begin == std::string_view::npos) return std::nullopt;
    const std::size_t after = begin + open.size();
    if (after >= text.size() || followers.find(text[after]) == std::string_view::npos) return std::nullopt;
    return next_element(text, begin, name, followers, Unclosed::is_its_start_tag);
}

}  // namespace ondrel::sheets::detail

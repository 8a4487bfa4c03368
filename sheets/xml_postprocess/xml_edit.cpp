#include "sheets/xml_postprocess/xml_edit.hpp"

#include <string>

namespace ondrel::sheets::xml_postprocess {
namespace {

bool ends_name(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>'; }

}  // namespace

std::optional<std::size_t> find_tag_start(std::string_view text, std::string_view name) {
    std::string pattern = "<";
    pattern.append(name);
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t at = text.find(pattern, from);
        if (at == std::string_view::npos) return std::nullopt;
        const std::size_t after = at + pattern.size();
        if (after < text.size() && ends_name(text[after])) return at;
        from = after;
    }
    return std::nullopt;
}

std::optional<std::size_t> tag_end(std::string_view text, std::size_t from) {
    char quote = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::nullopt;
}

std::optional<std::pair<std::size_t, std::size_t>> find_element_range(std::string_view text, std::string_view name) {
    const auto start = find_tag_start(text, name);
    if (!start) return std::nullopt;
    const auto e = tag_end(text, *start);
    if (!e) return std::nullopt;
    if (*e >= 2 && text[*e - 2] == '/') return std::pair{*start, *e};
    std::string close = "</";
    close.append(name);
    close.push_back('>');
    const std::size_t at = text.find(close, *e);
    if (at == std::string_view::npos) return std::pair{*start, *e};
    return std::pair{*start, at + close.size()};
}

}  // namespace ondrel::sheets::xml_postprocess

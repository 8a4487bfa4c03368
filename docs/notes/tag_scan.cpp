// The tag scanner of the note and comment readers; see tag_scan.hpp.
#include "docs/notes/tag_scan.hpp"

#include <string>

namespace ondrel::docs::notes {

std::optional<std::size_t> quoted_tag_end(std::string_view xml, std::size_t lt) {
    bool quoted = false;
    for (std::size_t i = lt; i < xml.size(); ++i) {
        if (xml[i] == '"') quoted = !quoted;
        if (xml[i] == '>' && !quoted) return i + 1;
    }
    return std::nullopt;
}

bool is_self_closing(std::string_view tag) {
    while (!tag.empty() && tag.back() == '>') tag.remove_suffix(1);
    while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t' || tag.back() == '\n' || tag.back() == '\r')) {
        tag.remove_suffix(1);
    }
    return tag.ends_with('/');
}

std::optional<std::size_t> find_start(std::string_view xml, std::string_view name, std::size_t from) {
    while ((from = xml.find(name, from)) != std::string_view::npos) {
        const std::size_t after = from + name.size();
        if (after < xml.size() && is_tag_name_end(xml[after])) return from;
        from = after;
    }
    return std::nullopt;
}

bool tag_is(std::string_view tag, std::string_view name, bool allow_slash) {
    return tag.starts_with(name) && tag.size() > name.size() && is_tag_name_end(tag[name.size()], allow_slash);
}

std::string w_t_text(std::string_view content) {
    std::string out;
    std::size_t at = 0;
    while (const auto t = find_start(content, "<w:t", at)) {
        const auto gt = quoted_tag_end(content, *t);
        if (!gt) break;
        if (is_self_closing(content.substr(*t, *gt - *t))) {
            at = *gt;
            continue;
        }
        const auto close = content.find("</w:t>", *gt);
        if (close == std::string_view::npos) break;
        out.append(content.substr(*gt, close - *gt));
        at = close + 6;
    }
    return out;
}

}  // namespace ondrel::docs::notes

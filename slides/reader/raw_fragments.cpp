#include "slides/reader/raw_fragments.hpp"

namespace ondrel::slides {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
           c == '-';
}

// An occurrence of `name` at `at` preceded by "<" or ":" and followed by a blank, "/" or ">".
bool delimited(std::string_view text, std::size_t at, std::string_view name) {
    if (at == 0) return false;
    const char before = text[at - 1];
    if (before != '<' && before != ':') return false;
    const std::size_t after = at + name.size();
    if (after >= text.size()) return false;
    return is_blank(text[after]) || text[after] == '/' || text[after] == '>';
}

// The "<" that opens the tag holding the name at `at`, when only name characters lie between.
std::optional<std::size_t> opening_bracket(std::string_view text, std::size_t at) {
    const std::size_t lt = text.rfind('<', at);
    if (lt == std::string_view::npos) return std::nullopt;
    std::size_t i = lt + 1;
    if (i < at && text[i] == '/') ++i;
    for (; i < at; ++i) {
        if (!is_name_char(text[i])) return std::nullopt;
    }
    return lt;
}

}  // namespace

std::optional<std::string> extract_element_xml(std::string_view text, std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::size_t at = 0;
    while ((at = text.find(name, at)) != std::string_view::npos) {
        const std::size_t here = at;
        at += 1;
        if (!delimited(text, here, name)) continue;
        const auto lt = opening_bracket(text, here);
        if (!lt || text[*lt + 1] == '/' || text[*lt + 1] == '!' || text[*lt + 1] == '?') continue;
        std::size_t after = here + name.size();
        while (after < text.size() && is_blank(text[after])) ++after;
        if (text.substr(after, 2) == "/>") return std::string(text.substr(*lt, after + 2 - *lt));
        std::size_t search = here + name.size();
        while ((search = text.find(name, search)) != std::string_view::npos) {
            const std::size_t end_name = search;
            search += 1;
            if (end_name + name.size() >= text.size() || text[end_name + name.size()] != '>') continue;
            const std::size_t close = text.rfind("</", end_name);
            if (close == std::string_view::npos || close < *lt) continue;
            bool plain = true;
            for (std::size_t i = close + 2; i < end_name; ++i) plain = plain && is_name_char(text[i]);
            if (plain) return std::string(text.substr(*lt, end_name + name.size() + 1 - *lt));
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::pair<std::size_t, std::size_t>> find_enclosing_element(std::string_view text,
                                                                          std::size_t position,
                                                                          std::string_view name) {
    if (name.empty() || position > text.size()) return std::nullopt;
    std::size_t limit = position;
    std::optional<std::size_t> start;
    while (limit >= name.size()) {
        const std::size_t at = text.rfind(name, limit - name.size());
        if (at == std::string_view::npos || at == 0) return std::nullopt;
        limit = at;
        if (!delimited(text, at, name)) continue;
        const std::size_t lt = text.rfind('<', at);
        if (lt == std::string_view::npos) return std::nullopt;
        if (text[lt + 1] == '/') continue;
        start = lt;
        break;
    }
    if (!start) return std::nullopt;
    std::size_t depth = 1;
    std::size_t scan = text.find(name, *start) + name.size();
    while ((scan = text.find(name, scan)) != std::string_view::npos) {
        const std::size_t at = scan;
        scan += name.size();
        if (!delimited(text, at, name)) continue;
        const std::size_t lt = text.rfind('<', at);
        if (lt == std::string_view::npos) return std::nullopt;
        const std::size_t gt = text.find('>', at);
        if (gt == std::string_view::npos) return std::nullopt;
        if (text[lt + 1] == '/') {
            if (depth == 1) return std::pair{*start, gt + 1};
            --depth;
        } else if (text[gt - 1] != '/') {
            ++depth;
        }
    }
    return std::nullopt;
}

std::vector<std::string> collect_enclosing_elements(std::string_view text, std::string_view name,
                                                    std::initializer_list<std::string_view> enclosing) {
    struct EnclosingLookup {
        bool searched = false;
        std::size_t checked = 0;
        std::optional<std::pair<std::size_t, std::size_t>> result;
    };
    std::vector<EnclosingLookup> lookups(enclosing.size());
    std::vector<std::string> found;
    std::vector<std::pair<std::size_t, std::size_t>> taken;
    std::size_t from = 0;
    while (!name.empty()) {
        const std::size_t at = text.find(name, from);
        if (at == std::string_view::npos) break;
        const std::size_t after = at + name.size();
        from = after;
        if (after >= text.size() || at == 0) continue;
        const char next = text[after];
        if (next != '\t' && next != '\n' && next != '\r' && next != ' ' && next != '/' && next != '>') continue;
        if (text[at - 1] != '<' && text[at - 1] != ':') continue;
        const std::size_t lt = text.rfind('<', at);
        if (lt == std::string_view::npos || lt + 1 >= text.size()) continue;
        const char first = text[lt + 1];
        if (first == '!' || first == '/' || first == '?') continue;
        bool prefix_only = true;
        for (std::size_t i = lt + 1; i < at; ++i) prefix_only = prefix_only && is_name_char(text[i]);
        if (!prefix_only) continue;
        std::optional<std::pair<std::size_t, std::size_t>> range;
        std::size_t index = 0;
        for (const std::string_view outer : enclosing) {
            // The enclosing element depends only on the last start tag of its name before the
            // occurrence: search again only when the name appears since the last search, so many
            // occurrences in one element cost one search, not one scan of the part each.
            EnclosingLookup& lookup = lookups[index++];
            const std::size_t window = lookup.searched && lookup.checked > outer.size() ? lookup.checked - outer.size() : 0;
            if (!lookup.searched || text.substr(window, at - window).find(outer) != std::string_view::npos) {
                lookup.result = find_enclosing_element(text, at, outer);
                lookup.searched = true;
            }
            lookup.checked = at;
            if ((range = lookup.result)) break;
        }
        // An element that ended before the name does not hold it: a stray name after a chart's
        // frame must not make that frame an object kept twice.
        if (!range || range->second <= at) continue;
        // Element ranges nest or are disjoint, and every taken one began before this occurrence:
        // only those still open here can hold the new range, at most the nesting depth of them.
        std::erase_if(taken, [at](const auto& span) { return span.second <= at; });
        bool inside_taken = false;
        for (const auto& [start, end] : taken) inside_taken = inside_taken || (range->first >= start && range->second <= end);
        if (inside_taken) continue;
        taken.push_back(*range);
        found.emplace_back(text.substr(range->first, range->second - range->first));
    }
    return found;
}

bool element_has_content(std::string_view element) {
    const std::size_t gt = element.find('>');
    if (gt == std::string_view::npos) return false;
    if (element.substr(0, gt).find(' ') != std::string_view::npos) return true;
    const std::size_t close = element.rfind("</");
    const std::size_t end = close == std::string_view::npos || close < gt ? element.size() : close;
    return element.substr(gt + 1, end - gt - 1).find('<') != std::string_view::npos;
}

std::string end_para_rpr_text(std::string_view element) {
    if (element.find(" r:") == std::string_view::npos) return std::string(element);
    const std::size_t gt = element.find('>');
    if (gt == std::string_view::npos || (gt > 0 && element[gt - 1] == '/')) return std::string(element);
    std::string out(element.substr(0, gt));
    out.append("/>");
    return out;
}

HighlightSplit split_highlight(std::string_view text) {
    HighlightSplit split;
    const auto element = extract_element_xml(text, "highlight");
    if (!element) {
        split.rest = std::string(text);
        return split;
    }
    const std::size_t at = text.find(*element);
    split.rest = std::string(text.substr(0, at)) + std::string(text.substr(at + element->size()));
    const std::size_t val = element->find("val=\"");
    if (val != std::string::npos) {
        const std::size_t close = element->find('"', val + 5);
        if (close != std::string::npos) split.highlight = element->substr(val + 5, close - val - 5);
    }
    return split;
}

}  // namespace ondrel::slides

#include "slides/animation/timing_edits.hpp"

#include <cstdint>
#include <set>

#include "slides/animation/timing_scan.hpp"
#include "slides/reader/numbers.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view edit_list_open = "<p:childTnLst>";
constexpr std::string_view edit_list_close = "</p:childTnLst>";
constexpr std::string_view edit_list_empty = "<p:childTnLst></p:childTnLst>";
constexpr std::string_view edit_list_self_closed = "<p:childTnLst/>";
constexpr std::string_view edit_main_marker = R"(nodeType="mainSeq")";
constexpr std::string_view edit_root_marker = R"(nodeType="tmRoot")";

bool is_edit_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool edit_ends_with(std::string_view text, std::size_t end, std::string_view suffix) {
    return end >= suffix.size() && text.substr(end - suffix.size(), suffix.size()) == suffix;
}

// Whether the character that ends just before `end` is white space, ASCII or any other Unicode
// white-space character in its UTF-8 form.
bool white_space_before(std::string_view text, std::size_t end) {
    if (end == 0) return false;
    if (is_edit_space(text[end - 1])) return true;
    static constexpr std::string_view wide_spaces[] = {
        "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
        "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
    };
    for (const std::string_view space : wide_spaces) {
        if (edit_ends_with(text, end, space)) return true;
    }
    return false;
}

bool edit_starts_at(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.compare(at, prefix.size(), prefix) == 0;
}

// One element of the container walk: a p:par or p:seq, or a child list.
struct OpenElement {
    enum class Kind : std::uint8_t { Par, Seq, List } kind;
    std::size_t start = 0;
    bool flag = false;  // a container: holds an empty child list; a list: holds something
};

// The ranges of the p:par and p:seq elements that hold an empty child list once the ranges
// inside them are gone, outermost only, in text order: removing an effect node thus takes its
// groups with it as far up as they held nothing else. One pass with a stack. Absent when an
// empty list has no container around it or the containers do not nest.
std::optional<std::vector<std::pair<std::size_t, std::size_t>>> emptied_containers(std::string_view text) {
    using Kind = OpenElement::Kind;
    std::vector<OpenElement> stack;
    std::vector<std::pair<std::size_t, std::size_t>> removed;
    const auto mark_content = [&stack] {
        if (!stack.empty() && stack.back().kind == Kind::List) stack.back().flag = true;
    };
    const auto mark_empty_list = [&stack]() -> bool {
        for (auto open = stack.rbegin(); open != stack.rend(); ++open) {
            if (open->kind != Kind::List) {
                open->flag = true;
                return true;
            }
        }
        return false;
    };
    const auto close_container = [&](Kind kind, std::size_t end) -> bool {
        if (stack.empty() || stack.back().kind != kind) return false;
        const OpenElement open = stack.back();
        stack.pop_back();
        if (!open.flag) {
            mark_content();
            return true;
        }
        while (!removed.empty() && removed.back().first >= open.start) removed.pop_back();
        removed.emplace_back(open.start, end);
        return true;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t lt = text.find('<', at);
        if (lt == std::string_view::npos) {
            mark_content();
            break;
        }
        if (lt > at) mark_content();
        if (edit_starts_at(text, lt, edit_list_open)) {
            mark_content();
            stack.push_back({Kind::List, lt, false});
            at = lt + edit_list_open.size();
        } else if (edit_starts_at(text, lt, edit_list_close)) {
            if (stack.empty() || stack.back().kind != Kind::List) return std::nullopt;
            const bool holds = stack.back().flag;
            stack.pop_back();
            if (holds) {
                mark_content();
            } else if (!mark_empty_list()) {
                return std::nullopt;
            }
            at = lt + edit_list_close.size();
        } else if (edit_starts_at(text, lt, edit_list_self_closed)) {
            if (!mark_empty_list()) return std::nullopt;
            at = lt + edit_list_self_closed.size();
        } else if (edit_starts_at(text, lt, "<p:par>")) {
            stack.push_back({Kind::Par, lt, false});
            at = lt + 7;
        } else if (edit_starts_at(text, lt, "<p:seq ") || edit_starts_at(text, lt, "<p:seq>")) {
            stack.push_back({Kind::Seq, lt, false});
            at = lt + 7;
        } else if (edit_starts_at(text, lt, "</p:par>")) {
            if (!close_container(Kind::Par, lt + 8)) return std::nullopt;
            at = lt + 8;
        } else if (edit_starts_at(text, lt, "</p:seq>")) {
            if (!close_container(Kind::Seq, lt + 8)) return std::nullopt;
            at = lt + 8;
        } else {
            mark_content();
            at = lt + 1;
        }
    }
    // An empty list inside a container that is never closed cannot be removed.
    for (const OpenElement& open : stack) {
        if (open.kind != Kind::List && open.flag) return std::nullopt;
    }
    return removed;
}

std::string edit_without_ranges(std::string_view text, const std::vector<std::pair<std::size_t, std::size_t>>& ranges) {
    std::string out;
    out.reserve(text.size());
    std::size_t cursor = 0;
    for (const auto& [start, end] : ranges) {
        out.append(text.substr(cursor, start - cursor));
        cursor = end;
    }
    out.append(text.substr(cursor));
    return out;
}

}  // namespace

std::optional<std::size_t> find_child_list_end(std::string_view text, std::string_view marker) {
    const std::size_t marked = text.find(marker);
    if (marked == std::string_view::npos) return std::nullopt;
    std::size_t at = text.find(edit_list_open, marked);
    if (at == std::string_view::npos) return std::nullopt;
    std::int64_t depth = 0;
    std::size_t next_open = at;
    for (;;) {
        const std::size_t next_close = text.find(edit_list_close, at);
        if (next_close == std::string_view::npos) return std::nullopt;
        if (next_open != std::string_view::npos && next_open < at) next_open = text.find(edit_list_open, at);
        if (next_open < next_close) {
            ++depth;
            at = next_open + edit_list_open.size();
            continue;
        }
        if (depth == 1) return next_close;
        --depth;
        at = next_close + edit_list_close.size();
    }
}

std::optional<std::pair<std::size_t, std::size_t>> find_attribute_value(std::string_view text, std::string_view name) {
    std::string pattern = " ";
    pattern.append(name);
    pattern += "=\"";
    const std::size_t at = text.find(pattern);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t begin = at + pattern.size();
    const std::size_t end = text.find('"', begin);
    if (end == std::string_view::npos) return std::nullopt;
    return std::pair{begin, end};
}

std::optional<std::string> insert_into_main_sequence(std::string_view timing, std::string_view groups,
                                                     std::uint32_t& next_id) {
    std::string out(timing);
    if (const auto end = find_child_list_end(timing, edit_main_marker)) {
        out.insert(*end, groups);
        return out;
    }
    const auto root_end = find_child_list_end(timing, edit_root_marker);
    if (!root_end) return std::nullopt;
    const std::uint32_t id = take_node_id(next_id);
    std::string sequence = R"(<p:seq concurrent="1" nextAc="seek"><p:cTn id=")" + std::to_string(id) +
                           R"(" dur="indefinite" nodeType="mainSeq"><p:childTnLst>)";
    sequence.append(groups);
    sequence +=
        "</p:childTnLst></p:cTn><p:prevCondLst><p:cond evt=\"onPrev\" delay=\"0\"><p:tgtEl><p:sldTgt/></p:tgtEl>"
        "</p:cond></p:prevCondLst><p:nextCondLst><p:cond evt=\"onNext\" delay=\"0\"><p:tgtEl><p:sldTgt/></p:tgtEl>"
        "</p:cond></p:nextCondLst></p:seq>";
    out.insert(*root_end, sequence);
    return out;
}

std::string rewrite_shape_ids(std::string_view text, const RenumberedIds& renumbered) {
    constexpr std::string_view needle = "spid=";
    if (renumbered.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    std::size_t at = text.find(needle);
    while (at != std::string_view::npos) {
        const std::size_t quote_at = at + needle.size();
        std::size_t resume = quote_at;
        if (white_space_before(text, at) && quote_at < text.size() && (text[quote_at] == '"' || text[quote_at] == '\'')) {
            const char quote = text[quote_at];
            const std::size_t close = text.find(quote, quote_at + 1);
            if (close != std::string_view::npos) {
                const auto old_id = parse_owned_u32(text.substr(quote_at + 1, close - quote_at - 1));
                const auto mapped = old_id ? renumbered.find(*old_id) : renumbered.end();
                if (mapped != renumbered.end()) {
                    out.append(text.substr(copied, quote_at + 1 - copied));
                    out += std::to_string(mapped->second);
                    out += quote;
                    copied = close + 1;
                    resume = close + 1;
                }
            }
        }
        at = text.find(needle, resume);
    }
    out.append(text.substr(copied));
    return out;
}

std::string prune_build_list(std::string text) {
    constexpr std::string_view open = "<p:bldLst>";
    constexpr std::string_view close = "</p:bldLst>";
    const std::size_t list_start = text.find(open);
    if (list_start == std::string::npos) return text;
    const std::string_view view(text);
    std::set<std::string_view> animated;
    for (std::size_t at = view.find(" spid=\""); at < list_start; at = view.find(" spid=\"", at + 1)) {
        const std::size_t begin = at + 7;
        const std::size_t end = view.find('"', begin);
        if (end == std::string_view::npos) break;
        animated.insert(view.substr(begin, end - begin));
    }
    const std::size_t content_start = list_start + open.size();
    const std::size_t content_end = view.find(close, content_start);
    if (content_end == std::string_view::npos) return text;
    const std::string_view content = view.substr(content_start, content_end - content_start);
    std::string kept;
    bool any_kept = false;
    std::size_t at = 0;
    for (std::size_t lt = content.find('<', at); lt != std::string_view::npos; lt = content.find('<', at)) {
        std::size_t name_end = lt + 1;
        while (name_end < content.size() && !is_edit_space(content[name_end]) && content[name_end] != '/' &&
               content[name_end] != '>') {
            ++name_end;
        }
        const std::string_view name = content.substr(lt + 1, name_end - lt - 1);
        const std::size_t gt = content.find('>', lt);
        std::size_t element_end = content.size();
        std::string_view start_tag = content.substr(lt);
        if (gt != std::string_view::npos) {
            start_tag = content.substr(lt, gt + 1 - lt);
            if (content[gt - 1] == '/') {
                element_end = gt + 1;
            } else {
                const std::string end_tag = "</" + std::string(name) + ">";
                const std::size_t closing = content.find(end_tag, gt + 1);
                if (closing != std::string_view::npos) element_end = closing + end_tag.size();
            }
        }
        const auto spid = find_attribute_value(start_tag, "spid");
        if (!spid || animated.contains(start_tag.substr(spid->first, spid->second - spid->first))) {
            kept.append(content.substr(lt, element_end - lt));
            any_kept = true;
        }
        at = element_end;
    }
    if (!any_kept) return text.erase(list_start, content_end + close.size() - list_start);
    return text.replace(content_start, content.size(), kept);
}

std::optional<std::string> apply_timing_edits(std::string_view timing, TimingEdits edits,
                                              const std::vector<TimingEffectEntry>& new_effects,
                                              std::uint32_t& next_id, const RenumberedIds& renumbered) {
    if (edits.empty() && new_effects.empty()) return rewrite_shape_ids(timing, renumbered);
    bool removed_any = false;
    std::string out;
    out.reserve(timing.size());
    std::size_t cursor = 0;
    for (const auto& [start, edit] : edits) {
        if (start < cursor || start > timing.size()) continue;
        out += rewrite_shape_ids(timing.substr(cursor, start - cursor), renumbered);
        if (edit.replacement) {
            out += *edit.replacement;
        } else {
            removed_any = true;
        }
        cursor = std::max(start, std::min(edit.end, timing.size()));
    }
    out += rewrite_shape_ids(timing.substr(cursor), renumbered);
    if (!new_effects.empty()) {
        const std::string groups = build_main_sequence_groups(new_effects, next_id);
        auto inserted = insert_into_main_sequence(out, groups, next_id);
        if (!inserted) return std::nullopt;
        out = std::move(*inserted);
    }
    if (!removed_any && out.find(edit_list_empty) == std::string::npos) return out;
    if (out.find(edit_list_empty) != std::string::npos || out.find(edit_list_self_closed) != std::string::npos) {
        const auto emptied = emptied_containers(out);
        if (!emptied) return std::nullopt;
        out = edit_without_ranges(out, *emptied);
    }
    if (out.find("<p:tnLst></p:tnLst>") != std::string::npos || out.find("<p:cTn ") == std::string::npos) {
        return std::nullopt;
    }
    return prune_build_list(std::move(out));
}

}  // namespace ondrel::slides

#include "slides/writer/xml_text.hpp"

#include <algorithm>
#include <charconv>

#include "core/text/utf8.hpp"
#include "core/xml/escape.hpp"
#include "core/xml/reader.hpp"

namespace ondrel::slides {
namespace {

bool starts_with_white_space(std::string_view rest) {
    return !rest.empty() && text::trim_start(rest).size() != rest.size();
}

bool ends_with_white_space(std::string_view before) {
    return !before.empty() && text::trim_end(before).size() != before.size();
}

int rpr_child_rank(std::string_view name) {
    struct Rank {
        std::string_view name;
        int rank;
    };
    static constexpr Rank ranks[] = {
        {"ln", 0},       {"noFill", 1},    {"solidFill", 1}, {"gradFill", 1},   {"blipFill", 1},
        {"pattFill", 1}, {"grpFill", 1},   {"effectLst", 2}, {"effectDag", 2},  {"highlight", 3},
        {"uLnTx", 4},    {"uLn", 4},       {"uFillTx", 5},   {"uFill", 5},      {"latin", 6},
        {"ea", 7},       {"cs", 8},        {"sym", 9},       {"hlinkClick", 10}, {"hlinkMouseOver", 11},
        {"rtl", 13},     {"extLst", 14},
    };
    for (const auto& r : ranks) {
        if (r.name == name) return r.rank;
    }
    return 12;
}

}  // namespace

std::size_t tag_end_outside_quotes(std::string_view text, std::size_t from) {
    char quote = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return text.size();
}

void append_xml_escaped(std::string& out, std::string_view text) {
    // core/xml leaves apostrophes alone (our values are double-quoted); they become entities too
    // so that a value can be copied into a single-quoted attribute of raw XML unchanged.
    for (;;) {
        const std::size_t apos = text.find('\'');
        xml::append_escaped_attribute(out, text.substr(0, apos));
        if (apos == std::string_view::npos) return;
        out += "&apos;";
        text.remove_prefix(apos + 1);
    }
}

std::string xml_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_xml_escaped(out, text);
    return out;
}

void append_text_escaped(std::string& out, std::string_view text) { xml::append_escaped_text(out, text); }

std::optional<std::size_t> find_tag(std::string_view text, std::string_view tag, std::size_t from) {
    if (tag.empty()) return std::nullopt;
    while (from <= text.size()) {
        const std::size_t at = text.find(tag, from);
        if (at == std::string_view::npos) return std::nullopt;
        const std::size_t after = at + tag.size();
        if (after < text.size()) {
            const char c = text[after];
            if (c == '/' || c == '>' || starts_with_white_space(text.substr(after))) return at;
        }
        from = after;
    }
    return std::nullopt;
}

std::optional<std::size_t> element_end(std::string_view text, std::size_t start, std::string_view tag) {
    if (start > text.size() || tag.empty()) return std::nullopt;
    const std::size_t gt = text.find('>', start);
    if (gt == std::string_view::npos) return std::nullopt;
    if (gt > 0 && text[gt - 1] == '/') return gt + 1;
    std::string end_tag = "</";
    end_tag.append(tag.substr(1));
    end_tag += '>';
    const std::size_t close = text.find(end_tag, gt);
    if (close == std::string_view::npos) return std::nullopt;
    return close + end_tag.size();
}

std::optional<std::pair<std::size_t, std::size_t>> attr_value_range(std::string_view tag, std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::string needle(name);
    needle += '=';
    std::size_t from = 0;
    while (from <= tag.size()) {
        const std::size_t at = tag.find(needle, from);
        if (at == std::string_view::npos) return std::nullopt;
        from = at + needle.size();
        if (at != 0 && !ends_with_white_space(tag.substr(0, at))) continue;
        const std::string_view rest = text::trim_start(tag.substr(from));
        const std::size_t open = tag.size() - rest.size();
        if (rest.empty() || (rest[0] != '"' && rest[0] != '\'')) continue;
        const std::size_t close = tag.find(rest[0], open + 1);
        if (close == std::string_view::npos) continue;
        return std::pair{open + 1, close};
    }
    return std::nullopt;
}

std::optional<std::uint32_t> id_attr_u32(std::string_view tag) {
    const auto range = attr_value_range(tag, "id");
    if (!range) return std::nullopt;
    std::string_view value = text::trim(tag.substr(range->first, range->second - range->first));
    if (!value.empty() && value[0] == '+') value.remove_prefix(1);
    if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::uint32_t id = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), id);
    if (ec != std::errc{} || end != value.data() + value.size()) return std::nullopt;
    return id;
}

std::string kept_element_attributes(const std::optional<std::string>& text, std::string_view local_name) {
    if (!text) return {};
    const std::string_view xml = *text;
    std::string needle = "<p:";
    needle.append(local_name);
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = xml.find(needle, from);
        if (at == std::string_view::npos) return {};
        const std::size_t after = at + needle.size();
        from = after;
        if (after >= xml.size()) return {};
        const char c = xml[after];
        if (c != ' ' && c != '/' && c != '>') continue;
        const std::size_t gt = xml.find('>', after);
        std::string_view attrs = xml.substr(after, gt == std::string_view::npos ? std::string_view::npos : gt - after);
        while (!attrs.empty() && attrs.back() == '/') attrs.remove_suffix(1);
        return std::string(text::trim_end(attrs));
    }
}

std::vector<std::uint32_t> collect_block_cnvpr_ids(std::string_view block) {
    std::vector<std::uint32_t> ids;
    for (std::size_t at = block.find("cNvPr"); at != std::string_view::npos; at = block.find("cNvPr", at + 5)) {
        const std::size_t end = tag_end_outside_quotes(block, at);
        if (const auto id = id_attr_u32(block.substr(at, end - at))) ids.push_back(*id);
    }
    return ids;
}

void collect_cnvpr_ids(std::string_view text, std::set<std::uint32_t>& ids) {
    for (const std::uint32_t id : collect_block_cnvpr_ids(text)) ids.insert(id);
}

bool references_relationship(std::string_view text) {
    static constexpr std::string_view references[] = {"r:id=", "r:embed=", "r:link=", "r:pict=",
                                                      "r:dm=", "r:lo=",    "r:qs=",   "r:cs="};
    return std::any_of(std::begin(references), std::end(references),
                       [&](std::string_view reference) { return text.find(reference) != std::string_view::npos; });
}

bool is_single_element(std::string_view fragment, std::string_view local_name) {
    xml::Reader reader(fragment, xml::ReaderOptions{.max_depth = 512, .check_end_names = true, .validate_utf8 = true});
    std::size_t roots = 0;
    bool root_matches = false;
    for (;;) {
        auto event = reader.next();
        if (!event) return false;
        const std::size_t depth_before = reader.depth();
        switch (event->kind) {
        case xml::EventKind::EndOfInput: return roots == 1 && root_matches && reader.depth() == 0;
        case xml::EventKind::StartTag:
        case xml::EventKind::EmptyTag: {
            const bool top = event->kind == xml::EventKind::StartTag ? depth_before == 1 : depth_before == 0;
            if (top) {
                ++roots;
                root_matches = element_local_name(event->name) == local_name;
            }
            break;
        }
        case xml::EventKind::Text:
            if (depth_before == 0 &&
                event->markup(fragment).find_first_not_of(" \t\r\n") != std::string_view::npos) {
                return false;
            }
            break;
        default: break;
        }
        if (roots > 1) return false;
    }
}

std::string element_local_name(std::string_view name) {
    if (!text::is_valid_utf8(name)) return {};
    const std::size_t colon = name.rfind(':');
    return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

std::optional<std::string> normalize_hex_color(std::string_view text) {
    if (!text.empty() && text[0] == '#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    std::string out;
    out.reserve(6);
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            out += c;
        } else if (c >= 'a' && c <= 'f') {
            out += static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'F') {
            out += c;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

bool is_ascii_token(std::string_view value) {
    return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::optional<std::string> hex_color_value(const std::optional<std::string>& colour) {
    if (!colour) return std::nullopt;
    auto hex = normalize_hex_color(*colour);
    if (hex && colour->size() == 6) return *colour;
    return hex;
}

void write_line_end(std::string& out, std::string_view element, const std::optional<LineEnd>& end) {
    if (!end) return;
    out += "<a:";
    out += element;
    const std::pair<const char*, const std::optional<std::string>*> attrs[] = {
        {" type=\"", &end->type}, {" w=\"", &end->width}, {" len=\"", &end->length}};
    for (const auto& [prefix, value] : attrs) {
        if (!*value) continue;
        out += prefix;
        append_xml_escaped(out, **value);
        out += '"';
    }
    out += "/>";
}

std::optional<std::pair<std::size_t, std::size_t>> find_tag_range(std::string_view text, std::string_view name,
                                                                  std::size_t from) {
    std::string needle = "<";
    needle.append(name);
    while (from <= text.size()) {
        const std::size_t at = text.find(needle, from);
        if (at == std::string_view::npos) return std::nullopt;
        const std::size_t after = at + needle.size();
        from = after;
        if (after >= text.size()) return std::nullopt;
        const char c = text[after];
        if (c != '\t' && c != '\n' && c != '\r' && c != ' ' && c != '/' && c != '>') continue;
        const std::size_t gt = tag_end_outside_quotes(text, after);
        return std::pair{at, gt < text.size() ? gt + 1 : gt};
    }
    return std::nullopt;
}

std::optional<std::string> decoded_attr_value(std::string_view tag, std::string_view name) {
    const auto range = attr_value_range(tag, name);
    if (!range) return std::nullopt;
    std::string_view raw = tag.substr(range->first, range->second - range->first);
    static constexpr std::pair<std::string_view, char> entities[] = {
        {"&quot;", '"'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
    std::string out;
    out.reserve(raw.size());
    while (!raw.empty()) {
        bool decoded = false;
        if (raw[0] == '&') {
            for (const auto& [entity, c] : entities) {
                if (raw.starts_with(entity)) {
                    out += c;
                    raw.remove_prefix(entity.size());
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded) {
            out += raw[0];
            raw.remove_prefix(1);
        }
    }
    return out;
}

std::string strip_highlight(std::string_view text) {
    static constexpr std::string_view open = "<a:highlight";
    static constexpr std::string_view close = "</a:highlight>";
    std::string out;
    out.reserve(text.size());
    for (;;) {
        const std::size_t at = text.find(open);
        if (at == std::string_view::npos) break;
        const std::size_t end = text.find(close, at);
        if (end == std::string_view::npos) break;
        out.append(text.substr(0, at));
        text.remove_prefix(end + close.size());
    }
    out.append(text);
    return out;
}

std::vector<std::pair<std::string, std::string>> split_rpr_children(std::string_view children) {
    std::vector<std::pair<std::string, std::string>> out;
    xml::Reader reader(children, xml::ReaderOptions{.max_depth = 512, .check_end_names = true, .validate_utf8 = false});
    std::size_t element_begin = 0;
    std::string name;
    std::size_t kept_up_to = 0;  // everything before this offset is in `out`
    for (;;) {
        auto event = reader.next();
        if (!event) break;
        if (event->kind == xml::EventKind::EndOfInput) {
            if (reader.depth() == 0) return out;
            break;
        }
        const std::size_t depth = reader.depth();
        if (event->kind == xml::EventKind::EmptyTag && depth == 0) {
            out.emplace_back(element_local_name(event->name), std::string(event->markup(children)));
            kept_up_to = event->end;
        } else if (event->kind == xml::EventKind::StartTag && depth == 1) {
            element_begin = event->begin;
            name = element_local_name(event->name);
        } else if (event->kind == xml::EventKind::EndTag && depth == 0) {
            out.emplace_back(std::move(name), std::string(children.substr(element_begin, event->end - element_begin)));
            kept_up_to = event->end;
        } else if (depth == 0 && event->kind != xml::EventKind::Text) {
            kept_up_to = event->end;  // comments and the like between children are dropped
        }
    }
    // What does not read as whole elements stays together, after the children read before it.
    if (kept_up_to < children.size()) out.emplace_back("", std::string(children.substr(kept_up_to)));
    return out;
}

std::string order_rpr_children(std::vector<std::pair<std::string, std::string>> children) {
    std::stable_sort(children.begin(), children.end(),
                     [](const auto& a, const auto& b) { return rpr_child_rank(a.first) < rpr_child_rank(b.first); });
    std::string out;
    for (const auto& child : children) out += child.second;
    return out;
}

}  // namespace ondrel::slides

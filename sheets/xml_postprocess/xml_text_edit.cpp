#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include "sheets/xml_entities.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_postprocess/xml_edit.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <vector>

namespace ondrel::sheets::xml_postprocess {

namespace {

bool ends_tag_name(char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == '/' || c == '>';
}

bool alternate_content(std::string_view name) {
    const auto colon = name.rfind(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view local = name.substr(colon + 1);
    return local == "AlternateContent" || local == "Choice" || local == "Fallback";
}

bool is_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::optional<std::size_t> find_insertion_point(std::string_view text, std::span<const std::string_view> followers) {
    std::vector<bool> stack;  // true: an alternate-content element
    std::size_t depth = 0;
    bool inside_alternate = false;
    std::size_t block_start = 0;
    std::size_t pos = 0;
    const auto after = [&](std::string_view close, std::size_t from) -> std::optional<std::size_t> {
        const auto at = text.find(close, from);
        if (at == std::string_view::npos) return std::nullopt;
        return at + close.size();
    };
    while (true) {
        const auto lt = text.find('<', pos);
        if (lt == std::string_view::npos) return std::nullopt;
        const std::string_view rest = text.substr(lt);
        std::optional<std::size_t> next;
        if (rest.size() >= 4 && rest.starts_with("<!--")) {
            next = after("-->", lt);
        } else if (rest.size() >= 9 && rest.starts_with("<![CDATA[")) {
            next = after("]]>", lt);
        } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
            next = after(">", lt);
        } else if (rest.starts_with("</")) {
            next = after(">", lt);
            if (next && !stack.empty()) {
                const bool alt = stack.back();
                stack.pop_back();
                if (!alt && depth > 0) --depth;
                if (alt && std::find(stack.begin(), stack.end(), true) == stack.end()) inside_alternate = false;
            }
        } else {
            next = tag_end(text, lt);
            if (!next) return std::nullopt;
            std::size_t name_end = lt + 1;
            while (name_end < text.size() && !ends_tag_name(text[name_end])) ++name_end;
            const std::string_view name = text.substr(lt + 1, name_end - lt - 1);
            const bool alt = depth == 1 && alternate_content(name);
            if (depth == 1 && !alt) {
                for (std::string_view candidate : followers) {
                    if (candidate.starts_with('<')) candidate.remove_prefix(1);
                    if (candidate == name) return inside_alternate ? block_start : lt;
                }
            }
            const bool self_closed = *next >= 2 && text[*next - 2] == '/';
            if (!self_closed) {
                stack.push_back(alt);
                if (alt) {
                    if (!inside_alternate) {
                        inside_alternate = true;
                        block_start = lt;
                    }
                } else {
                    ++depth;
                }
            }
        }
        if (!next) return std::nullopt;
        pos = *next;
    }
}

std::optional<std::size_t> find_insertion_point(std::string_view text, std::initializer_list<std::string_view> followers) {
    return find_insertion_point(text, std::span<const std::string_view>(followers.begin(), followers.size()));
}

std::string insert_str_at(std::string_view text, std::size_t pos, std::string_view inserted) {
    std::string out;
    out.reserve(text.size() + inserted.size());
    out.append(text.substr(0, pos));
    out.append(inserted);
    out.append(text.substr(pos));
    return out;
}

std::string remove_element(std::string_view text, std::string_view name) {
    const auto range = find_element_range(text, name);
    if (!range) return std::string(text);
    std::string out;
    out.reserve(text.size() - (range->second - range->first));
    out.append(text.substr(0, range->first));
    out.append(text.substr(range->second));
    return out;
}

void push_escaped_xml(std::string& out, std::string_view value) { out += escape_xml(value).view(); }

void push_escaped_text(std::string& out, std::string_view value) {
    for (const char c : value) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out.push_back(c);
        }
    }
}

std::optional<std::string_view> rel_id_of(std::string_view relationship) {
    const auto start = relationship.find("Id=\"");
    if (start == std::string_view::npos) return std::nullopt;
    const auto end = relationship.find('"', start + 4);
    if (end == std::string_view::npos) return std::nullopt;
    return relationship.substr(start + 4, end - start - 4);
}

std::string unique_rid_in_rels(writer::PackageEntries& entries, std::string_view rels_part, std::string_view prefix) {
    std::string_view text;
    if (auto got = entries.text(rels_part); got && *got != nullptr) text = **got;
    std::string candidate;
    for (int n = 1; n <= 10000; ++n) {
        candidate = fmt::format("{}{}", prefix, n);
        if (text.find(fmt::format("Id=\"{}\"", candidate)) == std::string_view::npos) return candidate;
    }
    return candidate;
}

std::string add_content_type_overrides(std::string_view content_types, std::span<const std::string> overrides) {
    std::string retained;
    for (const std::string& o : overrides) {
        const auto start = o.find("PartName=\"");
        if (start != std::string::npos) {
            const auto end = o.find('"', start + 10);
            if (end != std::string::npos && content_types.find(std::string_view(o).substr(start, end + 1 - start)) !=
                                                std::string_view::npos)
                continue;
        }
        retained += o;
    }
    if (retained.empty()) return std::string(content_types);
    const auto close = content_types.rfind("</Types>");
    if (close == std::string_view::npos) return std::string(content_types) + retained;
    return insert_str_at(content_types, close, retained);
}

std::optional<std::string_view> attr_value(std::string_view tag, std::string_view name) {
    std::size_t from = 0;
    while (true) {
        const auto at = tag.find(name, from);
        if (at == std::string_view::npos || name.empty()) return std::nullopt;
        from = at + 1;
        const std::size_t open = at + name.size();
        if (at > 0 && !is_blank(tag[at - 1])) continue;
        if (tag.substr(open, 2) != "=\"") continue;
        const auto close = tag.find('"', open + 2);
        if (close == std::string_view::npos) return std::nullopt;
        return tag.substr(open + 2, close - open - 2);
    }
}

std::optional<std::pair<std::size_t, std::size_t>> find_attribute_span(std::string_view tag, std::string_view name) {
    std::size_t from = 0;
    while (true) {
        const auto at = tag.find(name, from);
        if (at == std::string_view::npos || name.empty()) return std::nullopt;
        from = at + 1;
        if (at > 0 && is_alnum(tag[at - 1])) continue;
        std::size_t i = at + name.size();
        while (i < tag.size() && is_blank(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && is_blank(tag[i])) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        const auto close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos) continue;
        std::size_t start = at;
        while (start > 0 && is_blank(tag[start - 1])) --start;
        return std::pair{start, close + 1};
    }
}

std::string remove_attributes(std::string_view tag, std::span<const std::string_view> names) {
    std::string out;
    out.reserve(tag.size());
    while (true) {
        std::optional<std::pair<std::size_t, std::size_t>> first;
        for (const std::string_view name : names) {
            const auto span = find_attribute_span(tag, name);
            if (span && (!first || span->first < first->first)) first = span;
        }
        if (!first) break;
        out.append(tag.substr(0, first->first));
        tag.remove_prefix(first->second);
    }
    out.append(tag);
    return out;
}

}  // namespace ondrel::sheets::xml_postprocess

// Capture and re-injection of tracked formatting changes; see format_change.hpp.
#include "docs/passes/format_change.hpp"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "docs/fidelity_catalogue.hpp"
#include "docs/passes/marker_text.hpp"

namespace ondrel::docs::passes {
namespace {

constexpr std::string_view kLogTarget = "ondrel_docs::format_change";

bool change_is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool change_delimiter_at(std::string_view text, std::size_t at, bool slash) {
    if (at >= text.size()) return false;
    const char c = text[at];
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || (slash && c == '/');
}

// The tag without its trailing '>' characters ends with '/'.
bool self_closing_tag(std::string_view tag) {
    while (!tag.empty() && tag.back() == '>') tag.remove_suffix(1);
    return !tag.empty() && tag.back() == '/';
}

// Each body paragraph outside tables with its number: (number, start, end).
void for_each_body_paragraph(std::string_view text,
                             const std::function<void(std::uint64_t, std::size_t, std::size_t)>& visit) {
    const auto body = text.find("<w:body");
    if (body == std::string_view::npos) return;
    const auto body_close = text.find("</w:body>", body);
    const std::size_t region_end = body_close == std::string_view::npos ? text.size() : body_close;
    std::uint64_t depth = 0;
    std::uint64_t number = 0;
    std::size_t pos = body;
    while (pos < region_end) {
        const auto lt = text.find('<', pos);
        if (lt == std::string_view::npos || lt >= region_end) return;
        const auto gt = tag_end_outside_quotes(text.substr(0, region_end), lt);
        if (!gt) return;
        const std::string_view tag = text.substr(lt, *gt + 1 - lt);
        pos = *gt + 1;
        if (tag.starts_with("<w:tbl") && change_delimiter_at(tag, 6, true)) {
            if (!self_closing_tag(tag)) ++depth;
        } else if (tag.starts_with("</w:tbl") && change_delimiter_at(tag, 7, false)) {
            if (depth > 0) --depth;
        } else if (depth == 0 && tag.starts_with("<w:p") && change_delimiter_at(tag, 4, true)) {
            std::size_t end = pos;
            if (!self_closing_tag(tag)) {
                // The matching </w:p>, nested paragraph starts counted.
                std::size_t nesting = 1;
                std::size_t cursor = pos;
                end = region_end;
                while (true) {
                    const auto close = text.find("</w:p>", cursor);
                    if (close == std::string_view::npos || close >= region_end) break;
                    for (auto open = text.find("<w:p", cursor); open != std::string_view::npos && open < close;
                         open = text.find("<w:p", open + 4)) {
                        if (!change_delimiter_at(text, open + 4, true)) continue;
                        const auto open_gt = text.find('>', open);
                        if (open_gt != std::string_view::npos && text[open_gt - 1] != '/') ++nesting;
                    }
                    cursor = close + 6;
                    if (--nesting == 0) {
                        end = cursor;
                        break;
                    }
                }
            }
            visit(number++, lt, end);
            pos = end;
        }
    }
}

// The runs of a paragraph: "<w:r" followed by a space, "/" or ">" (or the end) through the next
// "</w:r>"; a self-closing run is its tag alone.
std::vector<std::pair<std::size_t, std::size_t>> numbered_runs(std::string_view paragraph) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t at = 0;
    while ((at = paragraph.find("<w:r", at)) != std::string_view::npos) {
        const std::size_t after = at + 4;
        if (after < paragraph.size() && paragraph[after] != ' ' && paragraph[after] != '/' && paragraph[after] != '>') {
            at = after;
            continue;
        }
        const auto gt = paragraph.find('>', at);
        if (gt != std::string_view::npos && paragraph[gt - 1] == '/') {
            out.emplace_back(at, gt + 1);
            at = gt + 1;
            continue;
        }
        const auto close = paragraph.find("</w:r>", at);
        const std::size_t end = close == std::string_view::npos ? paragraph.size() : close + 6;
        out.emplace_back(at, end);
        at = end;
    }
    return out;
}

std::string rebuilt_start_tag(std::string_view element, std::size_t gt) {
    const std::string_view tag = element.substr(0, gt);
    std::size_t name_end = 0;
    while (name_end < tag.size() && !change_is_space(tag[name_end])) ++name_end;
    std::string out(tag.substr(0, name_end));
    std::size_t i = name_end;
    while (true) {
        while (i < tag.size() && change_is_space(tag[i])) ++i;
        if (i >= tag.size() || tag[i] == '/') break;
        const auto eq = tag.find('=', i);
        if (eq == std::string_view::npos) break;
        std::string_view name = tag.substr(i, eq - i);
        while (!name.empty() && change_is_space(name.back())) name.remove_suffix(1);
        std::size_t v = eq + 1;
        while (v < tag.size() && change_is_space(tag[v])) ++v;
        if (v >= tag.size() || (tag[v] != '"' && tag[v] != '\'')) break;
        const char quote = tag[v];
        const auto close = tag.find(quote, v + 1);
        if (close == std::string_view::npos) break;
        const auto colon = name.find(':');
        const std::string_view prefix = colon == std::string_view::npos ? std::string_view{} : name.substr(0, colon);
        if (colon != std::string_view::npos && prefix != "w" && prefix != "xml" && prefix != "xmlns") {
            log::warn(kLogTarget, "format_change: atributo com namespace não suportado removido do rPrChange/pPrChange",
                      {{"attr", std::string(name)}});
        } else {
            out += ' ';
            out += name;
            out += '=';
            out += tag.substr(v, close + 1 - v);
        }
        i = close + 1;
    }
    std::string_view trimmed = tag;
    while (!trimmed.empty() && change_is_space(trimmed.back())) trimmed.remove_suffix(1);
    if (trimmed.ends_with('/')) out += '/';
    out += element.substr(gt);
    return out;
}

void reinject_paragraph_changes(std::string& out, std::uint64_t number, std::string_view paragraph,
                                const std::vector<const FormatChangeAnchor*>& anchors) {
    std::string working(paragraph);
    for (const FormatChangeAnchor* anchor : anchors) {
        if (anchor->run_index || working.find("<w:pPrChange") != std::string::npos) continue;
        working = insert_into_properties(working, anchor->raw_xml, "w:pPr", "w:p");
    }
    std::vector<const FormatChangeAnchor*> runs;
    for (const FormatChangeAnchor* anchor : anchors) {
        if (anchor->run_index) runs.push_back(anchor);
    }
    std::stable_sort(runs.begin(), runs.end(),
                     [](const FormatChangeAnchor* a, const FormatChangeAnchor* b) { return *a->run_index > *b->run_index; });
    for (const FormatChangeAnchor* anchor : runs) {
        const auto spans = numbered_runs(working);
        if (*anchor->run_index >= spans.size()) {
            log::warn(kLogTarget, "format_change: run alvo não encontrado no save — rPrChange não re-ancorado neste parágrafo",
                      {{"paragraph", number}, {"run", *anchor->run_index}});
            fidelity::format_change_not_reanchored(number);
            continue;
        }
        const auto [start, end] = spans[*anchor->run_index];
        const std::string_view run = std::string_view(working).substr(start, end - start);
        if (run.find("<w:rPrChange") != std::string_view::npos) continue;
        working = working.substr(0, start) + insert_into_properties(run, anchor->raw_xml, "w:rPr", "w:r") +
                  working.substr(end);
    }
    out += working;
}

}  // namespace

std::optional<std::string> change_attr_value(std::string_view tag, std::string_view name) {
    for (const char quote : {'"', '\''}) {
        const std::string pattern = std::string(name) + "=" + quote;
        const auto at = tag.find(pattern);
        if (at == std::string_view::npos) continue;
        const std::size_t begin = at + pattern.size();
        const auto close = tag.find(quote, begin);
        return std::string(tag.substr(begin, (close == std::string_view::npos ? tag.size() : close) - begin));
    }
    return std::nullopt;
}

std::optional<std::string_view> extract_change_element(std::string_view text, std::size_t start,
                                                        std::string_view name) {
    const auto gt = tag_end_outside_quotes(text, start);
    if (!gt) return std::nullopt;
    if (self_closing_tag(text.substr(start, *gt + 1 - start))) return text.substr(start, *gt + 1 - start);
    const std::string closing = "</" + std::string(name) + ">";
    const auto close = text.find(closing, *gt + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return text.substr(start, close + closing.size() - start);
}

FormatChangeAnchor build_format_change_anchor(std::uint64_t paragraph, std::optional<std::uint64_t> run,
                                              std::string_view element) {
    const auto gt = element.find('>');
    const std::string_view lookup =
        gt == std::string_view::npos ? element.substr(0, element.empty() ? 0 : element.size() - 1) : element.substr(0, gt);
    FormatChangeAnchor anchor;
    anchor.paragraph_index = paragraph;
    anchor.run_index = run;
    anchor.author = change_attr_value(lookup, "w:author").value_or("");
    anchor.timestamp_utc = change_attr_value(lookup, "w:date");
    anchor.raw_xml = gt == std::string_view::npos ? std::string(element) : rebuilt_start_tag(element, gt);
    return anchor;
}

void scan_run_format_changes(std::vector<FormatChangeAnchor>& anchors, std::uint64_t paragraph,
                             std::string_view paragraph_text) {
    const auto runs = numbered_runs(paragraph_text);
    const auto change = paragraph_text.find("<w:pPrChange");
    if (change != std::string_view::npos && (runs.empty() || runs.front().first > change)) {
        if (const auto element = extract_change_element(paragraph_text, change, "w:pPrChange")) {
            anchors.push_back(build_format_change_anchor(paragraph, std::nullopt, *element));
        }
    }
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const std::string_view run = paragraph_text.substr(runs[k].first, runs[k].second - runs[k].first);
        const auto at = run.find("<w:rPrChange");
        if (at == std::string_view::npos) continue;
        if (const auto element = extract_change_element(run, at, "w:rPrChange")) {
            anchors.push_back(build_format_change_anchor(paragraph, k, *element));
        }
    }
}

std::vector<FormatChangeAnchor> scan_format_changes(std::string_view document_xml) {
    std::vector<FormatChangeAnchor> anchors;
    if (document_xml.find("PrChange") == std::string_view::npos) return anchors;
    for_each_body_paragraph(document_xml, [&](std::uint64_t number, std::size_t start, std::size_t end) {
        scan_run_format_changes(anchors, number, document_xml.substr(start, end - start));
    });
    return anchors;
}

std::string insert_into_properties(std::string_view element, std::string_view change, std::string_view property,
                                   std::string_view parent) {
    const std::string open = "<" + std::string(property);
    const std::string close = "</" + std::string(property) + ">";
    if (const auto at = element.find(open); at != std::string_view::npos) {
        if (const auto gt = element.find('>', at); gt != std::string_view::npos) {
            if (element[gt - 1] == '/') {
                return std::string(element.substr(0, gt - 1)) + ">" + std::string(change) + close +
                       std::string(element.substr(gt + 1));
            }
            if (const auto end = element.find(close, at); end != std::string_view::npos) {
                return std::string(element.substr(0, end)) + std::string(change) + std::string(element.substr(end));
            }
        }
    }
    const auto start = element.find("<" + std::string(parent));
    if (start == std::string_view::npos) return std::string(element);
    const auto gt = element.find('>', start);
    if (gt == std::string_view::npos) return std::string(element);
    const std::string wrapped = open + ">" + std::string(change) + close;
    if (element[gt - 1] == '/') {
        return std::string(element.substr(0, gt - 1)) + ">" + wrapped + "</" + std::string(parent) + ">" +
               std::string(element.substr(gt + 1));
    }
    return std::string(element.substr(0, gt + 1)) + wrapped + std::string(element.substr(gt + 1));
}

std::string reinject_format_changes(std::string_view document_xml, const std::vector<FormatChangeAnchor>& anchors) {
    if (anchors.empty()) return std::string(document_xml);
    std::unordered_map<std::uint64_t, std::vector<const FormatChangeAnchor*>> by_paragraph;
    std::size_t capacity = document_xml.size();
    for (const FormatChangeAnchor& anchor : anchors) {
        by_paragraph[anchor.paragraph_index].push_back(&anchor);
        capacity += anchor.raw_xml.size() + 32;
    }
    std::string out;
    out.reserve(capacity);
    std::size_t copied = 0;
    for_each_body_paragraph(document_xml, [&](std::uint64_t number, std::size_t start, std::size_t end) {
        const auto found = by_paragraph.find(number);
        if (found == by_paragraph.end()) return;
        out.append(document_xml.substr(copied, start - copied));
        reinject_paragraph_changes(out, number, document_xml.substr(start, end - start), found->second);
        copied = end;
    });
    out.append(document_xml.substr(copied));
    return out;
}

Result<std::string, std::string> format_changes_pass(std::string_view package,
                                                     const std::vector<FormatChangeAnchor>& anchors) {
    if (anchors.empty()) return std::string(package);
    return rewrite_main_part(package, [&](std::string_view text) { return reinject_format_changes(text, anchors); });
}

}  // namespace ondrel::docs::passes

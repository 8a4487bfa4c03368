// Schema order of w:pPr children; see ppr_sequence.hpp.
#include "docs/passes/ppr_sequence.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "docs/passes/marker_text.hpp"

namespace ondrel::docs::passes {
namespace {

constexpr std::array<std::string_view, 36> kPprChildOrder = {
    "w:pStyle",          "w:keepNext",       "w:keepLines",       "w:pageBreakBefore", "w:framePr",
    "w:widowControl",    "w:numPr",          "w:suppressLineNumbers", "w:pBdr",       "w:shd",
    "w:tabs",            "w:suppressAutoHyphens", "w:kinsoku",    "w:wordWrap",        "w:overflowPunct",
    "w:topLinePunct",    "w:autoSpaceDE",    "w:autoSpaceDN",     "w:bidi",            "w:adjustRightInd",
    "w:snapToGrid",      "w:spacing",        "w:ind",             "w:contextualSpacing", "w:mirrorIndents",
    "w:suppressOverlap", "w:jc",             "w:textDirection",   "w:textAlignment",   "w:textboxTightWrap",
    "w:outlineLvl",      "w:divId",          "w:cnfStyle",        "w:rPr",             "w:sectPr",
    "w:pPrChange"};

bool name_end(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '/' || c == '>'; }

struct Child {
    std::string_view name;
    std::string_view xml;
};

std::optional<std::vector<Child>> split_child_elements(std::string_view content) {
    std::vector<Child> out;
    std::size_t i = 0;
    while (i < content.size()) {
        if (content[i] != '<' || i + 1 >= content.size() || content[i + 1] == '!' || content[i + 1] == '?' ||
            content[i + 1] == '/') {
            return std::nullopt;
        }
        const auto gt = tag_end_outside_quotes(content, i);
        if (!gt) return std::nullopt;
        std::size_t n = i + 1;
        while (n < content.size() && !name_end(content[n])) ++n;
        const std::string_view name = content.substr(i + 1, n - i - 1);
        if (name.empty()) return std::nullopt;
        std::size_t end = *gt + 1;
        if (content[*gt - 1] != '/') {
            const auto close = nested_element_end(content, i, name);
            if (!close) return std::nullopt;
            end = *close;
        }
        out.push_back({name, content.substr(i, end - i)});
        i = end;
    }
    return out;
}

std::size_t key_of(std::string_view name, std::size_t last) {
    const auto found = std::find(kPprChildOrder.begin(), kPprChildOrder.end(), name);
    return found == kPprChildOrder.end() ? last : static_cast<std::size_t>(found - kPprChildOrder.begin());
}

// The ordered children of one w:pPr content; none when it cannot be split or nothing moved.
std::optional<std::string> ordered_content(std::string_view content) {
    auto children = split_child_elements(content);
    if (!children) return std::nullopt;
    std::vector<std::pair<std::size_t, std::string>> keyed;
    std::size_t last = 0;
    bool nested = false;
    for (const Child& child : *children) {
        last = key_of(child.name, last);
        std::string xml(child.xml);
        if (child.name == "w:pPrChange") {
            if (auto inner = reorder_ppr_children(child.xml)) {
                xml = std::move(*inner);
                nested = true;
            }
        }
        keyed.emplace_back(last, std::move(xml));
    }
    const bool sorted = std::is_sorted(keyed.begin(), keyed.end(),
                                       [](const auto& a, const auto& b) { return a.first < b.first; });
    if (sorted && !nested) return std::nullopt;
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    out.reserve(content.size());
    for (const auto& [key, xml] : keyed) out += xml;
    return out;
}

}  // namespace

std::optional<std::string> reorder_ppr_children(std::string_view text) {
    constexpr std::string_view kOpen = "<w:pPr";
    std::string out;
    std::size_t copied = 0;
    bool changed = false;
    std::size_t at = 0;
    while ((at = text.find(kOpen, at)) != std::string_view::npos) {
        if (at + kOpen.size() >= text.size() || !name_end(text[at + kOpen.size()])) {
            at += kOpen.size();
            continue;
        }
        const auto gt = tag_end_outside_quotes(text, at);
        if (!gt) break;
        if (text[*gt - 1] == '/') {
            at = *gt + 1;
            continue;
        }
        const auto end = nested_element_end(text, at, "w:pPr");
        if (!end) break;
        const std::size_t close = *end - 8;  // "</w:pPr>"
        if (auto ordered = ordered_content(text.substr(*gt + 1, close - *gt - 1))) {
            out.append(text.substr(copied, *gt + 1 - copied));
            out += *ordered;
            copied = close;
            changed = true;
        }
        at = *end;
    }
    if (!changed) return std::nullopt;
    out.append(text.substr(copied));
    return out;
}

Result<std::string, std::string> ppr_sequence_pass(std::string_view package) {
    return rewrite_marker_parts(package, [](std::string_view text) {
        auto ordered = reorder_ppr_children(text);
        return ordered ? std::move(*ordered) : std::string(text);
    });
}

}  // namespace ondrel::docs::passes

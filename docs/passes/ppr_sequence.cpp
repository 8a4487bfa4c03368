// Schema order of property children; see ppr_sequence.hpp.
#include "docs/passes/ppr_sequence.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "docs/package/zip_patch.hpp"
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

constexpr std::array<std::string_view, 4> kNumPrChildOrder = {"w:ilvl", "w:numId", "w:numberingChange", "w:ins"};

constexpr std::array<std::string_view, 18> kTcPrChildOrder = {
    "w:cnfStyle",  "w:tcW",      "w:gridSpan",      "w:hMerge",   "w:vMerge",   "w:tcBorders",
    "w:shd",       "w:noWrap",   "w:tcMar",         "w:textDirection", "w:tcFitText", "w:vAlign",
    "w:hideMark",  "w:headers",  "w:cellIns",       "w:cellDel",  "w:cellMerge", "w:tcPrChange"};

// After the shared key 0 of the header and footer references.
constexpr std::array<std::string_view, 20> kSectPrChildOrder = {
    "w:footnotePr", "w:endnotePr", "w:type",   "w:pgSz",          "w:pgMar",       "w:paperSrc",  "w:pgBorders",
    "w:lnNumType",  "w:pgNumType", "w:cols",   "w:formProt",      "w:vAlign",      "w:noEndnote", "w:titlePg",
    "w:textDirection", "w:bidi",   "w:rtlGutter", "w:docGrid",    "w:printerSettings", "w:sectPrChange"};

constexpr std::array<std::string_view, 12> kLvlChildOrder = {
    "w:start", "w:numFmt", "w:lvlRestart", "w:pStyle", "w:isLgl", "w:suff",
    "w:lvlText", "w:lvlPicBulletId", "w:legacy", "w:lvlJc", "w:pPr", "w:rPr"};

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

// How a child's own text changes before the sort (the w:pPr inside a w:pPrChange).
using ChildRewrite = std::function<std::optional<std::string>(std::string_view name, std::string_view xml)>;

// The ordered children of one element's content; none when it cannot be split or nothing changed.
std::optional<std::string> ordered_content(std::string_view content, const ChildKey& key, const ChildDrop& drop,
                                           const ChildRewrite& rewrite) {
    auto children = split_child_elements(content);
    if (!children) return std::nullopt;
    std::vector<std::pair<std::size_t, std::string>> keyed;
    std::size_t last = 0;
    bool changed = false;
    for (const Child& child : *children) {
        if (drop && drop(child.name, child.xml)) {
            changed = true;
            continue;
        }
        last = key(child.name).value_or(last);
        std::string xml(child.xml);
        if (rewrite) {
            if (auto inner = rewrite(child.name, child.xml)) {
                xml = std::move(*inner);
                changed = true;
            }
        }
        keyed.emplace_back(last, std::move(xml));
    }
    const auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (std::is_sorted(keyed.begin(), keyed.end(), by_key) && !changed) return std::nullopt;
    std::stable_sort(keyed.begin(), keyed.end(), by_key);
    std::string out;
    out.reserve(content.size());
    for (const auto& [k, xml] : keyed) out += xml;
    return out;
}

std::optional<std::string> reorder_elements(std::string_view text, std::string_view element, const ChildKey& key,
                                            const ChildDrop& drop, const ChildRewrite& rewrite) {
    const std::string open = "<" + std::string(element);
    const std::size_t close_size = element.size() + 3;  // "</" name ">"
    std::string out;
    std::size_t copied = 0;
    bool changed = false;
    std::size_t at = 0;
    while ((at = text.find(open, at)) != std::string_view::npos) {
        if (at + open.size() >= text.size() || !name_end(text[at + open.size()])) {
            at += open.size();
            continue;
        }
        const auto gt = tag_end_outside_quotes(text, at);
        if (!gt) break;
        if (text[*gt - 1] == '/') {
            at = *gt + 1;
            continue;
        }
        const auto end = nested_element_end(text, at, element);
        if (!end) break;
        const std::size_t close = *end - close_size;
        if (auto ordered = ordered_content(text.substr(*gt + 1, close - *gt - 1), key, drop, rewrite)) {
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

// Runs each step on the latest text; none when no step changed anything.
std::optional<std::string> run_steps(std::string_view text,
                                     std::initializer_list<std::function<std::optional<std::string>(std::string_view)>> steps) {
    std::optional<std::string> latest;
    for (const auto& step : steps) {
        if (auto next = step(latest ? std::string_view(*latest) : text)) latest = std::move(next);
    }
    return latest;
}

}  // namespace

std::optional<std::size_t> position_in_table(std::span<const std::string_view> table, std::string_view name) {
    const auto found = std::find(table.begin(), table.end(), name);
    if (found == table.end()) return std::nullopt;
    return static_cast<std::size_t>(found - table.begin());
}

std::optional<std::size_t> ppr_child_key(std::string_view name) { return position_in_table(kPprChildOrder, name); }
std::optional<std::size_t> numpr_child_key(std::string_view name) { return position_in_table(kNumPrChildOrder, name); }
std::optional<std::size_t> tcpr_child_key(std::string_view name) { return position_in_table(kTcPrChildOrder, name); }
std::optional<std::size_t> lvl_child_key(std::string_view name) { return position_in_table(kLvlChildOrder, name); }

std::optional<std::size_t> sect_pr_child_key(std::string_view name) {
    if (name == "w:headerReference" || name == "w:footerReference") return 0;
    const auto at = position_in_table(kSectPrChildOrder, name);
    if (!at) return std::nullopt;
    return *at + 1;
}

std::optional<std::string> reorder_element_children(std::string_view text, std::string_view element,
                                                    const ChildKey& key, const ChildDrop& drop) {
    return reorder_elements(text, element, key, drop, {});
}

std::optional<std::string> reorder_ppr_children(std::string_view text) {
    return reorder_elements(text, "w:pPr", ppr_child_key, {},
                            [](std::string_view name, std::string_view xml) -> std::optional<std::string> {
                                if (name != "w:pPrChange") return std::nullopt;
                                return reorder_ppr_children(xml);
                            });
}

std::optional<std::string> reorder_story_properties(std::string_view text) {
    return run_steps(text, {
                               [](std::string_view t) { return reorder_ppr_children(t); },
                               [](std::string_view t) { return reorder_element_children(t, "w:numPr", numpr_child_key); },
                               [](std::string_view t) { return reorder_element_children(t, "w:tcPr", tcpr_child_key); },
                               [](std::string_view t) { return reorder_element_children(t, "w:sectPr", sect_pr_child_key); },
                           });
}

Result<std::string, std::string> ppr_sequence_pass(std::string_view package) {
    return rewrite_marker_parts(package, [](std::string_view text) {
        auto ordered = reorder_story_properties(text);
        return ordered ? std::move(*ordered) : std::string(text);
    });
}

bool is_empty_rpr(std::string_view name, std::string_view xml) {
    if (name != "w:rPr") return false;
    if (xml.ends_with("/>")) return true;
    auto gt = xml.find('>');
    if (gt == std::string_view::npos) return false;
    while (gt < xml.size() && xml[gt] == '>') ++gt;
    return xml.substr(gt) == "</w:rPr>";
}

std::optional<std::string> reorder_numbering_levels(std::string_view text) {
    return run_steps(text, {
                               [](std::string_view t) { return reorder_element_children(t, "w:pPr", ppr_child_key, is_empty_rpr); },
                               [](std::string_view t) { return reorder_element_children(t, "w:lvl", lvl_child_key); },
                           });
}

Result<std::string, std::string> numbering_sequence_pass(std::string_view package) {
    auto out = patch_zip_entry(package, exact_entry("word/numbering.xml"), reorder_numbering_levels);
    if (!out) return std::unexpected("falha de zip writer/reader: " + out.error().message());
    return std::move(*out);
}

}  // namespace ondrel::docs::passes

// Raw property extras: extraction and the run-extras save stage; see run_rpr_extras.hpp.
#include "docs/passes/run_rpr_extras.hpp"

#include <algorithm>

#include "core/text/utf8.hpp"
#include "docs/package/xml_scan.hpp"
#include "docs/passes/marker_text.hpp"

namespace ondrel::docs::passes {
namespace {

constexpr std::string_view kRunExtrasMarker = "__RPRX:";

bool listed(std::string_view name, std::span<const NameList> lists) {
    return std::any_of(lists.begin(), lists.end(), [&](NameList list) {
        return std::find(list.begin(), list.end(), name) != list.end();
    });
}

// A paragraph-mark w:rPr that says nothing is no property worth keeping.
bool empty_mark_rpr(std::string_view element) {
    const auto gt = element.find('>');
    if (gt == std::string_view::npos || element[gt - 1] == '/') return true;
    const auto close = element.find("</w:rPr>", gt);
    if (close == std::string_view::npos) return true;
    return text::trim(element.substr(gt + 1, close - gt - 1)).empty();
}

std::string replace_run_marker(std::string_view run, const std::vector<std::string>& extras) {
    const auto marker = find_marker(run, kRunExtrasMarker);
    if (!marker || !marker->number) return std::string(run);
    const std::string rest = std::string(run.substr(0, marker->start)) + std::string(run.substr(marker->end));
    if (*marker->number >= extras.size() || extras[*marker->number].empty()) return rest;
    return insert_first_children(rest, "w:rPr", "w:r", extras[*marker->number]);
}

}  // namespace

std::optional<std::string> collect_listed_children(std::string_view fragment, std::span<const NameList> lists) {
    std::string out;
    std::size_t i = 0;
    while (i < fragment.size()) {
        if (fragment[i] != '<' || fragment.substr(i).starts_with("</")) {
            ++i;
            continue;
        }
        const auto span = element_span(fragment, i);
        if (!span) {
            ++i;
            continue;
        }
        const std::string_view element = fragment.substr(i, span->end - i);
        if (listed(span->name, lists) && !(span->name == "w:rPr" && empty_mark_rpr(element))) out += element;
        i = span->end;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<std::string> extra_children_xml(std::string_view xml, std::string_view element,
                                              std::span<const NameList> lists) {
    const auto start = find_element_start(xml, element);
    if (!start) return std::nullopt;
    const auto gt = xml.find('>', *start);
    if (gt == std::string_view::npos || xml[gt - 1] == '/') return std::nullopt;
    const auto end = nested_element_end(xml, *start, element);
    if (!end) return std::nullopt;
    const std::size_t close = *end - element.size() - 3;
    return collect_listed_children(xml.substr(gt + 1, close - gt - 1), lists);
}

std::string replace_rpr_extras_markers(std::string_view xml, const std::vector<std::string>& extras) {
    if (xml.find(kRunExtrasMarker) == std::string_view::npos) return std::string(xml);
    return rewrite_run_segments(xml, [&](std::string_view run) { return replace_run_marker(run, extras); });
}

Result<std::string, std::string> rpr_extras_pass(std::string_view package, const std::vector<std::string>& extras) {
    if (extras.empty()) return std::string(package);
    return rewrite_marker_parts(package, [&](std::string_view text) { return replace_rpr_extras_markers(text, extras); });
}

}  // namespace ondrel::docs::passes

// Inline drawing markers replaced by their drawings; see inline_drawing.hpp.
#include "docs/passes/inline_drawing.hpp"

#include <algorithm>
#include <optional>

#include "docs/package/value_parsers.hpp"
#include "docs/passes/marker_text.hpp"

namespace ondrel::docs::passes {
namespace {

constexpr std::string_view kDrawingMarker = "__IDRW:";

}  // namespace

std::string replace_drawing_markers(std::string_view xml, const std::vector<std::string>& drawings) {
    std::string out;
    std::size_t capacity = xml.size();
    for (const std::string& drawing : drawings) capacity += drawing.size();
    out.reserve(capacity);
    std::size_t cursor = 0;
    while (true) {
        const auto at = xml.find(kDrawingMarker, cursor);
        if (at == std::string_view::npos) break;
        const std::string_view before_marker = xml.substr(0, at);
        const auto plain = before_marker.rfind("<w:t>");
        const auto spaced = before_marker.rfind("<w:t ");
        const auto close = xml.find("</w:t>", at);
        const auto number_end = xml.find("__", at + kDrawingMarker.size());
        const bool has_start = plain != std::string_view::npos || spaced != std::string_view::npos;
        if (!has_start || close == std::string_view::npos || number_end == std::string_view::npos || number_end > close) {
            out.append(xml.substr(cursor, at + kDrawingMarker.size() - cursor));
            cursor = at + kDrawingMarker.size();
            continue;
        }
        const std::size_t start = plain == std::string_view::npos   ? spaced
                                  : spaced == std::string_view::npos ? plain
                                                                     : std::max(plain, spaced);
        const auto number = parse_plus_decimal(xml.substr(at + kDrawingMarker.size(), number_end - at - kDrawingMarker.size()));
        const auto gt = xml.find('>', start);
        const std::size_t tag_end = gt == std::string_view::npos || gt >= at ? at : gt + 1;
        const std::string_view start_tag = xml.substr(start, tag_end - start);
        const std::string_view text_before = xml.substr(tag_end, at - tag_end);
        const std::string_view text_after = xml.substr(number_end + 2, close - number_end - 2);
        out.append(xml.substr(cursor, start - cursor));
        if (!text_before.empty() || !text_after.empty()) {
            out.append(start_tag);
            out.append(text_before);
            out.append(text_after);
            out += "</w:t>";
        }
        if (number && *number < drawings.size()) out += drawings[*number];
        cursor = close + 6;
    }
    out.append(xml.substr(cursor));
    return out;
}

Result<std::string, std::string> inline_drawing_pass(std::string_view package, const std::vector<std::string>& drawings) {
    if (drawings.empty()) return std::string(package);
    return rewrite_marker_parts(package, [&](std::string_view text) { return replace_drawing_markers(text, drawings); }, "");
}

}  // namespace ondrel::docs::passes

// Tab-stop markers into w:tabs; see tab_stops_writer.hpp.
#include "docs/passes/tab_stops_writer.hpp"

#include <array>

#include "docs/passes/marker_text.hpp"

namespace ondrel::docs::passes {
namespace {

constexpr std::string_view kTabStopMarker = "__TABSTOP:";

std::string_view alignment_name(const TabStop& stop) {
    switch (stop.alignment) {
        case TabAlignment::Start: return stop.legacy_alias ? "left" : "start";
        case TabAlignment::Center: return "center";
        case TabAlignment::End: return stop.legacy_alias ? "right" : "end";
        case TabAlignment::Decimal: return "decimal";
        case TabAlignment::Bar: return "bar";
        case TabAlignment::Clear: return "clear";
    }
    return "start";
}

std::string_view leader_name(TabLeader leader) {
    static constexpr std::array<std::string_view, 6> kNames = {"", "dot", "hyphen", "underscore", "heavy", "middleDot"};
    return kNames[static_cast<std::size_t>(leader)];
}

std::string replace_in_paragraph(std::string_view paragraph, const std::vector<std::vector<TabStop>>& entries) {
    const auto marker = find_marker(paragraph, kTabStopMarker);
    if (!marker || !marker->number) return std::string(paragraph);
    std::string stripped = strip_marker_run(paragraph, kTabStopMarker);
    if (*marker->number >= entries.size() || entries[*marker->number].empty()) return stripped;
    return insert_first_children(stripped, "w:pPr", "w:p", tab_stops_xml(entries[*marker->number]));
}

}  // namespace

std::string tab_stops_xml(const std::vector<TabStop>& stops) {
    if (stops.empty()) return {};
    std::string out = "<w:tabs>";
    for (const TabStop& stop : stops) {
        out += "<w:tab w:val=\"" + std::string(alignment_name(stop)) + "\" w:pos=\"" + std::to_string(stop.position_twips) +
               "\"";
        if (stop.leader != TabLeader::None) out += " w:leader=\"" + std::string(leader_name(stop.leader)) + "\"";
        out += "/>";
    }
    return out + "</w:tabs>";
}

std::string replace_tab_stop_markers(std::string_view xml, const std::vector<std::vector<TabStop>>& entries) {
    if (xml.find(kTabStopMarker) == std::string_view::npos) return std::string(xml);
    return rewrite_paragraph_segments(xml, [&](std::string_view p) { return replace_in_paragraph(p, entries); });
}

Result<std::string, std::string> apply_tab_stop_markers(std::string_view package,
                                                        const std::vector<std::vector<TabStop>>& entries) {
    if (entries.empty()) return std::string(package);
    return rewrite_marker_parts(package, [&](std::string_view text) { return replace_tab_stop_markers(text, entries); });
}

}  // namespace ondrel::docs::passes

// Tab stops from the raw main part; see tab_stops_reader.hpp.
#include "docs/reader/tab_stops_reader.hpp"

#include <charconv>

#include "docs/package/value_parsers.hpp"
#include "docs/package/xml_scan.hpp"
#include "docs/passes/marker_text.hpp"
#include "docs/reader/block_reader.hpp"

namespace ondrel::docs::reader {
namespace {

TabLeader leader_of(std::string_view value) {
    if (value == "dot") return TabLeader::Dot;
    if (value == "hyphen") return TabLeader::Hyphen;
    if (value == "underscore") return TabLeader::Underscore;
    if (value == "heavy") return TabLeader::Heavy;
    if (value == "middleDot") return TabLeader::MiddleDot;
    return TabLeader::None;
}

std::uint32_t position_of(std::string_view value) {
    if (value.starts_with('+')) value.remove_prefix(1);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc{} || end != value.data() + value.size() || number < 0) return 0;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(number, UINT32_MAX));
}

}  // namespace

std::vector<TabStop> read_tab_stops(std::string_view ppr_xml) {
    std::vector<TabStop> out;
    const auto tabs = find_element_start(ppr_xml, "w:tabs");
    if (!tabs) return out;
    const auto end = passes::nested_element_end(ppr_xml, *tabs, "w:tabs");
    const std::string_view element = ppr_xml.substr(*tabs, (end ? *end : ppr_xml.size()) - *tabs);
    std::size_t from = 1;
    while (true) {
        const auto at = find_element_start(element.substr(from), "w:tab");
        if (!at) break;
        const std::size_t start = from + *at;
        const auto gt = element.find('>', start);
        if (gt == std::string_view::npos) break;
        const std::string_view tag = element.substr(start, gt - start);
        TabStop stop;
        const auto val = quoted_attr_value(tag, "w:val").value_or("");
        stop.alignment = parse_tab_alignment(val);
        stop.legacy_alias = val == "left" || val == "right";
        stop.position_twips = position_of(quoted_attr_value(tag, "w:pos").value_or("0"));
        stop.leader = leader_of(quoted_attr_value(tag, "w:leader").value_or(""));
        out.push_back(stop);
        from = gt + 1;
    }
    return out;
}

ScannedTabStops parse_tab_stops(const RawParagraphIndex& index) {
    ScannedTabStops out;
    for (std::size_t ordinal = 0; ordinal < index.body.size(); ++ordinal) {
        const auto ppr = paragraph_ppr_xml(index.body[ordinal]);
        if (!ppr || !find_element_start(*ppr, "w:tabs")) continue;
        out.emplace_back(ordinal, read_tab_stops(*ppr));
    }
    return out;
}

void apply_scanned_tab_stops(std::vector<Block>& blocks, const ScannedTabStops& found) {
    const auto indices = paragraph_block_indices(blocks);
    for (const auto& [ordinal, stops] : found) {
        if (ordinal >= indices.size()) continue;
        if (auto* p = std::get_if<Paragraph>(&blocks[indices[ordinal]].value)) p->tab_stops = stops;
    }
}

}  // namespace ondrel::docs::reader

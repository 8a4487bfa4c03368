#include "slides/writer/hyperlinks.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "core/text/utf8.hpp"
#include "core/xml/reader.hpp"
#include "slides/api/hyperlink_action.hpp"
#include "slides/reader/hyperlink_reader.hpp"
#include "slides/reader/relationships.hpp"
#include "slides/reader/rid_resolver.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view cnvpr_tag = "<p:cNvPr";

struct FoundLink {
    std::size_t start = 0;
    std::size_t end = 0;
    bool click = false;
};

std::vector<FoundLink> find_hyperlink_elements(std::string_view xml) {
    static constexpr std::pair<std::string_view, bool> tags[] = {
        {"<a:hlinkClick", true}, {"<a:hlinkMouseOver", false}, {"<a:hlinkHover", false}};
    std::vector<FoundLink> found;
    for (const auto& [tag, click] : tags) {
        std::size_t from = 0;
        while (const auto start = find_tag(xml, tag, from)) {
            const auto end = element_end(xml, *start, tag);
            if (!end) break;
            found.push_back({*start, *end, click});
            from = *end;
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const FoundLink& a, const FoundLink& b) { return a.start < b.start; });
    return found;
}

// The link a raw click element stands for, resolved through the opened part's relationships.
std::optional<Hyperlink> as_read_link(std::string_view element, const RelationshipMap& rels) {
    xml::Reader reader(element);
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) return std::nullopt;
        if (event->kind != xml::EventKind::StartTag && event->kind != xml::EventKind::EmptyTag) continue;
        std::optional<Hyperlink> link = read_hyperlink(*event);
        if (!link) return std::nullopt;
        static const SlidePartPositions no_positions;
        auto outcome = resolve_rid_hyperlink(link, LinkTargets{rels, "", no_positions});
        if (outcome.kind == RidHyperlinkOutcome::Kind::Remove) return std::nullopt;
        if (outcome.kind == RidHyperlinkOutcome::Kind::Replace) return std::move(outcome.replacement);
        return link;
    }
}

// Adds the click link to the first p:cNvPr of the output.
void add_click_link(std::string& xml, const Hyperlink& link, HyperlinkCollector& collector) {
    const auto start = find_tag(xml, cnvpr_tag, 0);
    if (!start || !element_end(xml, *start, cnvpr_tag)) return;
    const std::size_t gt = xml.find('>', *start);
    std::string element;
    write_hyperlink_element(element, "a:hlinkClick", link, collector);
    if (xml[gt - 1] != '/') {
        xml.insert(gt + 1, element);
        return;
    }
    std::string opened(text::trim_end(std::string_view(xml).substr(*start, gt - 1 - *start)));
    opened += '>';
    opened += element;
    opened += "</p:cNvPr>";
    xml.replace(*start, gt + 1 - *start, opened);
}

}  // namespace

std::string HyperlinkCollector::take_id() { return fmt::format("rId{}", next_number++); }

void write_hyperlink_element(std::string& out, std::string_view tag, const Hyperlink& link,
                             HyperlinkCollector& collector) {
    out += '<';
    out += tag;
    const std::optional<std::string>* tooltip = nullptr;
    if (const auto* url = std::get_if<Hyperlink::Url>(&link.value)) {
        std::string id = collector.take_id();
        fmt::format_to(std::back_inserter(out), " r:id=\"{}\"", id);
        collector.rels.push_back({std::move(id), url->href, true});
        tooltip = &url->tooltip;
    } else if (const auto* slide = std::get_if<Hyperlink::Slide>(&link.value)) {
        const std::uint64_t bound =
            std::clamp<std::uint64_t>(collector.slide_count, 1, std::numeric_limits<std::uint32_t>::max());
        const std::uint64_t number = std::clamp<std::uint64_t>(slide->slide_index, 1, bound);
        std::string id = collector.take_id();
        fmt::format_to(std::back_inserter(out), " r:id=\"{}\"", id);
        collector.rels.push_back({std::move(id), fmt::format("../slides/slide{}.xml", number), false});
        tooltip = &slide->tooltip;
    } else {
        const auto& action = std::get<Hyperlink::Action>(link.value);
        out += " action=\"";
        append_xml_escaped(out, hyperlink_action_target(action.action));
        out += '"';
        tooltip = &action.tooltip;
    }
    if (*tooltip && !(*tooltip)->empty()) {
        out += " tooltip=\"";
        append_xml_escaped(out, **tooltip);
        out += '"';
    }
    out += "/>";
}

void write_cnvpr(std::string& out, std::string_view attributes, const std::optional<Hyperlink>& link,
                 HyperlinkCollector& collector) {
    out += "<p:cNvPr ";
    out += attributes;
    if (!link) {
        out += "/>";
        return;
    }
    out += '>';
    write_hyperlink_element(out, "a:hlinkClick", *link, collector);
    out += "</p:cNvPr>";
}

void relink_hyperlink_element(std::string& out, const RelationshipRemap& remap, std::string_view element,
                              HyperlinkCollector& collector) {
    static constexpr std::string_view marker = " r:id=\"";
    const std::size_t gt = element.find('>');
    const std::string_view start_tag = element.substr(0, gt == std::string_view::npos ? element.size() : gt + 1);
    const std::size_t at = start_tag.find(marker);
    if (at == std::string_view::npos) {
        out += element;
        return;
    }
    const std::size_t value_start = at + marker.size();
    const std::size_t value_end = element.find('"', value_start);
    if (value_end == std::string_view::npos) {
        out += element;
        return;
    }
    out += element.substr(0, value_start);
    const std::string old_id(element.substr(value_start, value_end - value_start));
    const auto found = old_id.empty() ? remap.opened.end() : remap.opened.find(old_id);
    if (found != remap.opened.end() && (found->second.external || rel_type_is(found->second.rel_type, "slide"))) {
        std::string id = collector.take_id();
        out += id;
        collector.rels.push_back({std::move(id), found->second.target, found->second.external});
    }
    out += element.substr(value_end);
}

std::string rewrite_shape_hyperlinks(const RelationshipRemap& remap, std::string_view shape_xml,
                                     bool write_click_link, const std::optional<Hyperlink>& click,
                                     HyperlinkCollector& collector) {
    if (shape_xml.empty()) return {};
    std::optional<std::pair<std::size_t, std::size_t>> own_cnvpr;
    if (const auto start = find_tag(shape_xml, cnvpr_tag, 0)) {
        if (const auto end = element_end(shape_xml, *start, cnvpr_tag)) own_cnvpr.emplace(*start, *end);
    }
    std::optional<RelationshipMap> opened_rels;
    std::string out;
    out.reserve(shape_xml.size() + 64);
    std::size_t cursor = 0;
    bool own_handled = false;
    for (const FoundLink& link : find_hyperlink_elements(shape_xml)) {
        // Overlapping ranges come only from malformed XML; the later one stays inside the text
        // of the earlier, already written.
        if (link.start < cursor) continue;
        out += shape_xml.substr(cursor, link.start - cursor);
        const std::string_view element = shape_xml.substr(link.start, link.end - link.start);
        cursor = link.end;
        const bool own = link.click && own_cnvpr && link.start >= own_cnvpr->first && link.end <= own_cnvpr->second &&
                         write_click_link && !own_handled;
        if (!own) {
            relink_hyperlink_element(out, remap, element, collector);
            continue;
        }
        own_handled = true;
        if (!opened_rels) opened_rels = parse_rels(remap.rels_xml).value_or(RelationshipMap{});
        const std::optional<Hyperlink> as_read = as_read_link(element, *opened_rels);
        if (!click) {
            if (!as_read) relink_hyperlink_element(out, remap, element, collector);
            continue;  // the user removed the link: the element goes
        }
        if (as_read && *as_read == *click) {
            relink_hyperlink_element(out, remap, element, collector);
        } else {
            write_hyperlink_element(out, "a:hlinkClick", *click, collector);
        }
    }
    out += shape_xml.substr(cursor);
    if (write_click_link && click && !own_handled) add_click_link(out, *click, collector);
    return out;
}

}  // namespace ondrel::slides

// Writing sections of the model as <w:sectPr> text; the rules are in sections_writer.hpp.
#include "docs/sections/sections_writer.hpp"

#include <tuple>

#include "docs/sections/sect_pr_splice.hpp"
#include "docs/sections/sections_reader.hpp"
#include "docs/sections/tag_attributes.hpp"

namespace ondrel::docs::sections {
namespace {

std::string_view section_start_text(SectionStart start) {
    switch (start) {
        case SectionStart::NextPage: return "nextPage";
        case SectionStart::Continuous: return "continuous";
        case SectionStart::EvenPage: return "evenPage";
        case SectionStart::OddPage: return "oddPage";
        case SectionStart::NextColumn: return "nextColumn";
    }
    return "nextPage";
}

std::string_view restart_text(LineNumberRestart restart) {
    switch (restart) {
        case LineNumberRestart::Continuous: return "continuous";
        case LineNumberRestart::NewPage: return "newPage";
        case LineNumberRestart::NewSection: return "newSection";
    }
    return "newPage";
}

std::string attr(std::string_view name, std::string_view value) {
    std::string out(" ");
    out.append(name).append("=\"").append(value).append("\"");
    return out;
}

bool columns_changed(const SectionProperties& old, const SectionProperties& model) {
    const auto count = [](std::uint32_t n) { return n == 0 ? 1U : n; };
    if (count(old.columns) != count(model.columns)) return true;
    return old.columns_layout != model.columns_layout;
}

bool borders_equal(const std::optional<PageBorders>& a, const std::optional<PageBorders>& b) { return a == b; }

}  // namespace

std::string page_size_xml(const SectionProperties& model) {
    if (model.page_size_raw_xml) {
        const auto [size, orientation, margins] = parse_page_geometry(*model.page_size_raw_xml, std::nullopt);
        if (size == model.page_size && orientation == model.orientation) return *model.page_size_raw_xml;
    }
    std::string tag = model.page_size_raw_xml.value_or("<w:pgSz/>");
    tag = set_tag_attr(tag, "w:w", std::to_string(model.page_size.width_twips));
    tag = set_tag_attr(tag, "w:h", std::to_string(model.page_size.height_twips));
    if (model.orientation == PageOrientation::Landscape) {
        tag = set_tag_attr(tag, "w:orient", "landscape");
    } else if (attr_text(tag, "w:orient")) {
        tag = set_tag_attr(tag, "w:orient", "portrait");
    }
    return tag;
}

std::string page_margins_xml(const SectionProperties& model) {
    if (model.page_margin_raw_xml) {
        const auto geometry = parse_page_geometry(std::nullopt, *model.page_margin_raw_xml);
        if (std::get<2>(geometry) == model.margins) return *model.page_margin_raw_xml;
    }
    std::string tag = model.page_margin_raw_xml.value_or("<w:pgMar/>");
    const PageMargins& m = model.margins;
    for (const auto& [name, value] : {std::pair{"w:top", m.top_twips}, {"w:right", m.right_twips},
                                      {"w:bottom", m.bottom_twips}, {"w:left", m.left_twips},
                                      {"w:header", m.header_twips}, {"w:footer", m.footer_twips},
                                      {"w:gutter", m.gutter_twips}}) {
        tag = set_tag_attr(tag, name, std::to_string(value));
    }
    return tag;
}

std::string columns_xml(const ColumnsLayout& layout) {
    std::string attrs;
    if (layout.equal_width_explicit_false || !layout.cols.empty()) attrs += attr("w:equalWidth", "0");
    if (layout.space_twips != 0) attrs += attr("w:space", std::to_string(layout.space_twips));
    attrs += attr("w:num", std::to_string(layout.count == 0 ? 1U : layout.count));
    if (layout.separator) attrs += attr("w:sep", "1");
    if (layout.cols.empty()) return "<w:cols" + attrs + "/>";
    std::string out = "<w:cols" + attrs + ">";
    for (const ColumnDef& col : layout.cols) {
        out += "<w:col" + attr("w:w", std::to_string(col.width_twips));
        if (col.space_twips != 0) out += attr("w:space", std::to_string(col.space_twips));
        out += "/>";
    }
    return out + "</w:cols>";
}

std::string page_border_edge_xml(std::string_view name, const PageBorderEdge& edge) {
    std::string out = "<w:" + std::string(name) + attr("w:val", edge.style.text()) +
                      attr("w:sz", std::to_string(edge.width_eighths_pt)) +
                      attr("w:space", std::to_string(edge.space)) +
                      attr("w:color", edge.color.empty() ? std::string("auto") : edge.color);
    if (!edge.extra_attrs.empty()) out += " " + edge.extra_attrs;
    return out + "/>";
}

std::string page_borders_xml(const PageBorders& borders) {
    if (!borders.top && !borders.left && !borders.bottom && !borders.right) return {};
    std::string out = "<w:pgBorders" +
                      attr("w:offsetFrom", borders.offset_from == PageBorderOffset::Text ? "text" : "page");
    if (!borders.extra_attrs.empty()) out += " " + borders.extra_attrs;
    out += ">";
    if (borders.top) out += page_border_edge_xml("top", *borders.top);
    if (borders.left) out += page_border_edge_xml("left", *borders.left);
    if (borders.bottom) out += page_border_edge_xml("bottom", *borders.bottom);
    if (borders.right) out += page_border_edge_xml("right", *borders.right);
    return out + "</w:pgBorders>";
}

std::string line_numbering_xml(const LineNumbering& numbering) {
    std::string out = "<w:lnNumType";
    if (numbering.count_by != 0) out += attr("w:countBy", std::to_string(numbering.count_by));
    if (numbering.start != 0) out += attr("w:start", std::to_string(numbering.start));
    if (numbering.distance_twips) out += attr("w:distance", std::to_string(*numbering.distance_twips));
    out += attr("w:restart", restart_text(numbering.restart));
    return out + "/>";
}

std::string section_properties_xml(std::optional<std::string_view> existing, const SectionProperties& model) {
    constexpr std::string_view kTemplate = "<w:sectPr><w:type w:val=\"nextPage\"/></w:sectPr>";
    const std::string_view base = existing.value_or(kTemplate);
    const auto gt = base.find('>');
    if (gt == std::string_view::npos) return std::string(base);

    std::string head;
    std::string children;
    std::string tail;
    if (gt > 0 && base[gt - 1] == '/') {
        std::string_view start = base.substr(0, gt - 1);
        while (!start.empty() && (start.back() == ' ' || start.back() == '\t' || start.back() == '\n' ||
                                  start.back() == '\r')) {
            start.remove_suffix(1);
        }
        head = std::string(start) + ">";
        tail = "</w:sectPr>";
    } else {
        const auto close = find_sect_pr_close(base, gt + 1);
        if (!close) return std::string(base);
        head = std::string(base.substr(0, gt + 1));
        std::string_view inner = base.substr(gt + 1, *close - gt - 1);
        const auto change = inner.find("<w:sectPrChange");
        const std::size_t cut = change == std::string_view::npos ? inner.size() : change;
        children = std::string(inner.substr(0, cut));
        tail = std::string(inner.substr(cut)) + std::string(base.substr(*close));
    }

    const SectionProperties old = parse_section(children, {}).properties;
    const bool page_changed = old.page_size != model.page_size || old.orientation != model.orientation;
    const bool margins_changed = old.margins != model.margins;
    const bool cols_changed = columns_changed(old, model);
    const bool numbering_equal = old.line_numbering == model.line_numbering;
    const bool page_borders_equal = borders_equal(old.page_borders, model.page_borders);
    const bool title_changed = old.title_pg != model.title_pg;
    const bool start_changed = old.section_start != model.section_start;
    // Page numbering and the grid travel raw: a model that holds one writes it where the section
    // lacks it or holds another (the base writer's section has neither).
    const auto raw_changed = [&](const std::optional<std::string>& raw, std::string_view prefix) {
        return raw && find_start_tag(children, prefix) != raw;
    };
    const bool num_type_changed = raw_changed(model.page_num_type_raw_xml, "<w:pgNumType");
    const bool grid_changed = raw_changed(model.doc_grid_raw_xml, "<w:docGrid");
    if (existing && !page_changed && !margins_changed && !cols_changed && numbering_equal && page_borders_equal &&
        !title_changed && !start_changed && !num_type_changed && !grid_changed) {
        return std::string(*existing);
    }

    if (start_changed) {
        if (!model.section_start) {
            if (existing) children = remove_element(children, "<w:type", "</w:type>");
        } else {
            children = replace_start_tag(children, "<w:type",
                                         "<w:type w:val=\"" + std::string(section_start_text(*model.section_start)) +
                                             "\"/>");
        }
    }
    if (page_changed || !existing) {
        SectionProperties patched = model;
        patched.page_size_raw_xml = find_start_tag(children, "<w:pgSz");
        children = replace_start_tag(children, "<w:pgSz", page_size_xml(patched));
    }
    if (margins_changed || !existing) {
        SectionProperties patched = model;
        patched.page_margin_raw_xml = find_start_tag(children, "<w:pgMar");
        children = replace_start_tag(children, "<w:pgMar", page_margins_xml(patched));
    }
    if (!page_borders_equal) {
        const std::string xml = model.page_borders ? page_borders_xml(*model.page_borders) : std::string();
        children = xml.empty() ? remove_element(children, "<w:pgBorders", "</w:pgBorders>")
                               : replace_element(children, "<w:pgBorders", "</w:pgBorders>", xml);
    }
    if (!numbering_equal) {
        children = model.line_numbering
                       ? replace_start_tag(children, "<w:lnNumType", line_numbering_xml(*model.line_numbering))
                       : remove_element(children, "<w:lnNumType", "</w:lnNumType>");
    }
    if (cols_changed) {
        if (model.columns_layout) {
            children = replace_element(children, "<w:cols", "</w:cols>", columns_xml(*model.columns_layout));
        } else if (model.columns > 1) {
            children = replace_element(children, "<w:cols", "</w:cols>",
                                       "<w:cols w:space=\"720\" w:num=\"" + std::to_string(model.columns) + "\"/>");
        } else {
            children = remove_element(children, "<w:cols", "</w:cols>");
        }
    }
    if (num_type_changed) children = replace_start_tag(children, "<w:pgNumType", *model.page_num_type_raw_xml);
    if (grid_changed) children = replace_start_tag(children, "<w:docGrid", *model.doc_grid_raw_xml);
    if (title_changed) {
        children = model.title_pg ? replace_start_tag(children, "<w:titlePg", "<w:titlePg/>")
                                  : remove_element(children, "<w:titlePg", "</w:titlePg>");
    }
    return head + children + tail;
}

}  // namespace ondrel::docs::sections

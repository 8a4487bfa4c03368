// Reading the section list of a document by text search; the rules are in sections_reader.hpp.
#include "docs/sections/sections_reader.hpp"

#include <algorithm>
#include <charconv>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "core/zip/archive.hpp"
#include "docs/package/value_parsers.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/sections/sect_pr_splice.hpp"

namespace ondrel::docs::sections {
namespace {

std::int32_t or_default(std::optional<std::int32_t> value, std::int32_t fallback) { return value.value_or(fallback); }

std::optional<PageBorderEdge> parse_page_border_edge(std::string_view tag) {
    const auto val = attr_text(tag, "w:val");
    if (val && (*val == "nil" || *val == "none")) return std::nullopt;
    PageBorderEdge edge;
    edge.style = parse_border_style(val.value_or(""));
    const auto size = attr_int(tag, "w:sz");
    edge.width_eighths_pt = size && *size > 0 ? static_cast<std::uint32_t>(*size) : 0;
    edge.color = std::string(attr_text(tag, "w:color").value_or("auto"));
    const auto space = attr_int(tag, "w:space");
    edge.space = space && *space > 0 ? static_cast<std::uint8_t>(std::min(*space, 255)) : 0;
    edge.extra_attrs = collect_extra_attrs(tag, {"w:val", "w:sz", "w:color", "w:space"});
    return edge;
}

std::optional<PageBorders> parse_page_borders(std::string_view section) {
    const auto at = section.find("<w:pgBorders");
    if (at == std::string_view::npos) return std::nullopt;
    const auto gt = section.find('>', at);
    if (gt == std::string_view::npos) return std::nullopt;
    const std::string_view tag = section.substr(at, gt + 1 - at);
    PageBorders borders;
    const auto offset = attr_text(tag, "w:offsetFrom");
    borders.offset_from = offset && *offset == "text" ? PageBorderOffset::Text : PageBorderOffset::Page;
    borders.extra_attrs = collect_extra_attrs(tag, {"w:offsetFrom"});
    std::string_view inner;
    if (!tag.ends_with("/>")) {
        const auto close = section.find("</w:pgBorders>", gt + 1);
        if (close == std::string_view::npos) return std::nullopt;
        inner = section.substr(gt + 1, close - gt - 1);
    }
    const auto edge = [&](std::string_view prefix) -> std::optional<PageBorderEdge> {
        const auto edge_tag = start_tag_text(inner, prefix);
        return edge_tag ? parse_page_border_edge(*edge_tag) : std::nullopt;
    };
    borders.top = edge("<w:top");
    borders.bottom = edge("<w:bottom");
    borders.left = edge("<w:left");
    borders.right = edge("<w:right");
    return borders;
}

void parse_columns(std::string_view section, SectionProperties& properties) {
    const auto at = section.find("<w:cols");
    if (at == std::string_view::npos) return;
    const auto gt = section.find('>', at);
    if (gt == std::string_view::npos) return;
    const std::string_view tag = section.substr(at, gt + 1 - at);
    const auto n = attr_int(tag, "w:num");
    properties.columns = n && *n >= 2 ? static_cast<std::uint32_t>(*n) : 1;
    const std::int32_t space = attr_int(tag, "w:space").value_or(0);
    const auto sep = attr_text(tag, "w:sep");
    const bool separator = sep && (*sep == "1" || *sep == "true");
    const auto equal = attr_text(tag, "w:equalWidth");
    const bool unequal = equal && (*equal == "0" || *equal == "false");
    std::vector<ColumnDef> cols;
    if (!tag.ends_with("/>")) {
        const auto close = section.find("</w:cols>", gt + 1);
        const std::string_view region =
            section.substr(gt + 1, close == std::string_view::npos ? std::string_view::npos : close - gt - 1);
        std::size_t from = 0;
        while (true) {
            const auto col = region.find("<w:col ", from);
            if (col == std::string_view::npos) break;
            const auto col_end = region.find('>', col);
            if (col_end == std::string_view::npos) break;
            const std::string_view col_tag = region.substr(col, col_end + 1 - col);
            cols.push_back({attr_int(col_tag, "w:w").value_or(0), attr_int(col_tag, "w:space").value_or(0)});
            from = col_end + 1;
        }
    }
    if (space != 0 || !cols.empty() || separator || unequal) {
        properties.columns_layout = ColumnsLayout{.count = n && *n > 1 ? static_cast<std::uint32_t>(*n) : 1,
                                                  .space_twips = space,
                                                  .separator = separator,
                                                  .equal_width_explicit_false = unequal,
                                                  .cols = std::move(cols)};
    }
}

std::optional<LineNumbering> parse_line_numbering(std::string_view section) {
    const auto tag = start_tag_text(section, "<w:lnNumType");
    if (!tag) return std::nullopt;
    LineNumbering numbering;
    const auto count_by = attr_int(*tag, "w:countBy");
    numbering.count_by = count_by && *count_by > 0 ? static_cast<std::uint32_t>(*count_by) : 0;
    const auto start = attr_int(*tag, "w:start");
    numbering.start = start && *start > 0 ? static_cast<std::uint32_t>(*start) : 0;
    numbering.distance_twips = attr_int(*tag, "w:distance");
    const auto restart = attr_text(*tag, "w:restart");
    if (!restart || *restart == "newPage") {
        numbering.restart = LineNumberRestart::NewPage;
    } else if (*restart == "newSection") {
        numbering.restart = LineNumberRestart::NewSection;
    } else {
        numbering.restart = LineNumberRestart::Continuous;
    }
    return numbering;
}

bool parse_title_page(std::string_view section) {
    const auto tag = start_tag_text(section, "<w:titlePg");
    if (!tag) return false;
    const auto val = attr_text(*tag, "w:val");
    if (!val) return true;
    const std::string lowered = text::ascii_lower(text::trim(*val));
    return !(lowered == "false" || lowered == "off" || lowered == "0");
}

std::optional<SectionStart> parse_section_start(std::string_view section) {
    const auto tag = start_tag_text(section, "<w:type");
    if (!tag) return std::nullopt;
    const auto val = attr_text(*tag, "w:val");
    if (!val) return std::nullopt;
    if (*val == "continuous") return SectionStart::Continuous;
    if (*val == "evenPage") return SectionStart::EvenPage;
    if (*val == "oddPage") return SectionStart::OddPage;
    if (*val == "nextColumn") return SectionStart::NextColumn;
    return SectionStart::NextPage;
}

std::vector<SectionHeaderFooter> collect_header_footer_refs(std::string_view section, std::string_view prefix,
                                                            const RelationshipTargets& rels) {
    std::vector<SectionHeaderFooter> out;
    std::size_t from = 0;
    while (true) {
        const auto at = section.find(prefix, from);
        if (at == std::string_view::npos) return out;
        const auto gt = section.find('>', at);
        if (gt == std::string_view::npos) return out;
        const std::string_view tag = section.substr(at, gt + 1 - at);
        SectionHeaderFooter ref;
        const auto type = attr_text(tag, "w:type");
        ref.kind = type && *type == "first"  ? HeaderFooterKind::First
                   : type && *type == "even" ? HeaderFooterKind::Even
                                             : HeaderFooterKind::Default;
        ref.rid = std::string(attr_text(tag, "r:id").value_or(""));
        if (!ref.rid.empty()) {
            if (const auto found = rels.find(ref.rid); found != rels.end()) ref.target = found->second;
        }
        out.push_back(std::move(ref));
        from = gt + 1;
    }
}

}  // namespace

std::optional<std::string_view> start_tag_text(std::string_view xml, std::string_view prefix) {
    const auto at = xml.find(prefix);
    if (at == std::string_view::npos) return std::nullopt;
    const auto gt = xml.find('>', at);
    if (gt == std::string_view::npos) return std::nullopt;
    return xml.substr(at, gt + 1 - at);
}

std::optional<std::string_view> attr_text(std::string_view tag, std::string_view name) {
    std::size_t from = 0;
    while (true) {
        const auto at = tag.find(name, from);
        if (at == std::string_view::npos) return std::nullopt;
        const auto after = at + name.size();
        if (tag.substr(after).starts_with("=\"")) {
            const auto start = after + 2;
            const auto close = tag.find('"', start);
            if (close == std::string_view::npos) return std::nullopt;
            return tag.substr(start, close - start);
        }
        from = at + 1;
    }
}

std::optional<std::int32_t> attr_int(std::string_view tag, std::string_view name) {
    const auto text = attr_text(tag, name);
    if (!text || text->empty()) return std::nullopt;
    std::string_view digits = *text;
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string collect_extra_attrs(std::string_view start_tag, const std::vector<std::string_view>& excluded) {
    std::string_view rest = start_tag;
    while (!rest.empty() && rest.front() == '<') rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == '>') rest.remove_suffix(1);
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    const auto blank = rest.find_first_of(" \t\n\v\f\r");
    if (blank == std::string_view::npos) return {};
    rest = text::trim_start(rest.substr(blank + 1));
    std::string out;
    while (true) {
        const auto eq = rest.find("=\"");
        if (eq == std::string_view::npos) return out;
        const std::string_view name = text::trim(rest.substr(0, eq));
        const auto close = rest.find('"', eq + 2);
        if (close == std::string_view::npos) return out;
        const std::string_view value = rest.substr(eq + 2, close - eq - 2);
        if (!name.empty() && std::find(excluded.begin(), excluded.end(), name) == excluded.end()) {
            if (!out.empty()) out += ' ';
            out.append(name).append("=\"").append(value).append("\"");
        }
        rest = text::trim_start(rest.substr(close + 1));
    }
}

std::tuple<PageSize, PageOrientation, PageMargins> parse_page_geometry(std::optional<std::string_view> pg_sz,
                                                                      std::optional<std::string_view> pg_mar) {
    const SectionProperties defaults;
    PageSize size = defaults.page_size;
    PageOrientation orientation = PageOrientation::Portrait;
    if (pg_sz) {
        size.width_twips = or_default(attr_int(*pg_sz, "w:w"), defaults.page_size.width_twips);
        size.height_twips = or_default(attr_int(*pg_sz, "w:h"), defaults.page_size.height_twips);
        const auto orient = attr_text(*pg_sz, "w:orient");
        if (orient && *orient == "landscape") orientation = PageOrientation::Landscape;
    }
    PageMargins margins = defaults.margins;
    if (pg_mar) {
        margins.top_twips = or_default(attr_int(*pg_mar, "w:top"), margins.top_twips);
        margins.right_twips = or_default(attr_int(*pg_mar, "w:right"), margins.right_twips);
        margins.bottom_twips = or_default(attr_int(*pg_mar, "w:bottom"), margins.bottom_twips);
        margins.left_twips = or_default(attr_int(*pg_mar, "w:left"), margins.left_twips);
        margins.header_twips = or_default(attr_int(*pg_mar, "w:header"), margins.header_twips);
        margins.footer_twips = or_default(attr_int(*pg_mar, "w:footer"), margins.footer_twips);
        margins.gutter_twips = or_default(attr_int(*pg_mar, "w:gutter"), margins.gutter_twips);
    }
    return {size, orientation, margins};
}

Section parse_section(std::string_view section, const RelationshipTargets& rels) {
    Section out;
    SectionProperties& p = out.properties;
    p = SectionProperties{};
    const auto pg_sz = start_tag_text(section, "<w:pgSz");
    const auto pg_mar = start_tag_text(section, "<w:pgMar");
    std::tie(p.page_size, p.orientation, p.margins) = parse_page_geometry(pg_sz, pg_mar);
    const auto raw = [](std::optional<std::string_view> tag) {
        return tag ? std::optional<std::string>(std::string(*tag)) : std::nullopt;
    };
    p.page_size_raw_xml = raw(pg_sz);
    p.page_margin_raw_xml = raw(pg_mar);
    p.page_num_type_raw_xml = raw(start_tag_text(section, "<w:pgNumType"));
    p.doc_grid_raw_xml = raw(start_tag_text(section, "<w:docGrid"));
    parse_columns(section, p);
    p.page_borders = parse_page_borders(section);
    p.line_numbering = parse_line_numbering(section);
    p.title_pg = parse_title_page(section);
    p.section_start = parse_section_start(section);
    out.headers = collect_header_footer_refs(section, "<w:headerReference", rels);
    out.footers = collect_header_footer_refs(section, "<w:footerReference", rels);
    return out;
}

RelationshipTargets document_rel_targets(std::string_view rels) {
    RelationshipTargets out;
    std::size_t from = 0;
    while (true) {
        const auto at = rels.find("<Relationship", from);
        if (at == std::string_view::npos) return out;
        const auto end = rels.find("/>", at);
        if (end == std::string_view::npos) return out;
        const std::string_view element = rels.substr(at, end + 2 - at);
        from = end + 2;
        const auto id = attr_text(element, "Id");
        const auto target = attr_text(element, "Target");
        if (!id || !target) continue;
        std::string_view stripped = *target;
        while (stripped.starts_with("/word/")) stripped.remove_prefix(6);
        while (stripped.starts_with("word/")) stripped.remove_prefix(5);
        out.insert_or_assign(std::string(*id), std::string(stripped));
    }
}

std::vector<Section> scan_sections(std::string_view document, const RelationshipTargets& rels) {
    constexpr std::string_view kChange = "<w:sectPrChange";
    std::vector<Section> out;
    std::size_t from = 0;
    while (true) {
        const auto at = document.find("<w:sectPr", from);
        if (at == std::string_view::npos) return out;
        if (document.substr(at).starts_with(kChange)) {
            from = at + kChange.size();
            continue;
        }
        const auto gt = document.find('>', at);
        if (gt == std::string_view::npos) return out;
        if (document[gt - 1] == '/') {
            out.push_back(parse_section({}, rels));
            from = gt + 1;
            continue;
        }
        constexpr std::string_view kClose = "</w:sectPr>";
        const auto close = document.find(kClose, gt + 1);
        if (close == std::string_view::npos) return out;
        std::string_view text = document.substr(gt + 1, close - gt - 1);
        if (const auto change = text.find(kChange); change != std::string_view::npos) text = text.substr(0, change);
        out.push_back(parse_section(text, rels));
        from = close + kClose.size();
    }
}

std::optional<std::string> read_entry_text(std::string_view package, std::string_view name) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return std::nullopt;
    auto bytes = read_docx_entry(*archive, name);
    if (!bytes || !text::is_valid_utf8(*bytes)) return std::nullopt;
    return std::move(*bytes);
}

std::vector<Section> read_sections(std::string_view package) {
    const auto document = read_entry_text(package, "word/document.xml");
    if (!document) return {};
    const auto rels = read_entry_text(package, "word/_rels/document.xml.rels");
    return scan_sections(*document, document_rel_targets(rels.value_or("")));
}

}  // namespace ondrel::docs::sections

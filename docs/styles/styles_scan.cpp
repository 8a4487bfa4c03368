#include "docs/styles/styles_scan.hpp"

#include "core/text/utf8.hpp"
#include "docs/model/enum_text.hpp"
#include "docs/package/value_parsers.hpp"
#include "docs/preservation/drawing_scans.hpp"
#include "docs/sections/sections_reader.hpp"

namespace ondrel::docs::styles {
namespace {

constexpr std::string_view kStylesPart = "word/styles.xml";

bool is_name_boundary(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>';
}

// The ">" that closes the tag opened at `lt`, double quotes tracked.
std::size_t closing_gt(std::string_view xml, std::size_t lt) {
    bool quoted = false;
    for (std::size_t i = lt; i < xml.size(); ++i) {
        if (xml[i] == '"') {
            quoted = !quoted;
        } else if (xml[i] == '>' && !quoted) {
            return i;
        }
    }
    return std::string_view::npos;
}

bool is_self_closing(std::string_view tag) {
    while (!tag.empty() && tag.back() == '>') tag.remove_suffix(1);
    return !tag.empty() && tag.back() == '/';
}

std::string open_pattern(std::string_view name) { return "<" + std::string(name); }
std::string end_tag(std::string_view name) { return "</" + std::string(name) + ">"; }

bool is_blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Unicode white space, ASCII or not.
bool white_space_at(std::string_view xml, std::size_t at) { return text::is_white_space(text::next_code_point(xml, at)); }

bool is_one(const std::optional<std::string>& value) { return value == "1" || value == "true"; }

std::optional<std::uint32_t> unsigned_attr(std::string_view tag, std::string_view name) {
    const auto value = xml_attr_value(tag, name);
    if (!value) return std::nullopt;
    const auto parsed = parse_plus_decimal(*value, UINT32_MAX);
    if (!parsed) return std::nullopt;
    return static_cast<std::uint32_t>(*parsed);
}

std::optional<std::string> styles_text(std::string_view package) {
    return sections::read_entry_text(package, kStylesPart);
}

}  // namespace

std::optional<std::string> xml_attr_value(std::string_view start_tag, std::string_view name) {
    const std::string pattern = std::string(name) + "=\"";
    const auto at = start_tag.find(pattern);
    if (at == std::string_view::npos) return std::nullopt;
    const auto from = at + pattern.size();
    const auto quote = start_tag.find('"', from);
    if (quote == std::string_view::npos) return std::nullopt;
    return preservation::unescape_docx_xml(start_tag.substr(from, quote - from));
}

std::optional<std::string> find_start_tag(std::string_view xml, std::string_view name) {
    const std::string pattern = open_pattern(name);
    std::size_t at = 0;
    while ((at = xml.find(pattern, at)) != std::string_view::npos) {
        const auto after = at + pattern.size();
        if (after < xml.size() && !is_name_boundary(xml[after])) {
            at = after;
            continue;
        }
        const auto gt = closing_gt(xml, at);
        if (gt == std::string_view::npos) return std::nullopt;
        return std::string(xml.substr(at, gt - at + 1));
    }
    return std::nullopt;
}

std::optional<std::string> element_inner_xml(std::string_view xml, std::string_view name) {
    const auto at = xml.find(open_pattern(name));
    if (at == std::string_view::npos) return std::nullopt;
    const auto gt = closing_gt(xml, at);
    if (gt == std::string_view::npos) return std::nullopt;
    if (is_self_closing(xml.substr(at, gt - at + 1))) return std::string();
    const auto end = xml.find(end_tag(name), gt + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(xml.substr(gt + 1, end - gt - 1));
}

std::optional<std::string> element_outer_xml(std::string_view xml, std::string_view name) {
    const std::string pattern = open_pattern(name);
    const auto at = xml.find(pattern);
    if (at == std::string_view::npos) return std::nullopt;
    const auto after = at + pattern.size();
    if (after >= xml.size() || !(white_space_at(xml, after) || xml[after] == '>' || xml[after] == '/')) {
        return std::nullopt;
    }
    const auto gt = closing_gt(xml, at);
    if (gt == std::string_view::npos) return std::nullopt;
    if (is_self_closing(xml.substr(at, gt - at + 1))) return std::string(xml.substr(at, gt - at + 1));
    const std::string close = end_tag(name);
    const auto end = xml.find(close, gt + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(xml.substr(at, end + close.size() - at));
}

std::optional<std::string> element_val(std::string_view xml, std::string_view name) {
    const auto at = xml.find(open_pattern(name));
    if (at == std::string_view::npos) return std::nullopt;
    const auto gt = closing_gt(xml, at);
    if (gt == std::string_view::npos) return std::nullopt;
    return xml_attr_value(xml.substr(at, gt - at + 1), "w:val");
}

std::vector<ChildElement> split_child_elements(std::string_view fragment) {
    std::vector<ChildElement> out;
    std::size_t pos = 0;
    while (pos < fragment.size()) {
        const auto lt = fragment.find('<', pos);
        if (lt == std::string_view::npos) break;
        const std::string_view before = fragment.substr(pos, lt - pos);
        if (!is_blank(before)) out.push_back({"", std::string(before)});
        const auto gt = closing_gt(fragment, lt);
        if (gt == std::string_view::npos) break;
        const std::string_view tag = fragment.substr(lt, gt - lt + 1);
        std::size_t name_from = 1;
        while (name_from < tag.size() && tag[name_from] == '<') ++name_from;
        std::size_t name_to = name_from;
        while (name_to < tag.size() && !is_name_boundary(tag[name_to])) ++name_to;
        const std::string_view name = tag.substr(name_from, name_to - name_from);
        if (name.starts_with('/')) {
            // An end tag where a child was expected.
            out.push_back({"", std::string(tag)});
            pos = gt + 1;
            continue;
        }
        if (is_self_closing(tag)) {
            out.push_back({std::string(name), std::string(tag)});
            pos = gt + 1;
            continue;
        }
        const std::string close = end_tag(name);
        const auto end = fragment.find(close, gt + 1);
        if (end == std::string_view::npos) {
            out.push_back({std::string(name), std::string(tag)});
            pos = gt + 1;
        } else {
            out.push_back({std::string(name), std::string(fragment.substr(lt, end + close.size() - lt))});
            pos = end + close.size();
        }
    }
    return out;
}

std::optional<StyleDefinition> parse_style_element(std::string_view start_tag, std::string_view inner_xml) {
    auto id = xml_attr_value(start_tag, "w:styleId");
    if (!id) return std::nullopt;
    StyleDefinition style;
    style.style_id = std::move(*id);
    const auto type = xml_attr_value(start_tag, "w:type");
    if (type == "character") {
        style.style_type = StyleType::Character;
    } else if (type == "table") {
        style.style_type = StyleType::Table;
    } else if (type == "numbering") {
        style.style_type = StyleType::Numbering;
    }
    style.default_ = is_one(xml_attr_value(start_tag, "w:default"));
    style.custom = is_one(xml_attr_value(start_tag, "w:customStyle"));

    bool seen_name = false;
    bool seen_based_on = false;
    bool seen_next = false;
    bool seen_rpr = false;
    bool seen_ppr = false;
    for (const ChildElement& child : split_child_elements(inner_xml)) {
        if (child.name == "w:name") {
            if (!seen_name) style.name = element_val(child.raw, "w:name").value_or("");
            seen_name = true;
        } else if (child.name == "w:basedOn") {
            if (!seen_based_on) style.based_on = element_val(child.raw, "w:basedOn");
            seen_based_on = true;
        } else if (child.name == "w:next") {
            if (!seen_next) style.next = element_val(child.raw, "w:next");
            seen_next = true;
        } else if (child.name == "w:rPr") {
            if (!seen_rpr) style.run_props_xml = element_inner_xml(child.raw, "w:rPr");
            seen_rpr = true;
        } else if (child.name == "w:pPr") {
            if (!seen_ppr) style.para_props_xml = element_inner_xml(child.raw, "w:pPr");
            seen_ppr = true;
        } else {
            style.raw_children += child.raw;
        }
    }
    return style;
}

std::vector<StyleDefinition> parse_style_definitions(std::string_view text) {
    constexpr std::string_view kOpen = "<w:style";
    constexpr std::string_view kClose = "</w:style>";
    std::vector<StyleDefinition> out;
    std::size_t at = 0;
    while ((at = text.find(kOpen, at)) != std::string_view::npos) {
        const auto after = at + kOpen.size();
        if (after < text.size() && !is_name_boundary(text[after])) {
            at = after;  // <w:styles and other longer names
            continue;
        }
        const auto gt = closing_gt(text, at);
        if (gt == std::string_view::npos) break;
        const std::string_view tag = text.substr(at, gt - at + 1);
        if (is_self_closing(tag)) {
            if (auto style = parse_style_element(tag, "")) out.push_back(std::move(*style));
            at = gt + 1;
            continue;
        }
        const auto end = text.find(kClose, gt + 1);
        if (end == std::string_view::npos) break;
        if (auto style = parse_style_element(tag, text.substr(gt + 1, end - gt - 1))) out.push_back(std::move(*style));
        at = end + kClose.size();
    }
    return out;
}

std::optional<StylesPreamble> parse_styles_preamble(std::string_view text) {
    StylesPreamble preamble;
    preamble.doc_defaults_xml = element_outer_xml(text, "w:docDefaults");
    preamble.latent_styles_xml = element_outer_xml(text, "w:latentStyles");

    if (const auto at = text.find("<w:styles"); at != std::string_view::npos) {
        if (const auto gt = closing_gt(text, at); gt != std::string_view::npos) {
            const std::string_view tag = text.substr(at, gt - at);
            std::string extra;
            std::size_t pos = tag.find_first_of(" \t\r\n");
            while (pos != std::string_view::npos && pos < tag.size()) {
                const auto eq = tag.find('=', pos);
                if (eq == std::string_view::npos) break;
                std::string_view name = tag.substr(pos, eq - pos);
                const auto first = name.find_first_not_of(" \t\r\n");
                name = first == std::string_view::npos ? std::string_view()
                                                       : name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
                const auto open = tag.find_first_of("\"'", eq + 1);
                if (open == std::string_view::npos) break;
                const auto close = tag.find(tag[open], open + 1);
                if (close == std::string_view::npos) break;
                const std::string_view value = tag.substr(open + 1, close - open - 1);
                pos = close + 1;
                if (name.empty() || name.find('<') != std::string_view::npos) continue;
                if (STYLES_ROOT_TAG.find(std::string(name) + "=\"") != std::string_view::npos) continue;
                extra += ' ';
                extra += name;
                extra += "=\"";
                extra += value;
                extra += '"';
            }
            if (!extra.empty()) preamble.root_extra_attrs = std::move(extra);
        }
    }
    if (!preamble.doc_defaults_xml && !preamble.latent_styles_xml && !preamble.root_extra_attrs) return std::nullopt;
    return preamble;
}

std::optional<DocDefaults> parse_doc_defaults(std::string_view text) {
    const auto defaults = element_outer_xml(text, "w:docDefaults");
    if (!defaults) return std::nullopt;
    DocDefaults out;
    if (const auto rpr_default = element_inner_xml(*defaults, "w:rPrDefault")) {
        if (const auto rpr = element_inner_xml(*rpr_default, "w:rPr")) {
            if (const auto sz = find_start_tag(*rpr, "w:sz")) out.size_half_points = unsigned_attr(*sz, "w:val");
            if (const auto fonts = find_start_tag(*rpr, "w:rFonts")) {
                if (auto ascii = xml_attr_value(*fonts, "w:ascii"); ascii && !ascii->empty()) {
                    out.font_family = std::move(*ascii);
                }
            }
        }
    }
    if (const auto ppr_default = element_inner_xml(*defaults, "w:pPrDefault")) {
        if (const auto ppr = element_inner_xml(*ppr_default, "w:pPr")) {
            if (const auto spacing = find_start_tag(*ppr, "w:spacing")) {
                out.after_twips = unsigned_attr(*spacing, "w:after");
                out.line_twips = unsigned_attr(*spacing, "w:line");
                out.line_rule = line_rule_of(*spacing);
            }
        }
    }
    if (out == DocDefaults{}) return std::nullopt;
    return out;
}

std::optional<LineRule> line_rule_of(std::string_view spacing_tag) {
    const auto rule = xml_attr_value(spacing_tag, "w:lineRule");
    return rule ? enum_from_text<LineRule>(*rule) : std::nullopt;
}

std::vector<StyleDefinition> read_style_definitions(std::string_view package) {
    const auto text = styles_text(package);
    if (!text) return {};
    return parse_style_definitions(*text);
}

std::optional<StylesPreamble> read_styles_preamble(std::string_view package) {
    const auto text = styles_text(package);
    if (!text) return std::nullopt;
    return parse_styles_preamble(*text);
}

std::optional<DocDefaults> read_styles_part(std::string_view package) {
    const auto text = styles_text(package);
    if (!text) return std::nullopt;
    return parse_doc_defaults(*text);
}

}  // namespace ondrel::docs::styles

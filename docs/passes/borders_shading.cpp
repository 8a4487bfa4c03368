// Border and shading XML and the borders/shading save stage; see borders_shading.hpp.
#include "docs/passes/borders_shading.hpp"

#include <algorithm>
#include <array>

#include "core/text/ascii.hpp"
#include "docs/package/value_parsers.hpp"
#include "docs/package/xml_scan.hpp"
#include "docs/passes/marker_text.hpp"

namespace ondrel::docs::passes {
namespace {

constexpr std::string_view kParagraphMarker = "__PSHD:";
constexpr std::string_view kRunMarker = "__RSHD:";

// The w:pPr children that follow w:bidi in the schema: paragraph extras go before the first.
constexpr std::array<std::string_view, 17> kLatePprElements = {
    "w:adjustRightInd", "w:snapToGrid", "w:spacing",     "w:ind",          "w:contextualSpacing", "w:mirrorIndents",
    "w:suppressOverlap", "w:jc",        "w:textDirection", "w:textAlignment", "w:textboxTightWrap", "w:outlineLvl",
    "w:divId",          "w:cnfStyle",   "w:rPr",         "w:sectPr",       "w:pPrChange"};

// The start tag from `<` + name (plain search) up to its '>' (excluded).
std::optional<std::string_view> start_tag_of(std::string_view xml, std::string_view opening) {
    const auto at = xml.find(opening);
    if (at == std::string_view::npos) return std::nullopt;
    const auto gt = xml.find('>', at);
    if (gt == std::string_view::npos) return std::nullopt;
    return xml.substr(at, gt - at);
}

std::string or_auto(const std::string& value) { return value.empty() ? std::string("auto") : value; }

// Removes the first empty w:rPr of the paragraph's own w:pPr: extras that bring a run-properties
// element of their own would otherwise leave two.
std::string drop_empty_mark_rpr(std::string_view paragraph) {
    const auto ppr = find_element_start(paragraph, "w:pPr");
    if (!ppr) return std::string(paragraph);
    const auto close = paragraph.find("</w:pPr>", *ppr);
    if (close == std::string_view::npos) return std::string(paragraph);
    const std::string_view inside = paragraph.substr(*ppr, close - *ppr);
    for (const std::string_view form : {"<w:rPr />", "<w:rPr/>", "<w:rPr></w:rPr>"}) {
        const auto at = inside.find(form);
        if (at == std::string_view::npos) continue;
        return std::string(paragraph.substr(0, *ppr + at)) + std::string(paragraph.substr(*ppr + at + form.size()));
    }
    return std::string(paragraph);
}

// The extras whose element the writer has not written already: the model's own value (a list
// item's style, say) is the one the user sees and edits, and a second element of one name would
// make the properties invalid.
std::string extras_not_written(std::string_view extras, std::string_view properties) {
    const auto written = top_level_elements(properties);
    std::string out;
    for (const TopLevelElement& child : top_level_elements(extras)) {
        const bool present = std::any_of(written.begin(), written.end(),
                                         [&](const TopLevelElement& w) { return w.name == child.name; });
        if (!present) out += child.xml;
    }
    return out;
}

// The extras before the first late w:pPr child, so they stand where the schema puts them.
std::string insert_paragraph_extras(std::string_view paragraph, std::string_view all_extras) {
    const auto ppr = find_element_start(paragraph, "w:pPr");
    if (!ppr) return insert_first_children(paragraph, "w:pPr", "w:p", all_extras);
    const auto gt = paragraph.find('>', *ppr);
    if (gt == std::string_view::npos || paragraph[gt - 1] == '/') {
        return insert_first_children(paragraph, "w:pPr", "w:p", all_extras);
    }
    const auto close = paragraph.find("</w:pPr>", gt);
    if (close == std::string_view::npos) return std::string(paragraph);
    const std::string_view inside = paragraph.substr(gt + 1, close - gt - 1);
    const std::string extras = extras_not_written(all_extras, inside);
    std::size_t point = inside.size();
    for (const std::string_view name : kLatePprElements) {
        if (const auto at = find_element_start(inside, name); at && *at < point) point = *at;
    }
    const std::size_t at = gt + 1 + point;
    return std::string(paragraph.substr(0, at)) + std::string(extras) + std::string(paragraph.substr(at));
}

std::string replace_paragraph_marker(std::string_view paragraph,
                                     const std::vector<writer::ParagraphPropertyEntry>& entries) {
    const auto marker = find_marker(paragraph, kParagraphMarker);
    if (!marker || !marker->number) return std::string(paragraph);
    std::string out = strip_marker_run(paragraph, kParagraphMarker);
    if (*marker->number >= entries.size()) return out;
    const writer::ParagraphPropertyEntry& entry = entries[*marker->number];
    std::string children;
    if (entry.borders) children += paragraph_borders_xml(*entry.borders);
    if (entry.shading) children += shading_xml(*entry.shading);
    if (!children.empty()) out = insert_first_children(out, "w:pPr", "w:p", children);
    if (entry.extras_xml && !entry.extras_xml->empty()) {
        if (entry.extras_xml->find("<w:rPr") != std::string::npos) out = drop_empty_mark_rpr(out);
        out = insert_paragraph_extras(out, *entry.extras_xml);
    }
    return out;
}

std::string replace_run_marker(std::string_view run, const std::vector<Shading>& shadings) {
    const auto marker = find_marker(run, kRunMarker);
    if (!marker || !marker->number) return std::string(run);
    const std::string rest = std::string(run.substr(0, marker->start)) + std::string(run.substr(marker->end));
    if (*marker->number >= shadings.size()) return rest;
    return insert_first_children(rest, "w:rPr", "w:r", shading_xml(shadings[*marker->number]));
}

}  // namespace

std::optional<BorderProperties> parse_border_element(std::string_view xml, std::string_view side) {
    const auto tag = start_tag_of(xml, "<w:" + std::string(side));
    if (!tag) return std::nullopt;
    BorderProperties out;
    const auto value = [&](std::string_view name) { return quoted_attr_value(*tag, name); };
    out.style = parse_border_style(value("w:val").value_or("single"));
    const auto size = value("w:sz");
    out.width_eighths_pt = static_cast<std::uint32_t>(size ? parse_plus_decimal(*size, UINT32_MAX).value_or(4) : 4);
    out.color = value("w:color").value_or("auto");
    const auto space = value("w:space");
    out.space_pt = static_cast<std::uint8_t>(space ? parse_plus_decimal(*space, 255).value_or(0) : 0);
    out.shadow = attr_flag(*tag, "w:shadow");
    out.frame = attr_flag(*tag, "w:frame");
    out.theme_color = value("w:themeColor").value_or("");
    out.theme_tint = value("w:themeTint").value_or("");
    out.theme_shade = value("w:themeShade").value_or("");
    return out;
}

bool attr_flag(std::string_view tag, std::string_view name) {
    const auto value = quoted_attr_value(tag, name);
    if (!value) return false;
    const std::string lower = text::ascii_lower(*value);
    return lower == "true" || lower == "on" || lower == "1";
}

std::optional<Shading> parse_shading_element(std::string_view xml) {
    const auto tag = start_tag_of(xml, "<w:shd");
    if (!tag) return std::nullopt;
    Shading out;
    out.fill = quoted_attr_value(*tag, "w:fill").value_or("auto");
    const auto pattern = quoted_attr_value(*tag, "w:val");
    out.pattern = pattern ? ShadingPattern::from_text(*pattern) : ShadingPattern(ShadingPatternKind::Clear);
    out.color = quoted_attr_value(*tag, "w:color").value_or("auto");
    return out;
}

std::optional<Shading> run_shading_in_rpr(std::string_view run) {
    const auto at = run.find("<w:rPr");
    if (at == std::string_view::npos) return std::nullopt;
    const auto gt = run.find('>', at);
    if (gt == std::string_view::npos) return std::nullopt;
    const auto close = run.find("</w:rPr>", gt);
    return parse_shading_element(run.substr(gt + 1, (close == std::string_view::npos ? run.size() : close) - gt - 1));
}

std::string border_side_xml(std::string_view side, const BorderProperties& border) {
    std::string out = "<w:" + std::string(side);
    out += " w:val=\"" + std::string(border.style.text()) + "\"";
    out += " w:sz=\"" + std::to_string(border.width_eighths_pt) + "\"";
    out += " w:space=\"" + std::to_string(border.space_pt) + "\"";
    out += " w:color=\"" + or_auto(border.color) + "\"";
    if (border.shadow) out += " w:shadow=\"1\"";
    if (border.frame) out += " w:frame=\"1\"";
    for (const auto& [name, value] : {std::pair<std::string_view, const std::string&>{"w:themeColor", border.theme_color},
                                      {"w:themeTint", border.theme_tint},
                                      {"w:themeShade", border.theme_shade}}) {
        if (!value.empty()) out += " " + std::string(name) + "=\"" + value + "\"";
    }
    return out + "/>";
}

std::string paragraph_borders_xml(const ParagraphBorders& borders) {
    std::string sides;
    for (const auto& [name, side] : {std::pair<std::string_view, const std::optional<BorderProperties>&>{"top", borders.top},
                                     {"left", borders.left},
                                     {"bottom", borders.bottom},
                                     {"right", borders.right},
                                     {"between", borders.between}}) {
        if (side) sides += border_side_xml(name, *side);
    }
    if (sides.empty()) return {};
    return "<w:pBdr>" + sides + "</w:pBdr>";
}

std::string shading_xml(const Shading& shading) {
    return "<w:shd w:val=\"" + std::string(shading.pattern.text()) + "\" w:color=\"" + or_auto(shading.color) +
           "\" w:fill=\"" + or_auto(shading.fill) + "\"/>";
}

std::string replace_shading_markers(std::string_view xml, const std::vector<writer::ParagraphPropertyEntry>& paragraphs,
                                    const std::vector<Shading>& runs) {
    std::string text(xml);
    if (text.find(kParagraphMarker) != std::string::npos) {
        text = rewrite_paragraph_segments(text, [&](std::string_view p) { return replace_paragraph_marker(p, paragraphs); });
    }
    if (text.find(kRunMarker) != std::string::npos) {
        text = rewrite_run_segments(text, [&](std::string_view r) { return replace_run_marker(r, runs); });
    }
    return text;
}

Result<std::string, std::string> borders_shading_pass(std::string_view package,
                                                      const std::vector<writer::ParagraphPropertyEntry>& paragraphs,
                                                      const std::vector<Shading>& runs) {
    if (paragraphs.empty() && runs.empty()) return std::string(package);
    return rewrite_marker_parts(package,
                             [&](std::string_view text) { return replace_shading_markers(text, paragraphs, runs); });
}

}  // namespace ondrel::docs::passes

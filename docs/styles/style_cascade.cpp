#include "docs/styles/style_cascade.hpp"

#include <unordered_map>
#include <unordered_set>

#include "docs/styles/style_scan.hpp"

namespace ondrel::docs::styles {
namespace {

std::optional<bool> on_off(std::string_view xml, std::string_view element) {
    const auto tag = find_start_tag(xml, element);
    if (!tag) return std::nullopt;
    const auto val = xml_attr_value(*tag, "w:val");
    return !(val && (*val == "0" || *val == "off" || *val == "false"));
}

std::optional<std::int32_t> signed_attr(std::string_view tag, std::string_view name) {
    const auto text = xml_attr_value(tag, name);
    return text ? parse_style_i32(*text) : std::nullopt;
}

std::optional<std::uint32_t> unsigned_attr(std::string_view tag, std::string_view name) {
    const auto text = xml_attr_value(tag, name);
    return text ? parse_style_u32(*text) : std::nullopt;
}

std::optional<LineRule> line_rule(std::string_view tag) {
    const auto text = xml_attr_value(tag, "w:lineRule");
    if (!text) return std::nullopt;
    if (*text == "auto") return LineRule::Auto;
    if (*text == "exact") return LineRule::Exact;
    if (*text == "atLeast") return LineRule::AtLeast;
    return std::nullopt;
}

std::optional<ParagraphAlignment> alignment(std::string_view value) {
    if (value == "left" || value == "start") return ParagraphAlignment::Left;
    if (value == "center") return ParagraphAlignment::Center;
    if (value == "right" || value == "end") return ParagraphAlignment::Right;
    if (value == "both" || value == "distribute") return ParagraphAlignment::Justify;
    return std::nullopt;
}

template <class T>
void put(std::optional<T>& field, const std::optional<T>& value) {
    if (value) field = value;
}

void apply_paragraph(StyleFormat& format, std::string_view xml) {
    if (const auto ind = find_start_tag(xml, "w:ind")) {
        auto left = signed_attr(*ind, "w:left");
        if (!left) left = signed_attr(*ind, "w:start");
        auto right = signed_attr(*ind, "w:right");
        if (!right) right = signed_attr(*ind, "w:end");
        const auto first_line = signed_attr(*ind, "w:firstLine");
        const auto hanging = signed_attr(*ind, "w:hanging");
        if (left || right || first_line || hanging) {
            Indent indent = format.indent.value_or(Indent{});
            put(indent.left, left);
            put(indent.right, right);
            put(indent.first_line, first_line);
            put(indent.hanging, hanging);
            format.indent = indent;
        }
    }
    if (const auto tag = find_start_tag(xml, "w:spacing")) {
        const auto before = unsigned_attr(*tag, "w:before");
        const auto after = unsigned_attr(*tag, "w:after");
        const auto line = unsigned_attr(*tag, "w:line");
        const auto rule = line_rule(*tag);
        if (before || after || line || rule) {
            ParagraphSpacing spacing = format.spacing.value_or(ParagraphSpacing{});
            put(spacing.before_twips, before);
            put(spacing.after_twips, after);
            put(spacing.line_twips, line);
            put(spacing.line_rule, rule);
            format.spacing = spacing;
        }
    }
    put(format.contextual_spacing, on_off(xml, "w:contextualSpacing"));
    put(format.keep_next, on_off(xml, "w:keepNext"));
    if (const auto jc = find_start_tag(xml, "w:jc")) {
        if (const auto val = xml_attr_value(*jc, "w:val")) put(format.alignment, alignment(*val));
    }
}

void apply_run(StyleFormat& format, std::string_view xml) {
    put(format.bold, on_off(xml, "w:b"));
    put(format.italic, on_off(xml, "w:i"));
    if (const auto sz = find_start_tag(xml, "w:sz")) {
        const auto value = unsigned_attr(*sz, "w:val");
        if (value && *value <= 0xFFFF) format.size = static_cast<std::uint16_t>(*value);
    }
    if (const auto color = find_start_tag(xml, "w:color")) {
        auto value = xml_attr_value(*color, "w:val");
        if (value && !value->empty()) format.color = std::move(*value);
    }
    if (const auto fonts = find_start_tag(xml, "w:rFonts")) {
        auto value = xml_attr_value(*fonts, "w:ascii");
        if (!value) value = xml_attr_value(*fonts, "w:hAnsi");
        if (value && !value->empty()) format.font_family = std::move(*value);
    }
}

bool any_set(const StyleFormat& f) {
    return f.indent || f.spacing || f.contextual_spacing || f.keep_next || f.bold || f.italic || f.size || f.color ||
           f.font_family || f.alignment;
}

}  // namespace

StyleCascade resolve_style_cascade(const std::vector<StyleDefinition>& styles) {
    std::unordered_map<std::string_view, const StyleDefinition*> by_id;
    for (const StyleDefinition& style : styles) by_id[style.style_id] = &style;

    StyleCascade cascade;
    std::vector<const StyleDefinition*> chain;
    std::unordered_set<std::string_view> visited;
    for (const StyleDefinition& style : styles) {
        chain.clear();
        visited.clear();
        for (const StyleDefinition* current = &style;;) {
            if (!visited.insert(current->style_id).second || chain.size() == kMaxStyleChain) break;
            chain.push_back(current);
            if (!current->based_on) break;
            const auto parent = by_id.find(*current->based_on);
            if (parent == by_id.end()) break;
            current = parent->second;
        }
        StyleFormat format;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if ((*it)->para_props_xml) apply_paragraph(format, *(*it)->para_props_xml);
            if ((*it)->run_props_xml) apply_run(format, *(*it)->run_props_xml);
        }
        if (any_set(format)) cascade[style.style_id] = std::move(format);
    }
    return cascade;
}

}  // namespace ondrel::docs::styles

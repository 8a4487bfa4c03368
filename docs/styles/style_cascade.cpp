#include "docs/styles/style_cascade.hpp"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "docs/package/value_parsers.hpp"
#include "docs/styles/styles_scan.hpp"

namespace ondrel::docs::styles {
namespace {

std::optional<std::int32_t> signed_value(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string_view digits = *text;
    const bool negative = digits.starts_with('-');
    if (negative) digits.remove_prefix(1);
    if (negative && digits.starts_with('+')) return std::nullopt;
    const auto value = parse_plus_decimal(digits, negative ? 2147483648ULL : 2147483647ULL);
    if (!value) return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(*value) : static_cast<std::int64_t>(*value));
}

std::optional<std::uint32_t> unsigned_value(const std::optional<std::string>& text, std::uint64_t limit) {
    if (!text) return std::nullopt;
    const auto value = parse_plus_decimal(*text, limit);
    if (!value) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

// Present unless w:val is exactly 0, off or false.
std::optional<bool> on_off(std::string_view props, std::string_view name) {
    const auto tag = find_start_tag(props, name);
    if (!tag) return std::nullopt;
    const auto val = xml_attr_value(*tag, "w:val");
    return !(val == "0" || val == "off" || val == "false");
}

std::optional<std::int32_t> first_signed(std::string_view tag, std::string_view first, std::string_view second) {
    if (auto value = signed_value(xml_attr_value(tag, first))) return value;
    return signed_value(xml_attr_value(tag, second));
}

void apply_paragraph_properties(std::string_view props, StyleFormat& out) {
    if (const auto ind = find_start_tag(props, "w:ind")) {
        const auto left = first_signed(*ind, "w:left", "w:start");
        const auto right = first_signed(*ind, "w:right", "w:end");
        const auto first_line = signed_value(xml_attr_value(*ind, "w:firstLine"));
        const auto hanging = signed_value(xml_attr_value(*ind, "w:hanging"));
        if (left || right || first_line || hanging) {
            Indent indent = out.indent.value_or(Indent{});
            if (left) indent.left = left;
            if (right) indent.right = right;
            if (first_line) indent.first_line = first_line;
            if (hanging) indent.hanging = hanging;
            out.indent = indent;
        }
    }
    if (const auto tag = find_start_tag(props, "w:spacing")) {
        const auto before = unsigned_value(xml_attr_value(*tag, "w:before"), UINT32_MAX);
        const auto after = unsigned_value(xml_attr_value(*tag, "w:after"), UINT32_MAX);
        const auto line = unsigned_value(xml_attr_value(*tag, "w:line"), UINT32_MAX);
        const auto rule = line_rule_of(*tag);
        if (before || after || line || rule) {
            ParagraphSpacing spacing = out.spacing.value_or(ParagraphSpacing{});
            if (before) spacing.before_twips = before;
            if (after) spacing.after_twips = after;
            if (line) spacing.line_twips = line;
            if (rule) spacing.line_rule = rule;
            out.spacing = spacing;
        }
    }
    if (const auto value = on_off(props, "w:contextualSpacing")) out.contextual_spacing = value;
    if (const auto value = on_off(props, "w:keepNext")) out.keep_next = value;
    if (const auto jc = find_start_tag(props, "w:jc")) {
        const auto val = xml_attr_value(*jc, "w:val");
        if (val == "left" || val == "start") {
            out.alignment = ParagraphAlignment::Left;
        } else if (val == "center") {
            out.alignment = ParagraphAlignment::Center;
        } else if (val == "right" || val == "end") {
            out.alignment = ParagraphAlignment::Right;
        } else if (val == "both" || val == "distribute") {
            out.alignment = ParagraphAlignment::Justify;
        }
    }
}

void apply_run_properties(std::string_view props, StyleFormat& out) {
    if (const auto value = on_off(props, "w:b")) out.bold = value;
    if (const auto value = on_off(props, "w:i")) out.italic = value;
    if (const auto sz = find_start_tag(props, "w:sz")) {
        if (const auto size = unsigned_value(xml_attr_value(*sz, "w:val"), UINT16_MAX)) {
            out.size = static_cast<std::uint16_t>(*size);
        }
    }
    if (const auto color = find_start_tag(props, "w:color")) {
        if (auto val = xml_attr_value(*color, "w:val"); val && !val->empty()) out.color = std::move(*val);
    }
    if (const auto fonts = find_start_tag(props, "w:rFonts")) {
        auto font = xml_attr_value(*fonts, "w:ascii");
        if (!font) font = xml_attr_value(*fonts, "w:hAnsi");
        if (font && !font->empty()) out.font_family = std::move(*font);
    }
}

}  // namespace

StyleCascade resolve_style_cascade(const std::vector<StyleDefinition>& styles) {
    std::unordered_map<std::string_view, const StyleDefinition*> index;
    index.reserve(styles.size());
    for (const StyleDefinition& style : styles) index[style.style_id] = &style;

    StyleCascade out;
    std::vector<const StyleDefinition*> chain;
    std::unordered_set<std::string_view> visited;
    for (const StyleDefinition& style : styles) {
        chain.clear();
        visited.clear();
        const StyleDefinition* current = &style;
        while (true) {
            if (!visited.insert(current->style_id).second) break;
            if (chain.size() == kMaxStyleChain) break;
            chain.push_back(current);
            if (!current->based_on) break;
            const auto parent = index.find(*current->based_on);
            if (parent == index.end()) break;
            current = parent->second;
        }
        StyleFormat format;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if ((*it)->para_props_xml) apply_paragraph_properties(*(*it)->para_props_xml, format);
            if ((*it)->run_props_xml) apply_run_properties(*(*it)->run_props_xml, format);
        }
        if (format != StyleFormat{}) {
            out[style.style_id] = std::move(format);
        } else {
            out.erase(style.style_id);
        }
    }
    return out;
}

}  // namespace ondrel::docs::styles

#include "sheets/writer/cf_graded_rules.hpp"

#include "core/log/log.hpp"
#include "sheets/formula/translation.hpp"
#include "sheets/writer/cell_format_conversion.hpp"
#include "sheets/writer/log_target.hpp"
#include "sheets/writer/number_text.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace ondrel::sheets::writer {

namespace {

using Type = CfThreshold::Type;

std::string formula_threshold(const std::string& text) {
    return library_formula(formula::formula_to_en(text, true).view());
}

// An icon threshold: max is the top of the percent scale, and a percent or percentile outside 0
// to 100 falls back to percent 0.
CfThreshold icon_threshold(const CfvoType& cfvo) {
    switch (cfvo.kind()) {
        case CfvoKind::min: return {Type::min, "0"};
        case CfvoKind::max: return {Type::percent, "100"};
        case CfvoKind::num: return {Type::num, shortest_decimal_text(*cfvo.number())};
        case CfvoKind::percent:
        case CfvoKind::percentile: {
            const double v = *cfvo.number();
            if (!(v >= 0 && v <= 100)) return {Type::percent, "0"};
            return {cfvo.kind() == CfvoKind::percent ? Type::percent : Type::percentile, shortest_decimal_text(v)};
        }
        case CfvoKind::formula: return {Type::formula, formula_threshold(*cfvo.formula_text())};
    }
    return {Type::percent, "0"};
}

void set_color(std::optional<std::uint32_t>& slot, const std::string& text) {
    if (const auto rgb = parse_color_rgb(text)) slot = *rgb;
}

}  // namespace

CfThreshold cfvo_to_threshold(const CfvoType& cfvo) {
    switch (cfvo.kind()) {
        case CfvoKind::min: return {Type::min, "0"};
        case CfvoKind::max: return {Type::max, "0"};
        case CfvoKind::num: return {Type::num, shortest_decimal_text(*cfvo.number())};
        case CfvoKind::percent: return {Type::percent, shortest_decimal_text(*cfvo.number())};
        case CfvoKind::percentile: return {Type::percentile, shortest_decimal_text(*cfvo.number())};
        case CfvoKind::formula: return {Type::formula, formula_threshold(*cfvo.formula_text())};
    }
    return {Type::min, "0"};
}

LibConditionalFormat color_scale_rule(const CfColorScale& scale, std::string_view range) {
    const bool three = scale.mid_color.has_value();
    LibConditionalFormat rule;
    rule.type = three ? LibConditionalFormat::Type::color_scale_3 : LibConditionalFormat::Type::color_scale_2;
    set_color(rule.min_color, scale.min_color);
    if (three) set_color(rule.mid_color, *scale.mid_color);
    set_color(rule.max_color, scale.max_color);
    const std::size_t n = scale.cfvos.size();
    const std::size_t slots = three ? 3 : 2;
    if (n != 0 && n != slots) {
        const std::string message =
            three ? fmt::format("color scale 3-color com cfvos parciais/excedentes — aplicando os {} thresholds "
                                "disponíveis nas posições min/mid/max (sem descarte silencioso)",
                                std::min(n, slots))
                  : fmt::format("color scale 2-color com cfvos parciais/excedentes — aplicando os {} thresholds "
                                "disponíveis nas posições min/max (sem descarte silencioso)",
                                std::min(n, slots));
        log::warn(kTarget, message, {{"range", range}, {"cfvo_count", n}});
    }
    if (n >= 1) rule.min = cfvo_to_threshold(scale.cfvos[0]);
    if (three) {
        if (n >= 2) rule.mid = cfvo_to_threshold(scale.cfvos[1]);
        if (n >= 3) rule.max = cfvo_to_threshold(scale.cfvos[2]);
    } else if (n >= 2) {
        rule.max = cfvo_to_threshold(scale.cfvos[1]);
    }
    return rule;
}

LibConditionalFormat data_bar_rule(const CfDataBar& bar) {
    LibConditionalFormat rule;
    rule.type = LibConditionalFormat::Type::data_bar;
    rule.min = cfvo_to_threshold(bar.min);
    rule.max = cfvo_to_threshold(bar.max);
    set_color(rule.bar_color, bar.color);
    rule.bar_only = !bar.show_value;
    return rule;
}

std::expected<LibConditionalFormat, std::string> icon_set_rule(const CfIconSetRule& icons) {
    const std::string_view name = wire_name(icons.icon_set);
    if (!library_icon_set(name)) return std::unexpected(fmt::format("conjunto de ícones {} não suportado", name));
    const std::size_t wanted = static_cast<std::size_t>(name.front() - '0');
    if (!icons.cfvos.empty() && icons.cfvos.size() != wanted)
        return std::unexpected(fmt::format("o conjunto de ícones {} pede {} limites, não {}", name, wanted, icons.cfvos.size()));
    LibConditionalFormat rule;
    rule.type = LibConditionalFormat::Type::icon_set;
    rule.icon_set = std::string(name);
    for (const CfvoType& cfvo : icons.cfvos) rule.icons.push_back(icon_threshold(cfvo));
    // The first icon starts where the scale starts, whatever the model says.
    if (!rule.icons.empty()) rule.icons.front() = {Type::percent, "0"};
    return rule;
}

}  // namespace ondrel::sheets::writer

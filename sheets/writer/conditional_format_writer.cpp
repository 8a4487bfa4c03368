#include "sheets/writer/conditional_format_writer.hpp"

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "sheets/formula/translation.hpp"
#include "sheets/model/cell_ref.hpp"
#include "sheets/writer/cf_graded_rules.hpp"
#include "sheets/writer/cf_rule_format.hpp"
#include "sheets/writer/log_target.hpp"
#include "sheets/writer/number_text.hpp"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <fmt/format.h>

namespace ondrel::sheets::writer {

namespace {

constexpr std::string_view kSkippedCode = "formato_condicional_nao_gravado";

std::optional<double> parse_number(std::string_view t) {
    if (t.starts_with('+')) t.remove_prefix(1);
    if (t.empty() || t.front() == '+') return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    if (ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
    return value;
}

// Letters only ("A", "$AB") or digits only ("3", "$12"), the "$" markers dropped; none otherwise.
std::optional<std::uint32_t> column_part(std::string_view s) {
    while (s.starts_with('$')) s.remove_prefix(1);
    if (s.empty() || s.size() > 7) return std::nullopt;
    std::uint32_t col = 0;
    for (const char c : s) {
        const char u = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        if (u < 'A' || u > 'Z') return std::nullopt;
        col = col * 26 + static_cast<std::uint32_t>(u - 'A' + 1);
    }
    return col - 1;
}

std::optional<std::uint32_t> row_part(std::string_view s) {
    while (s.starts_with('$')) s.remove_prefix(1);
    std::uint32_t row = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), row);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || row == 0) return std::nullopt;
    return row - 1;
}

std::uint16_t clamp_col(std::uint32_t col) { return static_cast<std::uint16_t>(std::min<std::uint32_t>(col, 65535)); }

std::optional<SqrefRange> whole_lines(std::string_view item) {
    const auto colon = item.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view a = item.substr(0, colon), b = item.substr(colon + 1);
    if (const auto c1 = column_part(a), c2 = column_part(b); c1 && c2)
        return SqrefRange{0, kMaxRow, clamp_col(std::min(*c1, *c2)), clamp_col(std::max(*c1, *c2))};
    if (const auto r1 = row_part(a), r2 = row_part(b); r1 && r2)
        return SqrefRange{std::min(*r1, *r2), std::max(*r1, *r2), 0, static_cast<std::uint16_t>(kMaxCol)};
    return std::nullopt;
}

void skip(std::string_view sheet, std::string_view message, std::string_view range, std::string_view reason) {
    log::warn(kTarget, message, {{"range", range}, {"reason", reason}});
    record_fidelity_warning(kSkippedCode,
                            fmt::format("A formatação condicional em {} não foi gravada: {}.", range, reason),
                            std::string(sheet));
}

LibConditionalFormat cell_is_rule(const CfCellIs& r, std::string first, std::optional<std::string> second) {
    LibConditionalFormat rule;
    rule.type = LibConditionalFormat::Type::cell;
    static constexpr CfCriterion kCriteria[] = {
        CfCriterion::greater_than, CfCriterion::less_than, CfCriterion::equal, CfCriterion::not_equal,
        CfCriterion::greater_equal, CfCriterion::less_equal, CfCriterion::between, CfCriterion::not_between};
    rule.criterion = kCriteria[static_cast<std::size_t>(r.op)];
    rule.value = std::move(first);
    if (second) rule.value2 = std::move(*second);
    return rule;
}

CfAverage average_of(const CfAboveAverage& r) {
    if (r.std_dev && *r.std_dev >= 1 && *r.std_dev <= 3) {
        const int base = static_cast<int>(CfAverage::std_dev_1_above) + 2 * static_cast<int>(*r.std_dev - 1);
        return static_cast<CfAverage>(base + (r.above ? 0 : 1));
    }
    if (r.equal_average) return r.above ? CfAverage::above_or_equal : CfAverage::below_or_equal;
    return r.above ? CfAverage::above : CfAverage::below;
}

// The library rule of one model rule, with the format it carries; the skip reason otherwise.
struct Built {
    LibConditionalFormat rule;
    const CfFormat* format = nullptr;
};

std::expected<Built, std::string> build_rule(const ConditionalFormatRule& model) {
    using T = LibConditionalFormat::Type;
    return std::visit(
        [&](const auto& k) -> std::expected<Built, std::string> {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, CfCellIs>) {
                auto first = cf_value_from_text(k.formula1);
                std::optional<std::string> second;
                const bool two = k.op == CfOperator::between || k.op == CfOperator::not_between;
                if (first && two && k.formula2) second = cf_value_from_text(*k.formula2);
                if (!first || (two && !second)) return std::unexpected(std::string("operando ausente"));
                return Built{cell_is_rule(k, std::move(*first), std::move(second)), &k.format};
            } else if constexpr (std::is_same_v<K, CfExpression>) {
                const std::string e = std::move(formula::formula_to_en(text::trim(k.formula), true)).to_string();
                const std::string text = library_formula(e);
                if (text::trim(text).empty()) return std::unexpected(std::string("expressão vazia"));
                LibConditionalFormat rule;
                rule.type = T::formula;
                rule.value = text;
                return Built{std::move(rule), &k.format};
            } else if constexpr (std::is_same_v<K, CfDuplicateValues>) {
                LibConditionalFormat rule;
                rule.type = k.unique ? T::unique : T::duplicate;
                return Built{std::move(rule), &k.format};
            } else if constexpr (std::is_same_v<K, CfTopN>) {
                const std::uint32_t limit = k.percent ? 100 : 1000;
                if (k.rank < 1 || k.rank > limit)
                    return std::unexpected(fmt::format("posição {} fora de 1 a {}", k.rank, limit));
                LibConditionalFormat rule;
                rule.type = k.bottom ? T::bottom : T::top;
                rule.rank = static_cast<std::uint16_t>(k.rank);
                rule.percent = k.percent;
                return Built{std::move(rule), nullptr};
            } else if constexpr (std::is_same_v<K, CfAboveAverage>) {
                LibConditionalFormat rule;
                rule.type = T::average;
                rule.average = average_of(k);
                return Built{std::move(rule), &k.format};
            } else if constexpr (std::is_same_v<K, CfColorScale>) {
                return Built{color_scale_rule(k, model.range), nullptr};
            } else if constexpr (std::is_same_v<K, CfDataBar>) {
                return Built{data_bar_rule(k), nullptr};
            } else {
                auto rule = icon_set_rule(k);
                if (!rule) return std::unexpected(std::move(rule.error()));
                return Built{std::move(*rule), nullptr};
            }
        },
        model.kind);
}

std::string multi_range_text(std::string_view range) {
    std::string out;
    for (const char c : range) {
        if (c == '$') continue;
        out += c == ',' ? ' ' : c;
    }
    return out;
}

std::string_view operator_name(const ConditionalFormatRule& rule) {
    const auto* cell = std::get_if<CfCellIs>(&rule.kind);
    return cell ? wire_name(cell->op) : std::string_view();
}

}  // namespace

std::optional<std::string> cf_value_from_text(std::string_view text) {
    const std::string_view t = text::trim(text);
    if (t.empty()) return std::nullopt;
    if (const auto number = parse_number(t)) return shortest_decimal_text(*number);
    return library_formula(formula::formula_to_en(t, true).view());
}

std::vector<SqrefRange> cf_rule_areas(std::string_view range) {
    std::vector<SqrefRange> out;
    std::size_t pos = 0;
    while (pos < range.size()) {
        const auto end = std::min(range.find_first_of(" \t\r\n,", pos), range.size());
        const std::string_view item = range.substr(pos, end - pos);
        pos = end + 1;
        if (item.empty()) continue;
        const auto cells = parse_sqref_ranges(item);
        if (!cells.empty()) {
            out.push_back(cells.front());
        } else if (const auto lines = whole_lines(item)) {
            out.push_back(*lines);
        }
    }
    return out;
}

std::expected<void, LibraryError> write_conditional_formats(LibWorkbook& book, LibWorksheet& sheet,
                                                            std::string_view sheet_name,
                                                            const std::vector<ConditionalFormatRule>& rules) {
    std::vector<std::size_t> order(rules.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rules[a].priority < rules[b].priority; });
    for (const std::size_t index : order) {
        const ConditionalFormatRule& model = rules[index];
        const auto areas = cf_rule_areas(model.range);
        if (areas.empty()) {
            skip(sheet_name, "regra de CF com range inválido — pulando", model.range, "intervalo ilegível");
            continue;
        }
        const bool outside = std::any_of(areas.begin(), areas.end(), [](const SqrefRange& a) {
            return a.last_row > kMaxRow || a.last_col > kMaxCol;
        });
        if (outside) {
            skip(sheet_name, "regra de CF fora dos limites da planilha — pulando", model.range,
                 "intervalo além da última linha ou coluna");
            continue;
        }
        auto built = build_rule(model);
        if (!built) {
            if (std::holds_alternative<CfCellIs>(model.kind)) {
                const auto& cell = std::get<CfCellIs>(model.kind);
                log::warn(kTarget, "regra CellIs sem operando (formula1 vazia ou formula2 ausente) — pulando regra",
                          {{"operator", operator_name(model)}, {"formula1", cell.formula1}});
                record_fidelity_warning(kSkippedCode,
                                        fmt::format("A formatação condicional em {} não foi gravada: {}.", model.range,
                                                    built.error()),
                                        std::string(sheet_name));
            } else {
                skip(sheet_name, "regra de CF recusada — pulando", model.range, built.error());
            }
            continue;
        }
        LibConditionalFormat& rule = built->rule;
        std::optional<CfDxfPatch> patch;
        if (built->format) {
            if (const auto format = dxf_format_to_writer_format(*built->format)) {
                rule.format = book.format(*format);
                patch = cf_dxf_patch(*built->format);
            }
        }
        if (areas.size() > 1) rule.multi_range = multi_range_text(model.range);
        rule.stop_if_true = model.stop_if_true;
        const SqrefRange& area = areas.front();
        auto added = sheet.add_conditional_format(area.first_row, area.first_col, area.last_row, area.last_col, rule);
        if (!added) return std::unexpected(added.error());
        if (patch && added->dxf_index) book.patch_dxf(*added->dxf_index, *patch);
    }
    return {};
}

}  // namespace ondrel::sheets::writer

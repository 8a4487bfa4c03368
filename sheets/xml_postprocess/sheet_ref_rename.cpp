#include "sheets/xml_postprocess/sheet_ref_rename.hpp"

#include "core/text/utf8.hpp"
#include "sheets/xml_entities.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <array>
#include <optional>

namespace ondrel::sheets::xml_postprocess {

namespace {

// Replaces the text only when the rename changed it, so untouched formulas keep their storage.
void rename_in_place(std::string& formula, const RenameMap& map) {
    if (auto renamed = rename_sheet_refs_in_formula(formula, map)) formula = std::move(*renamed);
}

void rename_in_place(std::optional<std::string>& formula, const RenameMap& map) {
    if (formula) rename_in_place(*formula, map);
}

void rename_in_place(CfvoType& threshold, const RenameMap& map) {
    if (threshold.formula_text() == nullptr) return;
    rename_in_place(std::get<5>(threshold), map);
}

void rename_in_rule(CfRuleKind& kind, const RenameMap& map) {
    if (auto* cell_is = std::get_if<CfCellIs>(&kind)) {
        rename_in_place(cell_is->formula1, map);
        rename_in_place(cell_is->formula2, map);
    } else if (auto* scale = std::get_if<CfColorScale>(&kind)) {
        for (CfvoType& cfvo : scale->cfvos) rename_in_place(cfvo, map);
    } else if (auto* bar = std::get_if<CfDataBar>(&kind)) {
        rename_in_place(bar->min, map);
        rename_in_place(bar->max, map);
    } else if (auto* icons = std::get_if<CfIconSetRule>(&kind)) {
        for (CfvoType& cfvo : icons->cfvos) rename_in_place(cfvo, map);
    } else if (auto* expression = std::get_if<CfExpression>(&kind)) {
        rename_in_place(expression->formula, map);
    }
}

// A start tag of exactly that name: the pattern is followed by "/", ">" or white space.
bool ends_element_name(std::string_view xml, std::size_t at) {
    if (at >= xml.size()) return false;
    if (xml[at] == '/' || xml[at] == '>') return true;
    std::size_t cursor = at;
    return text::is_white_space(text::next_code_point(xml, cursor));
}

// One element name over the whole text; the output is built only from the first rewrite on.
void rename_in_elements_named(std::string& xml, std::string_view element, const RenameMap& map) {
    const std::string open = "<" + std::string(element);
    const std::string close = "</" + std::string(element) + ">";
    std::optional<std::string> out;
    std::size_t copied = 0;
    std::size_t at = 0;
    while (true) {
        const std::size_t found = xml.find(open, at);
        if (found == std::string::npos) break;
        const std::size_t gt = xml.find('>', found + open.size());
        if (gt == std::string::npos) break;
        at = gt + 1;
        if (!ends_element_name(xml, found + open.size()) || xml[gt - 1] == '/') continue;
        const std::size_t text_start = gt + 1;
        const std::size_t text_end = xml.find(close, text_start);
        if (text_end == std::string::npos) break;
        at = text_end + close.size();
        const MaybeOwnedText formula = unescape_xml(std::string_view(xml).substr(text_start, text_end - text_start));
        const auto renamed = rename_sheet_refs_in_formula(formula.view(), map);
        if (!renamed) continue;
        if (!out) out.emplace();
        out->append(xml, copied, text_start - copied);
        push_escaped_text(*out, *renamed);
        copied = text_end;
    }
    if (!out) return;
    out->append(xml, copied, std::string::npos);
    xml = std::move(*out);
}

}  // namespace

void rename_sheet_refs_in_xml_elements(std::string& xml, std::span<const std::string_view> elements,
                                       const RenameMap& map) {
    if (map.empty()) return;
    for (std::string_view element : elements) rename_in_elements_named(xml, element, map);
}

void rename_sheet_refs_in_sheet(Sheet& sheet, const RenameMap& map) {
    if (map.empty()) return;
    static constexpr std::array<std::string_view, 2> kValidationElements{"formula1", "formula2"};
    static constexpr std::array<std::string_view, 1> kChartElements{"c:f"};
    static constexpr std::array<std::string_view, 1> kExtensionElements{"xm:f"};
    for (ConditionalFormatRule& rule : sheet.conditional_formats) rename_in_rule(rule.kind, map);
    for (DataValidation& validation : sheet.data_validations) {
        rename_in_place(validation.formula1, map);
        rename_in_place(validation.formula2, map);
    }
    if (sheet.data_validations_raw) rename_sheet_refs_in_xml_elements(*sheet.data_validations_raw, kValidationElements, map);
    for (Sparkline& sparkline : sheet.sparklines) {
        rename_in_place(sparkline.range, map);
        rename_in_place(sparkline.location, map);
    }
    for (SheetsChart& chart : sheet.charts) rename_sheet_refs_in_xml_elements(chart.chart_xml_raw, kChartElements, map);
    if (sheet.worksheet_ext_lst_raw) {
        rename_sheet_refs_in_xml_elements(*sheet.worksheet_ext_lst_raw, kExtensionElements, map);
    }
}

}  // namespace ondrel::sheets::xml_postprocess

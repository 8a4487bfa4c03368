#pragma once
// The conditional-format handlers of the worksheet pass: a cfRule read with its children
// (formulas, thresholds, colours, icon set, data bar) into a rule with its dxf index, kept when
// it has a range; rules of types the model has no kind for are read as the formula rule they
// carry, or noted as unread.
#include "core/xml/reader.hpp"
#include "sheets/styles/worksheet_extras.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::styles {

struct CfScan {
    std::optional<std::string> range;
    std::optional<RawCfRule> rule;
    std::string rule_type;  // of the rule being read, when the model has no kind for it
    bool in_rule = false;
    bool in_formula = false;
    std::vector<std::string> colors;
    std::vector<CfvoType> cfvos;
    std::string bar_color;
    std::optional<CfIconSet> icon;

    void clear_pending() {
        colors.clear();
        cfvos.clear();
        bar_color.clear();
    }
};

// A cfRule start (or self-closed) element.
void start_rule(const xml::Event& tag, bool self_closing, CfScan& s, WorksheetExtras& out);
// The cfRule end tag: the rule, completed by kind, is kept when it has a range.
void finish_rule(CfScan& s, WorksheetExtras& out);
// A child of a cfRule; false when the element is none of them.
bool rule_child(const xml::Event& tag, std::string_view name, CfScan& s);
// Trimmed text inside a formula element of the current rule.
void formula_text(std::string_view raw, CfScan& s);

}  // namespace ondrel::sheets::styles

#pragma once
// Client-side filter rules of an account: the list the front end stores as one JSON text under
// "mail.rules.<address>" in the application settings, read all or nothing, and its evaluation
// against one newly arrived message (sender, subject, plain-text body). Carrying out the outcomes
// (flag, move, cache, event) belongs to the background pass.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::mail {

struct RuleCondition {
    enum class Kind { FromContains, SubjectContains, BodyContains };
    Kind kind = Kind::FromContains;
    std::string pattern;

    bool operator==(const RuleCondition&) const = default;
};

enum class RuleActionKind { MarkRead, MoveToFolder };

struct RuleAction {
    RuleActionKind kind = RuleActionKind::MarkRead;
    std::string folder;  // MoveToFolder only

    bool operator==(const RuleAction&) const = default;
};

struct EmailRule {
    std::int64_t id = 0;
    std::string account_email;  // kept, never compared: the list read is already the account's
    std::string name;
    RuleCondition condition;
    RuleAction action;
    bool enabled = false;

    bool operator==(const EmailRule&) const = default;
};

struct RuleOutcome {
    std::int64_t rule_id = 0;
    std::string rule_name;
    RuleActionKind action_kind = RuleActionKind::MarkRead;
    std::optional<std::string> target_folder;

    bool operator==(const RuleOutcome&) const = default;
};

// "mail.rules." and the address in full Unicode lower case.
std::string rules_setting_key(std::string_view account_email);

// The stored list; empty (with one warning) when the text is not a valid list, empty without a
// word when there is no text or only blanks. One invalid rule invalidates the whole list.
std::vector<EmailRule> parse_rules_json(std::optional<std::string_view> text);

// The actions the list requests for one message, in list order: every matching mark-read rule,
// and the first matching move only. Matching is a substring test after full Unicode lower-casing
// of both sides; an empty pattern never matches.
std::vector<RuleOutcome> evaluate_rules(std::span<const EmailRule> rules, std::string_view from,
                                        std::string_view subject, std::string_view body);

}  // namespace ondrel::mail

#include "mail/rules.hpp"

#include <expected>
#include <map>

#include "core/log/log.hpp"
#include "core/text/case_mapping.hpp"
#include "core/text/utf8.hpp"
#include "serde/json.hpp"

namespace ondrel::mail {

namespace {

constexpr std::string_view kRulesLog = "ondrel_mail::rules";

using serde::Json;
template <class T>
using Read = std::expected<T, std::string>;

std::unexpected<std::string> invalid(std::string why) { return std::unexpected(std::move(why)); }

// The members of an object under their keys, refusing a key given twice.
Read<std::map<std::string_view, const Json*>> members_once(const Json& object, std::string_view what) {
    std::map<std::string_view, const Json*> out;
    for (const auto& member : object.members()) {
        if (!out.emplace(member.key(), &member.value).second) {
            return invalid("chave \"" + std::string(member.key()) + "\" repetida em " + std::string(what));
        }
    }
    return out;
}

Read<std::string> string_of(const Json* value, std::string_view field) {
    if (value == nullptr) return invalid("falta o campo \"" + std::string(field) + "\"");
    if (!value->is_string()) return invalid("o campo \"" + std::string(field) + "\" não é texto");
    return std::string(value->as_string());
}

Read<std::int64_t> id_of(const Json& value) {
    if (auto id = value.get_i64(); value.is_integer() && id) return *id;
    return invalid("\"id\" não é um inteiro de 64 bits");
}

Read<bool> enabled_of(const Json* value) {
    if (value == nullptr) return invalid("falta o campo \"enabled\"");
    if (!value->is_bool()) return invalid("\"enabled\" não é true nem false");
    return value->as_bool();
}

// A kind: its name as a string, or an object whose only member is the name with a null value.
Read<std::string> kind_name(const Json& value) {
    if (value.is_string()) return std::string(value.as_string());
    if (value.is_object() && value.members().size() == 1 && value.members()[0].value.is_null()) {
        return std::string(value.members()[0].key());
    }
    return invalid("\"kind\" não é um nome de tipo");
}

// The kind and the content of a condition or an action: {"kind", "value"} or [kind, content].
struct Tagged {
    std::string kind;
    const Json* value = nullptr;  // absent "value"
};

Read<Tagged> tagged(const Json& json, std::string_view what) {
    if (json.is_array()) {
        if (json.size() != 2) return invalid(std::string(what) + " em lista precisa de dois elementos");
        auto kind = kind_name(json.items()[0]);
        if (!kind) return std::unexpected(kind.error());
        return Tagged{std::move(*kind), &json[1]};
    }
    if (!json.is_object()) return invalid(std::string(what) + " não é objeto nem lista");
    auto members = members_once(json, what);
    if (!members) return std::unexpected(members.error());
    auto kind = members->find("kind");
    if (kind == members->end()) return invalid("falta \"kind\" em " + std::string(what));
    auto name = kind_name(*kind->second);
    if (!name) return std::unexpected(name.error());
    auto value = members->find("value");
    return Tagged{std::move(*name), value == members->end() ? nullptr : value->second};
}

Read<RuleCondition> condition_of(const Json* json) {
    if (json == nullptr) return invalid("falta o campo \"condition\"");
    auto t = tagged(*json, "condition");
    if (!t) return std::unexpected(t.error());
    RuleCondition condition;
    if (t->kind == "from-contains") {
        condition.kind = RuleCondition::Kind::FromContains;
    } else if (t->kind == "subject-contains") {
        condition.kind = RuleCondition::Kind::SubjectContains;
    } else if (t->kind == "body-contains") {
        condition.kind = RuleCondition::Kind::BodyContains;
    } else {
        return invalid("condição desconhecida \"" + t->kind + "\"");
    }
    auto pattern = string_of(t->value, "value");
    if (!pattern) return std::unexpected(pattern.error());
    condition.pattern = std::move(*pattern);
    return condition;
}

Read<RuleAction> action_of(const Json* json) {
    if (json == nullptr) return invalid("falta o campo \"action\"");
    auto t = tagged(*json, "action");
    if (!t) return std::unexpected(t.error());
    if (t->kind == "mark-read") {
        if (t->value != nullptr && !t->value->is_null()) return invalid("\"mark-read\" não leva valor");
        return RuleAction{RuleActionKind::MarkRead, {}};
    }
    if (t->kind == "move-to-folder") {
        auto folder = string_of(t->value, "value");
        if (!folder) return std::unexpected(folder.error());
        return RuleAction{RuleActionKind::MoveToFolder, std::move(*folder)};
    }
    return invalid("ação desconhecida \"" + t->kind + "\"");
}

Read<EmailRule> rule_of(const Json& json) {
    EmailRule rule;
    const Json *account = nullptr, *name = nullptr, *condition = nullptr, *action = nullptr, *enabled = nullptr;
    if (json.is_array()) {
        if (json.size() != 6) return invalid("regra em lista precisa de seis elementos");
        auto id = id_of(json.items()[0]);
        if (!id) return std::unexpected(id.error());
        rule.id = *id;
        account = &json[1];
        name = &json[2];
        condition = &json[3];
        action = &json[4];
        enabled = &json[5];
    } else if (json.is_object()) {
        auto members = members_once(json, "regra");
        if (!members) return std::unexpected(members.error());
        auto field = [&](std::string_view key) -> const Json* {
            auto it = members->find(key);
            return it == members->end() ? nullptr : it->second;
        };
        if (const Json* id = field("id")) {
            auto read = id_of(*id);
            if (!read) return std::unexpected(read.error());
            rule.id = *read;
        }
        account = field("account_email");
        name = field("name");
        condition = field("condition");
        action = field("action");
        enabled = field("enabled");
    } else {
        return invalid("regra não é objeto nem lista");
    }
    auto account_text = string_of(account, "account_email");
    if (!account_text) return std::unexpected(account_text.error());
    auto name_text = string_of(name, "name");
    if (!name_text) return std::unexpected(name_text.error());
    auto read_condition = condition_of(condition);
    if (!read_condition) return std::unexpected(read_condition.error());
    auto read_action = action_of(action);
    if (!read_action) return std::unexpected(read_action.error());
    auto read_enabled = enabled_of(enabled);
    if (!read_enabled) return std::unexpected(read_enabled.error());
    rule.account_email = std::move(*account_text);
    rule.name = std::move(*name_text);
    rule.condition = std::move(*read_condition);
    rule.action = std::move(*read_action);
    rule.enabled = *read_enabled;
    return rule;
}

Read<std::vector<EmailRule>> rules_of(std::string_view text) {
    auto parsed = serde::parse_json(text, serde::ParseOptions{.keep_text_order = true});
    if (!parsed) return invalid(parsed.error().message());
    if (!parsed->is_array()) return invalid("o valor não é uma lista de regras");
    std::vector<EmailRule> rules;
    for (std::size_t i = 0; i < parsed->size(); ++i) {
        auto rule = rule_of((*parsed)[i]);
        if (!rule) return invalid("regra " + std::to_string(i + 1) + ": " + rule.error());
        rules.push_back(std::move(*rule));
    }
    return rules;
}

}  // namespace

std::string rules_setting_key(std::string_view account_email) { return "mail.rules." + text::to_lower(account_email); }

std::vector<EmailRule> parse_rules_json(std::optional<std::string_view> text) {
    if (!text || text::trim(*text).empty()) return {};
    auto rules = rules_of(*text);
    if (!rules) {
        log::warn(kRulesLog, "rules JSON inválido em app_settings, ignorando", {{"error", rules.error()}});
        return {};
    }
    return std::move(*rules);
}

std::vector<RuleOutcome> evaluate_rules(std::span<const EmailRule> rules, std::string_view from,
                                        std::string_view subject, std::string_view body) {
    std::vector<RuleOutcome> outcomes;
    bool moved = false;
    for (const EmailRule& rule : rules) {
        if (!rule.enabled || rule.condition.pattern.empty()) continue;
        const std::string_view tested = rule.condition.kind == RuleCondition::Kind::FromContains      ? from
                                        : rule.condition.kind == RuleCondition::Kind::SubjectContains ? subject
                                                                                                       : body;
        if (text::to_lower(tested).find(text::to_lower(rule.condition.pattern)) == std::string::npos) continue;
        if (rule.action.kind == RuleActionKind::MarkRead) {
            outcomes.push_back({rule.id, rule.name, RuleActionKind::MarkRead, std::nullopt});
            continue;
        }
        if (moved) {
            log::debug(kRulesLog, "ignorando segunda move-to-folder na mesma mensagem",
                       {{"rule_id", rule.id}, {"rule_name", rule.name}});
            continue;
        }
        moved = true;
        outcomes.push_back({rule.id, rule.name, RuleActionKind::MoveToFolder, rule.action.folder});
    }
    return outcomes;
}

}  // namespace ondrel::mail

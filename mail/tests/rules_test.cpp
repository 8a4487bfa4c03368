// Mail rules: the stored JSON forms read all or nothing (with one warning for an invalid list),
// the settings key, and the outcomes of one message in list order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/rules.hpp"
#include "storage/tests/log_capture.hpp"

namespace ondrel::mail {
namespace {

std::size_t rule_warnings() {
    const std::string log = storage::testing::LogCapture::instance().text();
    std::size_t count = 0;
    for (auto at = log.find("rules JSON inválido"); at != std::string::npos; at = log.find("rules JSON inválido", at + 1)) {
        ++count;
    }
    return count;
}

constexpr const char* kMoveRule =
    R"({"id":7,"account_email":"a@x","name":"Faturas","condition":{"kind":"subject-contains","value":"fatura"},)"
    R"("action":{"kind":"move-to-folder","value":"Contas"},"enabled":true})";

TEST(MailRules, AcceptedFormsReadTheSameRule) {
    const EmailRule expected{7, "a@x", "Faturas", {RuleCondition::Kind::SubjectContains, "fatura"},
                             {RuleActionKind::MoveToFolder, "Contas"}, true};
    const std::vector<std::string> forms = {
        std::string("[") + kMoveRule + "]",
        // keys in another order, extra keys ignored everywhere
        R"( [{"enabled":true,"extra":[1,{"x":null}],"action":{"value":"Contas","kind":"move-to-folder","z":1},)"
        R"("condition":{"value":"fatura","kind":"subject-contains","y":2},"name":"Faturas","account_email":"a@x","id":7}] )",
        // a rule as its six values, condition and action as pairs
        R"([[7,"a@x","Faturas",["subject-contains","fatura"],["move-to-folder","Contas"],true]])",
        // kinds written as objects naming them
        R"([{"id":7,"account_email":"a@x","name":"Faturas","condition":{"kind":{"subject-contains":null},)"
        R"("value":"fatura"},"action":[{"move-to-folder":null},"Contas"],"enabled":true}])",
    };
    const std::size_t warnings = rule_warnings();
    for (const auto& form : forms) {
        const auto rules = parse_rules_json(form);
        ASSERT_EQ(rules.size(), 1u) << form;
        EXPECT_EQ(rules[0], expected) << form;
    }
    EXPECT_EQ(rule_warnings(), warnings);

    const std::string mark_read_forms[] = {
        R"([{"account_email":"a","name":"n","condition":{"kind":"from-contains","value":"x"},"action":{"kind":"mark-read"},"enabled":false}])",
        R"([{"account_email":"a","name":"n","condition":{"kind":"from-contains","value":"x"},"action":{"kind":"mark-read","value":null},"enabled":false}])",
        R"([[0,"a","n",["from-contains","x"],["mark-read",null],false]])",
    };
    for (const auto& form : mark_read_forms) {
        const auto rules = parse_rules_json(form);
        ASSERT_EQ(rules.size(), 1u) << form;
        EXPECT_EQ(rules[0].id, 0);
        EXPECT_EQ(rules[0].action, (RuleAction{RuleActionKind::MarkRead, ""})) << form;
        EXPECT_FALSE(rules[0].enabled);
    }
}

TEST(MailRules, NothingStoredGivesNoRulesAndNoWarning) {
    const std::size_t warnings = rule_warnings();
    for (const std::optional<std::string_view> text :
         {std::optional<std::string_view>(), std::optional<std::string_view>(""),
          std::optional<std::string_view>(" \n\t\u3000"), std::optional<std::string_view>("[]")}) {
        EXPECT_TRUE(parse_rules_json(text).empty());
    }
    EXPECT_EQ(rule_warnings(), warnings);
}

// Any invalid rule turns off the whole list, with one warning each time it is read.
TEST(MailRules, AnInvalidListGivesNoRulesAndOneWarning) {
    const std::string good = kMoveRule;
    auto with = [&](std::string from, std::string to) {
        std::string rule = good;
        rule.replace(rule.find(from), from.size(), to);
        return "[" + good + "," + rule + "]";
    };
    const std::vector<std::string> cases = {
        "null", "{}", "3", "[" + good + "] x", "[" + good + "",
        with(R"(,"enabled":true)", ""),
        with(R"("enabled":true)", R"("enabled":1)"),
        with(R"("id":7)", R"("id":7.0)"),
        with(R"("id":7)", R"("id":1e3)"),
        with(R"("id":7)", R"("id":9223372036854775808)"),
        with(R"("id":7)", R"("id":7,"id":8)"),
        with(R"("name":"Faturas")", R"("name":null)"),
        with(R"("subject-contains")", R"("Subject-Contains")"),
        with(R"("kind":"subject-contains")", R"("kind":"subject-contains","kind":"subject-contains")"),
        with(R"(,"value":"fatura")", ""),
        with(R"("value":"fatura")", R"("value":3)"),
        with(R"(,"value":"Contas")", ""),
        with(R"({"kind":"move-to-folder","value":"Contas"})", R"({"kind":"mark-read","value":"x"})"),
        with(R"({"kind":"move-to-folder","value":"Contas"})", R"(["mark-read"])"),
        R"([[7,"a@x","Faturas",["subject-contains","fatura"],["mark-read",null]]])",
    };
    for (const auto& text : cases) {
        const std::size_t before = rule_warnings();
        EXPECT_TRUE(parse_rules_json(text).empty()) << text;
        EXPECT_EQ(rule_warnings(), before + 1) << text;
    }
    EXPECT_EQ(parse_rules_json(with("fatura", "boleto")).size(), 2u) << "the builder itself makes valid lists";
}

TEST(MailRules, SettingKeyIsTheAddressInLowerCase) {
    EXPECT_EQ(rules_setting_key("Ana.Souza@Exemplo.COM.br"), "mail.rules.ana.souza@exemplo.com.br");
    EXPECT_EQ(rules_setting_key("ÉLODIE@X"), "mail.rules.élodie@x");
}

EmailRule rule(std::int64_t id, RuleCondition::Kind kind, std::string pattern, RuleAction action, bool enabled = true) {
    return {id, "a@x", "regra " + std::to_string(id), {kind, std::move(pattern)}, std::move(action), enabled};
}

TEST(MailRules, OutcomesOfOneMessage) {
    using K = RuleCondition::Kind;
    const RuleAction read{RuleActionKind::MarkRead, ""};
    auto move = [](std::string folder) { return RuleAction{RuleActionKind::MoveToFolder, std::move(folder)}; };
    auto moved = [](std::int64_t id, std::string folder) {
        return RuleOutcome{id, "regra " + std::to_string(id), RuleActionKind::MoveToFolder, std::move(folder)};
    };
    auto marked = [](std::int64_t id) {
        return RuleOutcome{id, "regra " + std::to_string(id), RuleActionKind::MarkRead, std::nullopt};
    };
    struct Case {
        const char* what;
        std::vector<EmailRule> rules;
        std::string from, subject, body;
        std::vector<RuleOutcome> outcomes;
    } cases[] = {
        {"move, read, move: the first move and the read",
         {rule(1, K::SubjectContains, "fatura", move("A")), rule(2, K::FromContains, "banco", read),
          rule(3, K::BodyContains, "pague", move("B"))},
         "Banco <b@banco.test>", "Sua fatura", "pague até sexta", {moved(1, "A"), marked(2)}},
        {"read then move, in list order",
         {rule(1, K::SubjectContains, "fatura", read), rule(2, K::SubjectContains, "fatura", move("A"))},
         "", "fatura", "", {marked(1), moved(2, "A")}},
        {"two reads give two outcomes",
         {rule(1, K::SubjectContains, "a", read), rule(2, K::SubjectContains, "b", read)},
         "", "ab", "", {marked(1), marked(2)}},
        {"disabled rule", {rule(1, K::SubjectContains, "fatura", read, false)}, "", "fatura", "", {}},
        {"empty pattern never matches", {rule(1, K::SubjectContains, "", read)}, "", "fatura", "", {}},
        {"a blank pattern is a pattern", {rule(1, K::SubjectContains, " ", read)}, "", "a b", "", {marked(1)}},
        {"body rule with no body", {rule(1, K::BodyContains, "x", read)}, "x", "x", "", {}},
        {"accents kept, case folded", {rule(1, K::SubjectContains, "relatório", read)}, "", "RELATÓRIO anual", "",
         {marked(1)}},
        {"a word without its accents does not match", {rule(1, K::SubjectContains, "relatorio", read)}, "",
         "Relatório", "", {}},
        {"final sigma folds like the pattern", {rule(1, K::SubjectContains, "λόγος", read)}, "", "ΛΌΓΟΣ", "",
         {marked(1)}},
        {"the sender text is tested as it is", {rule(1, K::FromContains, "ana@", move("Ana"))},
         "Ana Souza <ANA@exemplo.test>", "", "", {moved(1, "Ana")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(evaluate_rules(c.rules, c.from, c.subject, c.body), c.outcomes) << c.what;
    }
}

}  // namespace
}  // namespace ondrel::mail

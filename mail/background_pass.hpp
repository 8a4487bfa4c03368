#pragma once
// The pass a watched folder runs when the server announces new mail: the folder synchronised
// into the cache, then the account's rules applied, in order, to every message that arrived since
// the previous pass (mark read, move), over one connection. A folder's first pass only sets the
// starting point. Passes of one folder run one after another.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/time/clock.hpp"
#include "mail/account.hpp"
#include "mail/imap/connection.hpp"
#include "mail/smtp/smtp_sender.hpp"
#include "mail/rules.hpp"
#include "serde/json.hpp"
#include "storage/db_state.hpp"

namespace ondrel::mail {

struct RuleApplied {
    std::string account;
    std::string folder;
    std::uint32_t uid = 0;
    std::int64_t rule_id = 0;
    std::string rule_name;
    RuleActionKind action = RuleActionKind::MarkRead;
    std::optional<std::string> target_folder;

    bool operator==(const RuleApplied&) const = default;
};

// {"account","folder","uid","ruleId","ruleName","actionKind","targetFolder"?}
serde::Json rule_applied_payload(const RuleApplied& applied);

using RuleAppliedSink = std::function<void(const RuleApplied&)>;

struct VacationReplySent {
    std::string account;
    std::string sender;
    std::uint32_t uid = 0;
    std::string subject;

    bool operator==(const VacationReplySent&) const = default;
};
// {"account","sender","uid","subject"}
serde::Json vacation_reply_payload(const VacationReplySent& sent);

struct BackgroundPassSinks {
    std::function<void(const RuleApplied&)> rule_applied;
    std::function<void(const VacationReplySent&)> vacation_reply_sent;
};

// Every failure is logged and ends the pass or the one action quietly. After the rules, while the
// absence reply ("mail.vacation") is on, each new message still in the folder whose sender may be
// answered gets the reply over SMTP, unless it comes from a program or a list.
void background_sync(storage::DbState& db, const AccountConfig& account, const std::string& folder,
                     const time::Clock& clock, const BackgroundPassSinks& sinks, const ConnectSettings& settings = {},
                     const SmtpSettings& smtp = {});

}  // namespace ondrel::mail

#include "mail/background_pass.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "core/log/log.hpp"
#include "mail/credentials.hpp"
#include "mail/folder_sync.hpp"
#include "mail/imap/client.hpp"
#include "mail/message_operations.hpp"
#include "mail/mime/message_parser.hpp"
#include "mail/vacation.hpp"
#include "core/time/format.hpp"
#include "storage/mail_cache.hpp"
#include "storage/mail_search.hpp"
#include "storage/settings.hpp"

namespace ondrel::mail {

namespace {

constexpr std::string_view kPassLog = "ondrel_lib::commands::mail";

// One lock per (account, folder): two passes of a folder at once would both act on its new mail.
std::shared_ptr<std::mutex> folder_lock(const std::string& account, const std::string& folder) {
    static std::mutex guard;
    static std::map<std::pair<std::string, std::string>, std::shared_ptr<std::mutex>> locks;
    std::lock_guard lock(guard);
    auto& slot = locks[{account, folder}];
    if (!slot) slot = std::make_shared<std::mutex>();
    return slot;
}

struct Message {
    std::string from;
    std::string subject;
    std::optional<std::string> body;  // none: not cached
};

// The cached sender and subject of the newest generation of `uid` in the folder (empty texts for
// empty columns); none when the cache does not hold it.
std::optional<Message> cached_header(storage::sqlite::Connection& connection, std::string_view account,
                                     std::string_view folder, std::uint32_t uid) {
    auto stmt = connection.prepare(
        "SELECT COALESCE(from_addr, ''), COALESCE(subject, '') FROM email_messages WHERE account_email = ?1 "
        "AND folder = ?2 AND uid = ?3 ORDER BY uidvalidity DESC LIMIT 1");
    if (!stmt || !stmt->bind_all(account, folder, static_cast<std::int64_t>(uid)) || !stmt->step().value_or(false)) {
        return std::nullopt;
    }
    return Message{stmt->text(0).value_or(""), stmt->text(1).value_or(""), std::nullopt};
}

}  // namespace

serde::Json rule_applied_payload(const RuleApplied& a) {
    serde::Json payload = serde::Json::object_as_written();
    payload.push_member("account", serde::Json(a.account));
    payload.push_member("folder", serde::Json(a.folder));
    payload.push_member("uid", serde::Json(a.uid));
    payload.push_member("ruleId", serde::Json(a.rule_id));
    payload.push_member("ruleName", serde::Json(a.rule_name));
    payload.push_member("actionKind",
                        serde::Json(a.action == RuleActionKind::MarkRead ? "mark-read" : "move-to-folder"));
    if (a.target_folder) payload.push_member("targetFolder", serde::Json(*a.target_folder));
    return payload;
}

serde::Json vacation_reply_payload(const VacationReplySent& sent) {
    serde::Json payload = serde::Json::object_as_written();
    payload.push_member("account", serde::Json(sent.account));
    payload.push_member("sender", serde::Json(sent.sender));
    payload.push_member("uid", serde::Json(sent.uid));
    payload.push_member("subject", serde::Json(sent.subject));
    return payload;
}

namespace {

constexpr std::string_view kListHeaders = "BODY.PEEK[HEADER.FIELDS (AUTO-SUBMITTED PRECEDENCE LIST-ID LIST-UNSUBSCRIBE)]";

// The absence replies of one pass, to the new messages still in the folder.
void send_vacation_replies(storage::DbState& db, imap::Client& client, const AccountConfig& account,
                           const SecretText& password, const std::string& folder, std::uint32_t first,
                           std::uint32_t last, const VacationConfig& config, const time::Clock& clock,
                           const BackgroundPassSinks& sinks, const SmtpSettings& smtp) {
    for (std::uint32_t uid = first; uid <= last && uid != 0; ++uid) {
        std::optional<Message> header;
        {
            auto guard = db.lock();
            if (!guard) return;
            header = cached_header(**guard, account.email, folder, uid);
        }
        if (!header) continue;  // not in the folder (moved by a rule, or never there)
        const std::string& subject = header->subject;
        const std::string sender = extract_sender_address(header->from);
        if (sender.empty()) continue;
        auto headers = client.fetch(std::to_string(uid), "(UID " + std::string(kListHeaders) + ")", true);
        if (headers && !headers->empty()) {
            const auto& sections = headers->front().sections;
            const auto block = std::find_if(sections.begin(), sections.end(),
                                            [](const auto& s) { return s.first.starts_with("HEADER.FIELDS"); });
            if (block != sections.end() && block->second && automatic_or_list_message(*block->second)) {
                log::debug(kPassLog, "dispatch bloqueado (lista ou automática)", {{"sender", sender}});
                continue;
            }
        }
        const std::string now = time::format_rfc3339(clock.now(), time::Fraction::Auto, time::Zone::Offset);
        const std::string key = vacation_log_key(account.email, sender);
        std::optional<std::string> last_reply;
        if (auto guard = db.lock()) {
            if (auto value = storage::get_app_setting(**guard, key)) last_reply = *value;
        }
        if (!vacation_should_reply(config, now, account.email, sender,
                                   last_reply ? std::optional<std::string_view>(*last_reply) : std::nullopt)) {
            log::debug(kPassLog, "dispatch bloqueado (off/blacklist/dedup)", {{"sender", sender}});
            continue;
        }
        OutgoingMessage reply;
        reply.from = account.email;
        reply.from_name = account.display_name;
        reply.to = {sender};
        reply.subject = vacation_reply_subject(config, subject);
        reply.body_text = config.body;
        reply.auto_replied = true;
        if (auto sent = smtp_send(reply, account, password, smtp); !sent) {
            log::warn(kPassLog, "SMTP auto-reply falhou", {{"sender", sender}, {"error", sent.error().message()}});
            continue;
        }
        log::info(kPassLog, "auto-reply enviado", {{"sender", sender}});
        if (auto guard = db.lock()) (void)storage::set_app_setting(**guard, key, now);
        if (sinks.vacation_reply_sent) sinks.vacation_reply_sent({account.email, sender, uid, reply.subject});
    }
}

}  // namespace

void background_sync(storage::DbState& db, const AccountConfig& account, const std::string& folder,
                     const time::Clock& clock, const BackgroundPassSinks& sinks, const ConnectSettings& settings,
                     const SmtpSettings& smtp) {
    const auto serial = folder_lock(account.email, folder);
    std::lock_guard one_pass(*serial);

    std::optional<storage::ImapSyncState> prior;
    {
        auto guard = db.lock();
        if (!guard) {
            log::warn(kPassLog, "lock DB falhou (prior_last_seen), pulando", {{"error", guard.error().message()}});
            return;
        }
        if (auto state = storage::get_imap_sync_state(**guard, account.email, folder)) prior = std::move(*state);
    }
    auto summary = sync_inbox(db, account, folder, clock, settings);
    if (!summary) {
        log::warn(kPassLog, "sync falhou, pulando", {{"error", summary.error()}});
        return;
    }
    // Without an earlier pass of this generation nothing counts as new: the first pass of a
    // folder, or the first after its UIDVALIDITY changed, only sets the starting point.
    if (!prior || prior->uidvalidity != summary->uidvalidity || summary->last_seen_uid <= prior->last_seen_uid) return;

    std::optional<std::string> stored_rules;
    {
        auto guard = db.lock();
        if (!guard) {
            log::warn(kPassLog, "lock DB falhou (rules), pulando", {{"error", guard.error().message()}});
            return;
        }
        if (auto value = storage::get_app_setting(**guard, rules_setting_key(account.email))) stored_rules = *value;
    }
    const auto rules = parse_rules_json(stored_rules ? std::optional<std::string_view>(*stored_rules) : std::nullopt);
    std::optional<VacationConfig> vacation;
    if (auto guard = db.lock()) {
        if (auto value = storage::get_app_setting(**guard, "mail.vacation"); value && *value) {
            vacation = read_vacation_config(**value);
        }
    }
    if (vacation && !vacation->enabled) vacation.reset();
    if (rules.empty() && !vacation) return;

    auto password = load_mail_password(account.email);
    if (!password) {
        log::warn(kPassLog, "ler senha falhou, pulando apply", {{"error", password.error().message()}});
        return;
    }
    if (!*password) {
        log::debug(kPassLog, "senha não está no keychain, pulando apply");
        return;
    }
    auto client = imap_connect(account, **password, settings);
    if (!client) {
        log::warn(kPassLog, "conexão IMAP falhou, pulando apply", {{"error", client.error().message()}});
        return;
    }
    if (auto selected = client->select(folder); !selected) {
        log::warn(kPassLog, "SELECT falhou, pulando apply", {{"error", selected.error().description()}});
        return;
    }

    // Every message that arrived since the last pass, oldest first.
    for (std::uint32_t uid = prior->last_seen_uid + 1; !rules.empty() && uid <= summary->last_seen_uid && uid != 0;
         ++uid) {
        Message message;
        {
            auto guard = db.lock();
            if (!guard) break;
            auto uidvalidity = storage::uidvalidity_of_message(**guard, account.email, folder, uid);
            if (!uidvalidity || !*uidvalidity) continue;  // no such message
            if (auto header = cached_header(**guard, account.email, folder, uid)) message = std::move(*header);
            auto body = storage::get_message_body(**guard, account.email, folder, **uidvalidity, uid);
            if (body && *body) message.body = (*body)->body_text;
        }
        if (!message.body) {
            auto fetched = client->fetch(std::to_string(uid), "(UID BODY.PEEK[])", true);
            if (fetched && !fetched->empty()) {
                auto section = fetched->front().sections.find("");
                if (section != fetched->front().sections.end() && section->second) {
                    message.body = parse_message_body(*section->second).text.value_or("");
                }
            }
        }
        for (const RuleOutcome& hit : evaluate_rules(rules, message.from, message.subject, message.body.value_or(""))) {
            log::info(kPassLog, "aplicando regra",
                      {{"account", account.email}, {"folder", folder}, {"uid", uid}, {"rule_id", hit.rule_id},
                       {"rule_name", hit.rule_name}});
            RuleApplied applied{account.email, folder, uid, hit.rule_id, hit.rule_name, hit.action_kind,
                                hit.target_folder};
            if (hit.action_kind == RuleActionKind::MarkRead) {
                auto stored = client->run({imap::Arg::raw("UID STORE"), imap::Arg::raw(std::to_string(uid)),
                                           imap::Arg::raw("+FLAGS.SILENT (\\Seen)")});
                if (!stored) {
                    log::warn(kPassLog, "STORE \\Seen falhou", {{"uid", uid}, {"error", stored.error().description()}});
                    continue;
                }
                if (auto guard = db.lock()) (void)storage::set_message_read(**guard, account.email, folder, uid, true);
                if (sinks.rule_applied) sinks.rule_applied(applied);
                continue;
            }
            auto moved = move_selected_message(*client, uid, *hit.target_folder);
            if (!moved) {
                log::warn(kPassLog, "move_message falhou",
                          {{"uid", uid}, {"target", *hit.target_folder}, {"error", moved.error().message()}});
                continue;
            }
            if (auto guard = db.lock()) (void)storage::delete_cached_message(**guard, account.email, folder, uid);
            if (sinks.rule_applied) sinks.rule_applied(applied);
            break;  // the message has left the folder: later hits have nothing to act on
        }
    }
    if (vacation) {
        send_vacation_replies(db, *client, account, **password, folder, prior->last_seen_uid + 1,
                              summary->last_seen_uid, *vacation, clock, sinks, smtp);
    }
    imap_logout(std::move(*client));
}

}  // namespace ondrel::mail

#pragma once
// The rules of the automatic absence reply: the stored configuration ("mail.vacation"), who gets
// a reply, at most one per sender every 7 days (remembered under a key per account and sender),
// and the reply's subject. The responder of the background pass sends the replies.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "storage/db_state.hpp"

namespace ondrel::mail {

struct VacationConfig {
    bool enabled = false;
    std::string start_date;  // compared as text with the current RFC 3339 moment; empty: no bound
    std::string end_date;
    std::string subject;
    std::string body;

    bool operator==(const VacationConfig&) const = default;
};

// The stored setting, as an object (`enabled` required, the texts empty when missing) or as an
// array in that field order; none when absent or unreadable, which leaves the responder off.
std::optional<VacationConfig> read_vacation_config(std::optional<std::string_view> text);

// The address of a From text in lower case ("Ana <ANA@X>" gives "ana@x"); empty when it has none.
std::string extract_sender_address(std::string_view from);

// "mail.vacation.log.<account>.<sender>", both in full Unicode lower case.
std::string vacation_log_key(std::string_view account_email, std::string_view sender);

// Whether the configuration answers this sender now: enabled, inside the dates, not the account
// itself, not an automatic sender (mailer-daemon, noreply, bounce...).
bool vacation_reply_allowed(const VacationConfig& config, std::string_view now_rfc3339, std::string_view account_email,
                            std::string_view sender);

// The same, and the sender was not answered in the last 7 days (an unreadable last reply counts
// as none).
bool vacation_should_reply(const VacationConfig& config, std::string_view now_rfc3339, std::string_view account_email,
                           std::string_view sender, std::optional<std::string_view> last_reply);

// The configured subject, or "Re: " and the received one, or "Auto-resposta", behind "Auto: "
// unless it already starts so.
std::string vacation_reply_subject(const VacationConfig& config, std::string_view received_subject);

// Whether a message's header block marks it as sent by a program or to a list (RFC 3834):
// Auto-Submitted other than "no", Precedence bulk, list or junk, List-Id or List-Unsubscribe.
// Such mail never gets an absence reply.
bool automatic_or_list_message(std::string_view header_block);

// Forgets whom the account answered, so every sender is answered again: deletes the settings
// under "mail.vacation.log.<account>." (whatever the case of the address) and answers how many.
// The lock is held from the listing to the last delete, so the responder adds none in between.
std::expected<std::uint32_t, std::string> clear_vacation_log(storage::DbState& db, std::string_view account_email);

}  // namespace ondrel::mail

// Server settings proposed from an address while the user adds an account: no database, no
// credential store, no network; the answer is only a proposal that the front end shows for editing.
#include "mail/providers.hpp"
#include "src/commands/organizador/frame.hpp"

namespace ondrel::app::commands::organizador {

namespace {

// The proposal in the order the account form reads it; a proposal never carries a display name.
serde::Json proposal_json(const mail::AccountConfig& config) {
    serde::Json out = serde::Json::object_as_written();
    out.push_member("email", config.email);
    out.push_member("imap_host", config.imap_host);
    out.push_member("imap_port", static_cast<std::uint64_t>(config.imap_port));
    out.push_member("imap_tls", config.imap_tls);
    out.push_member("smtp_host", config.smtp_host);
    out.push_member("smtp_port", static_cast<std::uint64_t>(config.smtp_port));
    out.push_member("smtp_tls", config.smtp_tls);
    out.push_member("username", config.username);
    return out;
}

Answer detect_email_provider(CommandCall& call) {
    auto email = call.record_arg<std::string>("email");
    if (!email) return std::unexpected(email.error());
    auto proposed = mail::provider_for_email(*email);
    if (!proposed) return Output::null();
    return proposal_json(*proposed);
}

}  // namespace

void register_provider_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Organiser, "detect_email_provider", detect_email_provider);
}

}  // namespace ondrel::app::commands::organizador

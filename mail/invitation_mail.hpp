#pragma once
// Meeting mail: the invitation an organizer sends (METHOD:REQUEST), an attendee's answer (REPLY),
// a proposal of another time (COUNTER) and the organizer's refusal of it (DECLINECOUNTER). Each is
// one short plain-text message from the account with the iCalendar text attached as "invite.ics",
// its method named in the attachment's Content-Type so that mail programs offer the right buttons.
// Checks come before the credential store is asked; nothing is stored or retried.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/time/clock.hpp"
#include "mail/account.hpp"
#include "mail/calendar/event.hpp"
#include "mail/credentials.hpp"
#include "mail/smtp/smtp_sender.hpp"

namespace ondrel::mail {

struct InvitationSending {
    SmtpSettings smtp;
    PasswordLookup password_of = load_mail_password;
    const time::Clock* clock = &time::system_clock();
};

// The account's password (action words in the no-password text), then the message with the
// attachment "invite.ics" of type "text/calendar; method=<method>; charset=utf-8".
std::expected<void, std::string> smtp_send_with_keyring_password(const AccountConfig& account, std::string_view to,
                                                                 std::string_view subject, std::string_view body,
                                                                 std::string_view calendar_text,
                                                                 std::string_view method, std::string_view action,
                                                                 const InvitationSending& sending);

// Answers the organizer; the result is the event with the user's status applied (the event as
// given when no attendee has that address).
std::expected<calendar::CalendarEvent, std::string> send_rsvp(const AccountConfig& account,
                                                              const calendar::CalendarEvent& event,
                                                              std::string_view my_email,
                                                              const std::optional<std::string>& my_cn,
                                                              calendar::PartStat response,
                                                              const InvitationSending& sending = {});

// `proposed_start` and `proposed_end` are RFC 3339 texts as the user typed them.
std::expected<void, std::string> send_rsvp_counter(const AccountConfig& account, const calendar::CalendarEvent& event,
                                                   std::string_view proposed_start,
                                                   const std::optional<std::string>& proposed_end,
                                                   std::string_view my_email, const std::optional<std::string>& my_cn,
                                                   const std::optional<std::string>& comment,
                                                   const InvitationSending& sending = {});

std::expected<void, std::string> send_decline_counter(const AccountConfig& account,
                                                      const calendar::CalendarEvent& event,
                                                      std::string_view attendee_email,
                                                      const std::optional<std::string>& comment,
                                                      const InvitationSending& sending = {});

// One message to every attendee with an address, in their order.
std::expected<void, std::string> send_calendar_invite(const AccountConfig& account,
                                                      const calendar::CalendarEvent& event,
                                                      const InvitationSending& sending = {});

}  // namespace ondrel::mail

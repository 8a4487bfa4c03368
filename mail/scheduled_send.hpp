#pragma once
// Sending the e-mails scheduled for later. One loop per process, on a thread of its own with its
// own connection to the application database, runs a pass at start and then after every wake or
// interval. A pass takes the due rows (at most 50, oldest first), claims each ('sending') so a
// cancel can no longer withdraw it, sends it once over SMTP and records 'sent' or 'failed' with the
// text the user reads. Only a domain of the provider table is sent to: the loop has no other
// account settings, and guessing a host would hand the stored password to a server nobody chose.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/time/clock.hpp"
#include "mail/credentials.hpp"
#include "mail/errors.hpp"
#include "mail/mime/outgoing_message.hpp"
#include "mail/providers.hpp"
#include "mail/smtp/smtp_sender.hpp"
#include "storage/scheduled_emails.hpp"

namespace ondrel::mail {

// A wake-up with one permit: a notify while nobody waits is kept for the next wait, and several
// notifies before a wait count as one.
class WakeSignal {
public:
    void notify();
    // True when a notify ended the wait (or was waiting for it), false when `limit` passed.
    bool wait_for(std::chrono::milliseconds limit);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool permit_ = false;
};

struct ScheduledSendConfig {
    std::chrono::milliseconds interval{30'000};
    std::vector<ProviderEntry> providers = builtin_providers();
    PasswordLookup passwords = load_mail_password;
    SmtpSettings smtp;
    const time::Clock* clock = &time::system_clock();
};

// The text stored on a row whose process ended during its send.
inline constexpr std::string_view kInterruptedSend =
    "envio interrompido — verifique se a mensagem saiu antes de reenviar";

// The message of a row: from the account, recipients from the three JSON columns, no attachments.
std::expected<OutgoingMessage, ScheduledSendError> decode_scheduled_email_row(const storage::ScheduledEmailRow& row);

// Sends one row; the error's message is the text kept in the row's last_error.
std::expected<void, ScheduledSendError> dispatch_scheduled_email(const storage::ScheduledEmailRow& row,
                                                                 const ScheduledSendConfig& config);

// One pass over the due rows; answers how many it attempted. `db_mutex` guards `db` for one
// statement at a time, never across a send.
std::size_t scheduled_send_pass(std::mutex& db_mutex, storage::sqlite::Connection& db, const ScheduledSendConfig& config);

// The loop on its thread. It ends when destroyed (after the pass in progress) or when its database
// cannot be opened.
class ScheduledSendLoop {
public:
    ScheduledSendLoop(std::filesystem::path data_dir, std::shared_ptr<WakeSignal> wake, ScheduledSendConfig config);
    ~ScheduledSendLoop();
    ScheduledSendLoop(const ScheduledSendLoop&) = delete;
    ScheduledSendLoop& operator=(const ScheduledSendLoop&) = delete;

private:
    std::shared_ptr<WakeSignal> wake_;
    std::atomic<bool> stopping_{false};
    std::jthread thread_;
};

}  // namespace ondrel::mail

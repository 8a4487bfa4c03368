#include "mail/scheduled_send.hpp"

#include <pthread.h>

#include "core/log/log.hpp"
#include "core/time/format.hpp"
#include "serde/serde.hpp"
#include "storage/database.hpp"

namespace ondrel::mail {

namespace {

constexpr std::string_view kSchedulerLog = "ondrel_mail::scheduler";

std::string stamp(const time::Clock& clock) {
    return time::format_rfc3339(clock.now(), time::Fraction::Auto, time::Zone::Offset);
}

using SendKind = ScheduledSendError::Kind;

std::expected<std::vector<std::string>, ScheduledSendError> address_list(std::string_view column,
                                                                         const std::string& json) {
    auto list = serde::from_json_text<std::vector<std::string>>(json);
    if (!list) return std::unexpected(ScheduledSendError(SendKind::Json, std::string(column) + ": " + list.error().message()));
    return std::move(*list);
}

// "30s", or "200ms" for an interval that is no whole number of seconds.
std::string duration_text(std::chrono::milliseconds interval) {
    if (interval.count() % 1000 == 0) return std::to_string(interval.count() / 1000) + "s";
    return std::to_string(interval.count()) + "ms";
}

}  // namespace

void WakeSignal::notify() {
    {
        std::lock_guard lock(mutex_);
        permit_ = true;
    }
    changed_.notify_all();
}

bool WakeSignal::wait_for(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    const bool woken = changed_.wait_for(lock, limit, [this] { return permit_; });
    permit_ = false;
    return woken;
}

std::expected<OutgoingMessage, ScheduledSendError> decode_scheduled_email_row(const storage::ScheduledEmailRow& row) {
    OutgoingMessage message;
    message.from = row.account_email;
    auto to = address_list("to_json", row.to_json);
    if (!to) return std::unexpected(to.error());
    auto cc = address_list("cc_json", row.cc_json);
    if (!cc) return std::unexpected(cc.error());
    auto bcc = address_list("bcc_json", row.bcc_json);
    if (!bcc) return std::unexpected(bcc.error());
    message.to = std::move(*to);
    message.cc = std::move(*cc);
    message.bcc = std::move(*bcc);
    message.subject = row.subject;
    message.body_text = row.body_text;
    message.body_html = row.body_html;
    return message;
}

std::expected<void, ScheduledSendError> dispatch_scheduled_email(const storage::ScheduledEmailRow& row,
                                                                 const ScheduledSendConfig& config) {
    auto account = listed_provider_for_email(row.account_email, config.providers);
    if (!account) {
        return std::unexpected(
            ScheduledSendError(SendKind::Smtp, "nao foi possivel detectar provider para '" + row.account_email + "'"));
    }
    auto password = config.passwords(row.account_email);
    if (!password) return std::unexpected(ScheduledSendError(SendKind::Keychain, password.error().message()));
    if (!*password) return std::unexpected(ScheduledSendError(SendKind::NoPassword, row.account_email));
    auto message = decode_scheduled_email_row(row);
    if (!message) return std::unexpected(message.error());
    if (auto sent = smtp_send(*message, *account, **password, config.smtp); !sent) {
        return std::unexpected(ScheduledSendError(SendKind::Smtp, sent.error().message()));
    }
    return {};
}

std::size_t scheduled_send_pass(std::mutex& db_mutex, storage::sqlite::Connection& db, const ScheduledSendConfig& config) {
    std::vector<storage::ScheduledEmailRow> due;
    {
        std::lock_guard lock(db_mutex);
        auto listed = storage::list_due(db, stamp(*config.clock));
        if (!listed) {
            log::warn(kSchedulerLog, "scheduler: list_due falhou", {{"error", listed.error().message()}});
            return 0;
        }
        due = std::move(*listed);
    }
    std::size_t attempted = 0;
    for (const auto& row : due) {
        {
            std::lock_guard lock(db_mutex);
            auto claimed = storage::claim_scheduled_email(db, row.id);
            if (!claimed || !*claimed) continue;  // cancelled since the listing
        }
        ++attempted;
        const std::string attempt = stamp(*config.clock);
        auto sent = dispatch_scheduled_email(row, config);
        std::lock_guard lock(db_mutex);
        if (sent) {
            if (auto marked = storage::mark_sent(db, row.id, stamp(*config.clock)); !marked) {
                log::warn(kSchedulerLog, "scheduler: mark_sent falhou", {{"error", marked.error().message()}, {"id", row.id}});
            }
            continue;
        }
        const std::string reason = sent.error().message();
        log::warn(kSchedulerLog, "scheduler: dispatch falhou", {{"error", reason}, {"id", row.id}});
        if (auto marked = storage::mark_failed(db, row.id, reason, attempt); !marked) {
            log::warn(kSchedulerLog, "scheduler: mark_failed falhou", {{"error", marked.error().message()}, {"id", row.id}});
        }
    }
    return attempted;
}

ScheduledSendLoop::ScheduledSendLoop(std::filesystem::path data_dir, std::shared_ptr<WakeSignal> wake,
                                     ScheduledSendConfig config)
    : wake_(std::move(wake)) {
    thread_ = std::jthread([this, data_dir = std::move(data_dir), config = std::move(config)] {
        ::pthread_setname_np(::pthread_self(), "ondrel-agenda");
        auto db = storage::open_database(data_dir);
        if (!db) {
            log::warn("ondrel_lib", "scheduler: open_db falhou — scheduler desativado", {{"error", db.error().message()}});
            return;
        }
        std::mutex db_mutex;
        log::info(kSchedulerLog, "scheduler: loop iniciado (intervalo " + duration_text(config.interval) + ")");
        while (!stopping_) {
            scheduled_send_pass(db_mutex, *db, config);
            if (stopping_) break;
            if (wake_->wait_for(config.interval) && !stopping_) log::debug(kSchedulerLog, "scheduler: acordado por notify");
        }
    });
}

ScheduledSendLoop::~ScheduledSendLoop() {
    stopping_ = true;
    wake_->notify();
    if (thread_.joinable()) thread_.join();
}

}  // namespace ondrel::mail

// How soon a watched folder hears of new mail: 20 times, an IDLE session waits on INBOX of a
// Dovecot of the bench's own (TLS, Maildir) while another connection APPENDs one message; the
// time from the start of the APPEND to the session's event. Median and extremes.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/tests/temp_dir.hpp"
#include "mail/credentials.hpp"
#include "mail/idle_session.hpp"
#include "mail/watch_bool.hpp"
#include "mail/imap/client.hpp"
#include "mail/tests/interop/dovecot_fixtures.hpp"
#include "mail/tests/interop/dovecot_server.hpp"
#include "mail/tests/interop/test_pki.hpp"
#include "platform/tests/secret_service_session.hpp"

using namespace ondrel;
using Clock = std::chrono::steady_clock;

namespace {
constexpr const char* kUser = "latencia@exemplo.test";
constexpr const char* kPassword = "segredo-latencia";
constexpr int kRounds = 20;
}  // namespace

int main() {
    ondrel::testing::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    testing_support::TestPki pki;
    testing_support::SecretServiceSession keyring;
    testing_support::DovecotServer dovecot;
    for (std::string error : {pki.make(dir.path()), keyring.start(),
                              dovecot.start(dir.path() / "servidor", pki, {{kUser, kPassword}})}) {
        if (!error.empty()) {
            std::fprintf(stderr, "preparo: %s\n", error.c_str());
            return 1;
        }
    }
    if (!mail::store_mail_password(kUser, SecretText(std::string(kPassword)))) return 1;
    const mail::AccountConfig account = testing_support::dovecot_account(kUser, dovecot.port());
    const mail::ConnectSettings settings = testing_support::dovecot_settings(pki);
    if (!testing_support::fill_mailbox(account, kPassword, settings, {testing_support::numbered_message(1, kUser)}, {})
             .empty()) {
        return 1;
    }
    auto writer = mail::imap_connect(account, SecretText(std::string(kPassword)), settings);
    if (!writer) return 1;

    std::vector<double> latencies;
    for (int round = 0; round < kRounds; ++round) {
        std::mutex mutex;
        std::condition_variable arrived;
        std::optional<Clock::time_point> heard;
        auto [stop_sender, stop] = mail::watch_bool(false);
        auto session = std::async(std::launch::async, [&, &stop = stop] {
            return mail::idle_session(
                account, "INBOX", stop,
                [&](std::string_view, std::string_view, const mail::IdleEvent&) {
                    std::lock_guard lock(mutex);
                    heard = Clock::now();
                    arrived.notify_all();
                },
                settings, mail::IdleTimings{std::chrono::seconds(30)});
        });
        // Time for the session to log in, open the folder and enter IDLE.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        const std::string message = testing_support::numbered_message(round + 2, kUser);
        const auto sent = Clock::now();
        if (!writer->run({mail::imap::Arg::raw("APPEND INBOX"), mail::imap::Arg::literal(message)})) return 1;
        std::unique_lock lock(mutex);
        if (!arrived.wait_for(lock, std::chrono::seconds(10), [&] { return heard.has_value(); })) {
            stop_sender.send(true);
            std::fprintf(stderr, "rodada %d: nenhum aviso em 10 s\n", round + 1);
            return 1;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(*heard - sent).count());
        lock.unlock();
        session.get();
    }
    mail::imap_logout(std::move(*writer));
    std::sort(latencies.begin(), latencies.end());
    std::printf("APPEND até o aviso IDLE (%d rodadas): mediana %.1f ms, mínimo %.1f ms, máximo %.1f ms\n", kRounds,
                latencies[latencies.size() / 2], latencies.front(), latencies.back());
    return 0;
}

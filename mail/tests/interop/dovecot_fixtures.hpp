#pragma once
// What the tests against a test Dovecot share: an account on it, connection settings that trust
// the test's own CA with short time limits, numbered plain messages, and filling a mailbox through
// our own client.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "mail/account.hpp"
#include "mail/imap/connection.hpp"
#include "mail/tests/interop/test_pki.hpp"

namespace ondrel::testing_support {

inline mail::AccountConfig dovecot_account(const std::string& email, std::uint16_t port) {
    mail::AccountConfig a;
    a.email = email;
    a.username = email;
    a.imap_host = "localhost";
    a.imap_port = port;
    a.imap_tls = true;
    return a;
}

inline mail::ConnectSettings dovecot_settings(const TestPki& pki) {
    using namespace std::chrono_literals;
    mail::ConnectSettings s;
    s.ca_file = pki.ca_file.string();
    s.tcp_timeout = 5s;
    s.tls_timeout = 5s;
    s.client.response = 10s;
    s.client.logout = 5s;
    return s;
}

// Message n to `to`, sent at 10:(n mod 60) -03:00 on 2025-07-01 by "Remetente n".
inline std::string numbered_message(int n, const std::string& to) {
    return fmt::format(
        "From: Remetente {0} <r{0}@exemplo.test>\r\nTo: {1}\r\nSubject: Mensagem {0}\r\n"
        "Date: Tue, 1 Jul 2025 10:{2:02}:00 -0300\r\nMessage-ID: <m{0}@exemplo.test>\r\n\r\nCorpo {0}\r\n",
        n, to, n % 60);
}

// Appends the messages to INBOX (every second one, from the second, marked \Seen) and creates
// the folders; empty text on success.
inline std::string fill_mailbox(const mail::AccountConfig& account, const std::string& password,
                                const mail::ConnectSettings& settings, const std::vector<std::string>& messages,
                                const std::vector<std::string>& folders) {
    auto client = mail::imap_connect(account, SecretText(password), settings);
    if (!client) return client.error().message();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        auto appended = client->run({mail::imap::Arg::raw("APPEND INBOX"),
                                     mail::imap::Arg::raw(i % 2 == 1 ? "(\\Seen)" : "()"),
                                     mail::imap::Arg::astring(messages[i])});
        if (!appended) return "APPEND: " + appended.error().description();
    }
    for (const auto& folder : folders) {
        if (auto created = client->run({mail::imap::Arg::raw("CREATE"), mail::imap::Arg::astring(folder)}); !created) {
            return "CREATE: " + created.error().description();
        }
    }
    mail::imap_logout(std::move(*client));
    return {};
}

// Whether the run selects a test of `suite`: peers are started only then, or every test process
// of the executable would start its own servers.
inline bool suite_selected(std::string_view suite) {
    const auto* unit = ::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i) {
        const auto* each = unit->GetTestSuite(i);
        if (std::string_view(each->name()) == suite && each->test_to_run_count() > 0) return true;
    }
    return false;
}

}  // namespace ondrel::testing_support

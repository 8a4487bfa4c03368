#pragma once
// The base of the tests against the scripted IMAP peer: one set of test certificates per suite,
// an account on 127.0.0.1 and connection settings with short limits that trust the test's CA.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "mail/account.hpp"
#include "mail/imap/connection.hpp"
#include "mail/tests/interop/scripted_server.hpp"
#include "mail/tests/interop/test_pki.hpp"
#include "platform/tests/test_process.hpp"

namespace ondrel::testing_support {

class ScriptedPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new std::filesystem::path(make_temp_dir("ondrel-imap-pki"));
        pki_ = new TestPki();
        error_ = new std::string(pki_->make(*folder_));
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*folder_);
        delete folder_;
        delete pki_;
        delete error_;
    }
    void SetUp() override { ASSERT_EQ(*error_, ""); }

    static mail::AccountConfig account(std::uint16_t port, std::string host = "127.0.0.1") {
        mail::AccountConfig a;
        a.email = "ana@exemplo.test";
        a.imap_host = std::move(host);
        a.imap_port = port;
        a.imap_tls = false;  // not consulted: TLS anyway
        a.username = "ana";
        return a;
    }
    static mail::ConnectSettings settings() {
        using namespace std::chrono_literals;
        mail::ConnectSettings s;
        s.ca_file = pki_->ca_file.string();
        s.tcp_timeout = 2s;
        s.tls_timeout = 2s;
        s.client.response = 2s;
        s.client.logout = 2s;
        return s;
    }
    static ScriptedServer tls_server(ScriptedServer::Script script) {
        return ScriptedServer(ScriptedServer::Mode::Tls, pki_->server_cert.string(), pki_->server_key.string(),
                              std::move(script));
    }

    static inline std::filesystem::path* folder_ = nullptr;
    static inline TestPki* pki_ = nullptr;
    static inline std::string* error_ = nullptr;
};

}  // namespace ondrel::testing_support

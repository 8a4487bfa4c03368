#pragma once
// The SMTP sink of the sending tests: Debian's python3 running aiosmtpd (smtp_sink.py beside this
// file) on 127.0.0.1, started per test binary and stopped by its process id.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "mail/tests/interop/test_pki.hpp"
#include "platform/tests/test_process.hpp"

namespace ondrel::testing_support {

class SmtpSink {
public:
    // `port` 0 picks a free one. Empty text on success.
    std::string start(const std::filesystem::path& folder, const TestPki& pki, const std::string& mode, std::uint16_t port,
                      const std::string& user, const std::string& password) {
        folder_ = folder;
        std::filesystem::create_directories(folder);
        port_ = port != 0 ? port : free_loopback_port();
        if (port_ == 0) return "nenhuma porta livre";
        const std::string script = std::string(ONDREL_SOURCE_DIR) + "/mail/tests/interop/smtp_sink.py";
        process_ = PeerProcess::start({"/usr/bin/python3", script, mode, std::to_string(port_), folder.string(),
                                       pki.server_cert.string(), pki.server_key.string(), user, password},
                                      {}, folder / "sink.log");
        if (!process_.running()) return "aiosmtpd não iniciou";
        if (!wait_until([&] { return std::filesystem::exists(folder / "ready"); }, std::chrono::seconds(15))) {
            return "aiosmtpd não abriu a porta " + std::to_string(port_) + " (veja " + (folder / "sink.log").string() + ")";
        }
        return {};
    }
    ~SmtpSink() { process_.stop(std::chrono::seconds(5)); }

    std::uint16_t port() const { return port_; }
    // The n-th accepted message (from 1) and its envelope JSON; empty when there is none.
    std::string message(int n) const { return read(folder_ / (std::to_string(n) + ".eml")); }
    std::string envelope(int n) const { return read(folder_ / (std::to_string(n) + ".json")); }
    std::filesystem::path message_path(int n) const { return folder_ / (std::to_string(n) + ".eml"); }
    int count() const {
        int n = 0;
        while (std::filesystem::exists(folder_ / (std::to_string(n + 1) + ".json"))) ++n;
        return n;
    }

private:
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path folder_;
    std::uint16_t port_ = 0;
    PeerProcess process_;
};

}  // namespace ondrel::testing_support

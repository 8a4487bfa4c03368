#pragma once
// HTTP/1.1 over the scripted TLS server of the mail tests: a script reads each request the
// client sends (request line, headers, a Content-Length body) and writes the reply it chooses.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "mail/tests/interop/scripted_server.hpp"
#include "core/tests/temp_dir.hpp"
#include "mail/tests/interop/test_pki.hpp"

namespace ondrel::testing_support {

struct HttpExchange {
    std::string method, target, body;
    // Header names lower-cased, in the order received.
    std::vector<std::pair<std::string, std::string>> headers;

    std::vector<std::string> values(std::string_view name) const {
        std::vector<std::string> found;
        for (const auto& [key, value] : headers) {
            if (key == name) found.push_back(value);
        }
        return found;
    }
};

inline bool read_http_request(ScriptedSession& session, HttpExchange& out) {
    std::string line;
    if (!session.read_line(line)) return false;
    const auto first = line.find(' ');
    const auto second = line.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos) return false;
    out.method = line.substr(0, first);
    out.target = line.substr(first + 1, second - first - 1);
    std::size_t length = 0;
    while (session.read_line(line) && !line.empty()) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) return false;
        std::string name = line.substr(0, colon);
        for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        if (name == "content-length") length = std::stoul(value);
        out.headers.emplace_back(std::move(name), std::move(value));
    }
    return length == 0 || session.read_bytes(length, out.body);
}

// `extra_headers`: whole lines, each ending in CRLF.
inline std::string http_reply(int status, const std::string& body, const std::string& extra_headers) {
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + extra_headers + "\r\n" + body;
}

inline std::string http_chunked_reply(int status, const std::string& body) {
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " Status\r\nTransfer-Encoding: chunked\r\n\r\n";
    constexpr std::size_t piece = 100;
    for (std::size_t at = 0; at < body.size(); at += piece) {
        const std::string part = body.substr(at, piece);
        char size[16];
        std::snprintf(size, sizeof size, "%zx", part.size());
        reply += std::string(size) + "\r\n" + part + "\r\n";
    }
    return reply + "0\r\n\r\n";
}

// A suite whose tests share one test CA with its server certificates, made at suite start.
class LoopbackTlsSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new ondrel::testing::TempDir;
        pki_error_ = new std::string(pki_.make(folder_->path()));
    }
    static void TearDownTestSuite() {
        delete pki_error_;
        delete folder_;
    }
    void SetUp() override { ASSERT_EQ(*pki_error_, ""); }

    static inline ondrel::testing::TempDir* folder_ = nullptr;
    static inline TestPki pki_;
    static inline std::string* pki_error_ = nullptr;
};

}  // namespace ondrel::testing_support

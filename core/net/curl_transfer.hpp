#pragma once
// A thin owner of one libcurl transfer (SMTP, and HTTP for the calendar and contact servers):
// process-wide initialisation, TLS verified against the system's roots plus an optional CA file
// with at least TLS 1.2 (core/net/curl_tls.hpp), a limit on the set-up phase (connect, TLS, login)
// and a separate limit on a transfer that stops making progress, and, for SMTP, the server's last
// reply line kept for error texts.
// Nothing here logs; passwords handed to libcurl are not kept by this class.
#include <chrono>
#include <memory>
#include <string>

namespace ondrel::net {

struct CurlLimits {
    // From the start until the first byte moves either way: connecting, TLS, login, envelope.
    std::chrono::milliseconds setup{20'000};
    // Once bytes are moving: the transfer fails only after this long without progress.
    std::chrono::milliseconds stall{60'000};
    // Connecting and TLS alone; zero leaves them to `setup`.
    std::chrono::milliseconds connect{0};
};

struct CurlFailure {
    int code = 0;  // CURLcode
    bool timed_out = false;
    std::string text;  // libcurl's description, its detail, and the server's last reply when there was one
};

class CurlTransfer {
public:
    CurlTransfer();
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // The CURL* easy handle, for options this class does not set itself.
    void* handle();
    // Verification on (peer and host), TLS >= 1.2; `ca_file` names roots trusted besides the
    // system's (empty: the system's only).
    void require_verified_tls(const std::string& ca_file);
    // SMTP failures quote the server's last reply line; an HTTP header line would say nothing.
    void quote_server_replies(bool quote);
    // Runs the transfer under `limits`.
    bool perform(const CurlLimits& limits, CurlFailure& failure);

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace ondrel::net

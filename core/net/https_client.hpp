#pragma once
// The one HTTPS client of the suite (libcurl over OpenSSL), shared by every network feature.
// HTTPS only, TLS 1.2 or later, the peer verified against the system's roots plus an optional
// extra CA file; redirects are never followed, so a bearer token cannot travel to another host.
// Safe for concurrent requests: each request borrows an idle handle, and handles keep their
// connections open between requests.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/net/net_error.hpp"

namespace ondrel::net {

struct HttpsClientConfig {
    std::string user_agent;
    // PEM file of roots trusted besides the system's; empty for the system's roots only.
    std::string extra_ca_file;
    std::chrono::milliseconds connect_timeout{10'000};
    std::chrono::milliseconds total_timeout{20'000};
};

struct HttpsRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // A reply body longer than this is an unreadable reply.
    std::size_t max_body = 1024 * 1024;
};

struct HttpsResponse {
    std::uint16_t status = 0;
    std::string body;
};

// Bytes written so far and the announced total (0 when unknown); false stops the transfer.
using DownloadProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

class HttpsClient {
public:
    explicit HttpsClient(HttpsClientConfig config);
    ~HttpsClient();
    HttpsClient(const HttpsClient&) = delete;
    HttpsClient& operator=(const HttpsClient&) = delete;

    // One request; any status is a reply. A non-https address, a header holding a control
    // character, a TLS or connection failure, a time-out and an over-long body are errors.
    std::expected<HttpsResponse, NetError> send(const HttpsRequest& request, const CancelSignal* cancel = nullptr);

    // Streams the reply body of a 2xx reply to `target` (created or truncated) with a byte cap;
    // the file is removed when the transfer does not complete. The body of another status is not
    // written; its status is returned.
    std::expected<std::uint16_t, NetError> download(const HttpsRequest& request, const std::filesystem::path& target,
                                                    std::uint64_t max_bytes, const DownloadProgress& progress,
                                                    const CancelSignal* cancel = nullptr);

    const HttpsClientConfig& config() const { return config_; }

    struct Handle;

private:
    std::unique_ptr<Handle> borrow();
    void give_back(std::unique_ptr<Handle> handle);

    HttpsClientConfig config_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Handle>> idle_;
};

// The standard reason phrase of an HTTP status ("Forbidden" for 403); empty when unknown.
std::string_view reason_phrase(std::uint16_t status);

// "https://host[:port]" of an address, without path, query or credentials, for log lines.
std::string origin_of(std::string_view url);

}  // namespace ondrel::net

#pragma once
// One HTTP exchange with a calendar or contact server, or with the host of a published calendar,
// over libcurl (core/net/curl_transfer.hpp). What every such request shares lives here:
// - the URL check (libcurl's own parser, so the check and the request read the URL alike), and the
//   refusal of plain http:// wherever a password would travel with the request;
// - Basic credentials sent with the first request, never a redirect followed with them;
// - headers in the caller's order, an empty value written so that libcurl keeps the header;
// - limits: 20 s to connect, 60 s without progress either way, a body of at most 64 MiB;
// - the body read whole and decoded as UTF-8 with U+FFFD for foreign bytes, or not read at all
//   when the caller has no use for it (a write that succeeded, a subscription that failed);
// - the ETag header as the server sent it.
// Nothing is logged, and the password is handed to libcurl for the call only.
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/net/curl_transfer.hpp"
#include "core/secret_text.hpp"

namespace ondrel::mail::dav {

inline constexpr std::uint64_t kMaxResponseBytes = 64ull << 20;

struct DavSettings {
    // PEM roots trusted besides the system's (tests name their own CA).
    std::string ca_file;
    net::CurlLimits limits{.setup = std::chrono::seconds(60), .stall = std::chrono::seconds(60),
                           .connect = std::chrono::seconds(20)};
    std::uint64_t max_body = kMaxResponseBytes;
};

struct BasicCredentials {
    std::string user;
    SecretText password;
};

enum class BodyWanted { Always, OnRefusal, OnSuccess };

struct DavRequest {
    std::string method;
    std::string url;
    std::optional<BasicCredentials> credentials;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    BodyWanted body_wanted = BodyWanted::Always;
    // Only for requests without credentials: redirects followed (to http or https only) and a
    // bound on the whole exchange.
    int max_redirects = 0;
    std::chrono::milliseconds total_limit{0};
};

struct DavResponse {
    std::uint16_t status = 0;
    std::string body;  // empty when it was not wanted
    std::string etag;  // the ETag header when every byte is a tab or 0x20..0x7E; else empty
};

struct DavFailure {
    enum class Kind { Transport, Body };  // Body: the head arrived, the body could not be read
    Kind kind = Kind::Transport;
    std::string text;
};

bool is_success(std::uint16_t status);

// The URL as libcurl parses it: none when it is an absolute http or https URL (https only when
// `credentials` is set), otherwise the text that follows "URL CalDAV inválida: ".
std::optional<std::string> url_problem(std::string_view url, bool credentials);

// The collection address with a "/" when it lacks one, the encoded UID and the extension.
std::string resource_url(std::string_view collection, std::string_view uid, std::string_view extension);

// Sends the request; the caller has checked the URL with url_problem.
std::expected<DavResponse, DavFailure> send_dav_request(const DavRequest& request, const DavSettings& settings);

}  // namespace ondrel::mail::dav

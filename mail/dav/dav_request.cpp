#include "mail/dav/dav_request.hpp"

#include <curl/curl.h>

#include <memory>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "mail/calendar/dav_text.hpp"

namespace ondrel::mail::dav {

namespace {

struct UrlHandle {
    CURLU* url = curl_url();
    ~UrlHandle() { curl_url_cleanup(url); }
};

struct HeaderLines {
    curl_slist* list = nullptr;
    ~HeaderLines() { curl_slist_free_all(list); }
    void add(const std::string& line) {
        if (curl_slist* next = curl_slist_append(list, line.c_str())) list = next;
    }
};

struct BodySink {
    CURL* curl = nullptr;
    BodyWanted wanted = BodyWanted::Always;
    std::uint64_t cap = 0;
    std::string bytes;
    bool over_cap = false;
    bool unwanted = false;  // the transfer was stopped because its body serves no one
};

std::size_t on_dav_body(char* data, std::size_t, std::size_t n, void* user) {
    auto& sink = *static_cast<BodySink*>(user);
    long status = 0;
    curl_easy_getinfo(sink.curl, CURLINFO_RESPONSE_CODE, &status);
    const bool success = is_success(static_cast<std::uint16_t>(status));
    if ((sink.wanted == BodyWanted::OnRefusal && success) || (sink.wanted == BodyWanted::OnSuccess && !success)) {
        sink.unwanted = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (sink.bytes.size() + n > sink.cap) {
        sink.over_cap = true;
        return CURL_WRITEFUNC_ERROR;
    }
    sink.bytes.append(data, n);
    return n;
}

// Control characters would end the header line; the servers' ETags are plain visible ASCII.
bool is_visible_ascii(std::string_view text) {
    for (const unsigned char c : text) {
        if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
    }
    return true;
}

std::string etag_of(CURL* curl) {
    curl_header* header = nullptr;
    if (curl_easy_header(curl, "ETag", 0, CURLH_HEADER, -1, &header) != CURLHE_OK || header == nullptr) return {};
    const std::string_view value = header->value;
    return is_visible_ascii(value) ? std::string(value) : std::string();
}

std::string size_text(std::uint64_t bytes) {
    if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }

std::optional<std::string> url_problem(std::string_view url, bool credentials) {
    UrlHandle handle;
    if (handle.url == nullptr) return std::string(curl_url_strerror(CURLUE_OUT_OF_MEMORY));
    const std::string text(url);
    if (const CURLUcode code = curl_url_set(handle.url, CURLUPART_URL, text.c_str(), 0); code != CURLUE_OK) {
        return std::string(curl_url_strerror(code));
    }
    char* scheme = nullptr;
    if (curl_url_get(handle.url, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return std::string("sem esquema");
    const std::string lower = text::ascii_lower(scheme);
    curl_free(scheme);
    if (lower == "https") return std::nullopt;
    // Basic credentials travel readable over plain HTTP.
    if (lower == "http") {
        if (!credentials) return std::nullopt;
        return std::string("http:// enviaria a senha sem criptografia — use https://");
    }
    return "esquema não suportado: " + lower + "://";
}

std::string resource_url(std::string_view collection, std::string_view uid, std::string_view extension) {
    std::string out(collection);
    if (!out.ends_with('/')) out.push_back('/');
    out += calendar::encode_dav_resource_name(uid);
    out += extension;
    return out;
}

std::expected<DavResponse, DavFailure> send_dav_request(const DavRequest& request, const DavSettings& settings) {
    net::CurlTransfer transfer;
    CURL* curl = static_cast<CURL*>(transfer.handle());
    if (curl == nullptr) return std::unexpected(DavFailure{DavFailure::Kind::Transport, "libcurl não iniciou"});
    transfer.require_verified_tls(settings.ca_file);
    transfer.quote_server_replies(false);

    HeaderLines headers;
    for (const auto& [name, value] : request.headers) {
        // "Name:" alone would make libcurl drop the header; "Name;" sends it with an empty value.
        headers.add(value.empty() ? name + ";" : name + ": " + value);
    }
    // No 100-continue round trip before a large body.
    headers.add("Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    const bool with_credentials = request.credentials.has_value();
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, with_credentials ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
    std::optional<SecretText> password;
    if (with_credentials) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, request.credentials->user.c_str());
        password.emplace(request.credentials->password.reveal());  // a NUL-terminated copy, wiped when it goes
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password->reveal().data());
    } else if (request.max_redirects > 0) {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(request.max_redirects));
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }
    if (request.total_limit.count() > 0) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_limit.count()));
    }
    if (request.method == "GET" && request.body.empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (!request.body.empty() || request.method == "PUT") {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        }
    }
    BodySink sink{curl, request.body_wanted, settings.max_body, {}, false, false};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_dav_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    net::CurlFailure failure;
    const bool done = transfer.perform(settings.limits, failure);
    curl_easy_setopt(curl, CURLOPT_PASSWORD, "");
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (!done && !sink.unwanted) {
        if (sink.over_cap) {
            return std::unexpected(
                DavFailure{DavFailure::Kind::Transport, "resposta maior que " + size_text(settings.max_body)});
        }
        // A write that succeeded does not need its body: losing it is no failure.
        if (request.body_wanted == BodyWanted::OnRefusal && is_success(static_cast<std::uint16_t>(status))) {
            return DavResponse{static_cast<std::uint16_t>(status), {}, etag_of(curl)};
        }
        const auto kind = status != 0 ? DavFailure::Kind::Body : DavFailure::Kind::Transport;
        if (failure.timed_out) return std::unexpected(DavFailure{kind, "tempo esgotado: " + failure.text});
        return std::unexpected(DavFailure{kind, failure.text});
    }
    DavResponse response;
    response.status = static_cast<std::uint16_t>(status);
    response.etag = etag_of(curl);
    if (!sink.unwanted) response.body = text::to_utf8_lossy(sink.bytes);
    return response;
}

}  // namespace ondrel::mail::dav

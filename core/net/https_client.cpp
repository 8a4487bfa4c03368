#include "core/net/https_client.hpp"

#include "core/net/curl_tls.hpp"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace ondrel::net {

namespace {

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// CR and LF would start a header or a request of the caller's choosing; no control character
// has a place in a header.
bool header_is_clean(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    for (const unsigned char c : name) {
        if (c <= 0x20 || c == 0x7F || c == ':') return false;
    }
    for (const unsigned char c : value) {
        if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    }
    return true;
}

bool is_https(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != scheme[i]) return false;
    }
    return true;
}

struct Transfer {
    std::string* body = nullptr;         // send(): the reply in memory
    std::ofstream* file = nullptr;       // download(): the reply on disk
    CURL* curl = nullptr;
    std::uint64_t cap = 0;
    std::uint64_t written = 0;
    bool over_cap = false;
    bool stopped_by_progress = false;
    const DownloadProgress* progress = nullptr;
    const CancelSignal* cancel = nullptr;
};

std::size_t on_body(char* data, std::size_t, std::size_t n, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    if (t.file != nullptr) {
        long status = 0;
        curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) return n;  // an error page is not the file
    }
    if (t.written + n > t.cap) {
        t.over_cap = true;
        return CURL_WRITEFUNC_ERROR;
    }
    t.written += n;
    if (t.file != nullptr) {
        t.file->write(data, static_cast<std::streamsize>(n));
        if (!*t.file) return CURL_WRITEFUNC_ERROR;
    } else {
        t.body->append(data, n);
    }
    return n;
}

int on_download_progress(void* user, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    if (t.cancel != nullptr && t.cancel->cancelled()) return 1;
    if (t.progress != nullptr && *t.progress && t.file != nullptr) {
        if (!(*t.progress)(t.written, static_cast<std::uint64_t>(total > 0 ? total : 0))) {
            t.stopped_by_progress = true;
            return 1;
        }
    }
    return 0;
}

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    bool add(const std::string& line) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (next == nullptr) return false;
        list = next;
        return true;
    }
};

bool has_header(const HttpsRequest& request, std::string_view name) {
    for (const auto& [key, value] : request.headers) {
        if (key.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < key.size() && same; ++i) {
            same = std::tolower(static_cast<unsigned char>(key[i])) == std::tolower(static_cast<unsigned char>(name[i]));
        }
        if (same) return true;
    }
    return false;
}

NetError error_of(CURLcode code, const char* detail, const Transfer& t) {
    std::string text = detail[0] != '\0' ? std::string(detail) : std::string(curl_easy_strerror(code));
    if (t.over_cap) return NetError(NetError::Kind::Io, "a resposta passa de " + std::to_string(t.cap) + " bytes");
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return NetError(NetError::Kind::Timeout, "tempo esgotado: " + text);
        case CURLE_ABORTED_BY_CALLBACK:
            return NetError(NetError::Kind::Cancelled, t.stopped_by_progress ? "transferência interrompida"
                                                                             : "transferência cancelada");
        case CURLE_FILESIZE_EXCEEDED:
            return NetError(NetError::Kind::Io, "a resposta passa de " + std::to_string(t.cap) + " bytes");
        case CURLE_UNSUPPORTED_PROTOCOL:
            return NetError(NetError::Kind::Io, "só endereços https são aceitos");
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
            return NetError(NetError::Kind::Tls, "TLS: " + text);
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
            return NetError(NetError::Kind::Closed, text);
        default:
            return NetError(NetError::Kind::Io, text);
    }
}

}  // namespace

struct HttpsClient::Handle {
    CURL* curl = nullptr;
    Handle() : curl(curl_easy_init()) {}
    ~Handle() {
        if (curl != nullptr) curl_easy_cleanup(curl);
    }
};

HttpsClient::HttpsClient(HttpsClientConfig config) : config_(std::move(config)) { init_curl_once(); }

HttpsClient::~HttpsClient() = default;

std::unique_ptr<HttpsClient::Handle> HttpsClient::borrow() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto handle = std::move(idle_.back());
            idle_.pop_back();
            return handle;
        }
    }
    return std::make_unique<Handle>();
}

void HttpsClient::give_back(std::unique_ptr<Handle> handle) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(handle));
}

namespace {

// Runs one transfer on `curl` with every setting made afresh; the handle's open connections and
// TLS sessions survive the reset.
std::expected<std::uint16_t, NetError> perform(CURL* curl, const HttpsClientConfig& config, const HttpsRequest& request,
                                               Transfer& transfer) {
    if (!is_https(request.url)) return std::unexpected(NetError(NetError::Kind::Io, "só endereços https são aceitos"));
    HeaderList headers;
    for (const auto& [name, value] : request.headers) {
        if (!header_is_clean(name, value)) {
            return std::unexpected(NetError(NetError::Kind::Io, "cabeçalho com caractere de controle recusado"));
        }
        if (!headers.add(name + ": " + value)) return std::unexpected(NetError(NetError::Kind::Io, "sem memória"));
    }
    // libcurl would add a form Content-Type to a body, and wait for 100 Continue on large ones.
    if (!has_header(request, "Content-Type")) headers.add("Content-Type:");
    headers.add("Expect:");

    curl_easy_reset(curl);
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    require_verified_tls(curl, &config.extra_ca_file);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config.connect_timeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(config.total_timeout.count()));
    if (!config.user_agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, config.user_agent.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);

    if (request.method == "GET" && request.body.empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (!request.body.empty() || request.method == "POST" || request.method == "PUT") {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        }
    }

    transfer.curl = curl;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.cap));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_download_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl_easy_perform(curl);
    // The error buffer lives on this frame only.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (code != CURLE_OK) return std::unexpected(error_of(code, detail, transfer));
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return static_cast<std::uint16_t>(status);
}

}  // namespace

std::expected<HttpsResponse, NetError> HttpsClient::send(const HttpsRequest& request, const CancelSignal* cancel) {
    HttpsResponse response;
    Transfer transfer;
    transfer.body = &response.body;
    transfer.cap = request.max_body;
    transfer.cancel = cancel;
    auto handle = borrow();
    if (handle->curl == nullptr) return std::unexpected(NetError(NetError::Kind::Io, "libcurl não iniciou"));
    auto status = perform(handle->curl, config_, request, transfer);
    give_back(std::move(handle));
    if (!status) return std::unexpected(status.error());
    response.status = *status;
    return response;
}

std::expected<std::uint16_t, NetError> HttpsClient::download(const HttpsRequest& request,
                                                             const std::filesystem::path& target,
                                                             std::uint64_t max_bytes, const DownloadProgress& progress,
                                                             const CancelSignal* cancel) {
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    if (!file) {
        return std::unexpected(NetError(NetError::Kind::Io, "não abri " + target.string() + " para gravar"));
    }
    Transfer transfer;
    transfer.file = &file;
    transfer.cap = max_bytes;
    transfer.progress = &progress;
    transfer.cancel = cancel;
    auto handle = borrow();
    std::expected<std::uint16_t, NetError> status =
        handle->curl == nullptr ? std::unexpected(NetError(NetError::Kind::Io, "libcurl não iniciou"))
                                : perform(handle->curl, config_, request, transfer);
    give_back(std::move(handle));
    file.close();
    if (status && !file) status = std::unexpected(NetError(NetError::Kind::Io, "não gravei " + target.string()));
    if (!status || *status < 200 || *status > 299) {
        std::error_code ignored;
        std::filesystem::remove(target, ignored);
    }
    return status;
}

std::string_view reason_phrase(std::uint16_t status) {
    switch (status) {
        case 100: return "Continue";
        case 101: return "Switching Protocols";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 203: return "Non-Authoritative Information";
        case 204: return "No Content";
        case 205: return "Reset Content";
        case 206: return "Partial Content";
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 407: return "Proxy Authentication Required";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 422: return "Unprocessable Entity";
        case 425: return "Too Early";
        case 426: return "Upgrade Required";
        case 428: return "Precondition Required";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 451: return "Unavailable For Legal Reasons";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        case 507: return "Insufficient Storage";
        case 511: return "Network Authentication Required";
        default: return {};
    }
}

std::string origin_of(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return {};
    const std::size_t host_start = scheme_end + 3;
    std::size_t host_end = url.find_first_of("/?#", host_start);
    if (host_end == std::string_view::npos) host_end = url.size();
    std::string_view authority = url.substr(host_start, host_end - host_start);
    // user:password@ never reaches a log.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    return std::string(url.substr(0, host_start)) + std::string(authority);
}

}  // namespace ondrel::net

#include "core/net/curl_transfer.hpp"

#include <curl/curl.h>

#include <mutex>

#include "core/net/curl_tls.hpp"

namespace ondrel::net {

struct CurlTransfer::State {
    CURL* curl = nullptr;
    std::string last_reply;
    std::string last_refusal;  // the last 4xx or 5xx line: what went wrong, not the closing "221 Bye"
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point last_progress;
    curl_off_t last_moved = 0;
    CurlLimits limits;
    bool timed_out = false;
    std::chrono::milliseconds expired_limit{0};  // the limit our progress check ran out of
    bool quote_replies = true;
    std::string ca_file;
};

namespace {

void ensure_global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Server reply lines arrive as CURLINFO_HEADER_IN for SMTP; the last one, and the last refusal, are kept.
int on_debug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type != CURLINFO_HEADER_IN) return 0;
    auto* state = static_cast<CurlTransfer::State*>(user);
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.empty()) return 0;
    if (line.front() == '4' || line.front() == '5') state->last_refusal = line;
    state->last_reply = std::move(line);
    return 0;
}

int on_transfer_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    auto* state = static_cast<CurlTransfer::State*>(user);
    const auto now = std::chrono::steady_clock::now();
    const curl_off_t moved = received + sent;
    if (moved != state->last_moved) {
        state->last_moved = moved;
        state->last_progress = now;
    }
    const bool in_setup = moved == 0;
    const bool expired = in_setup ? now - state->start > state->limits.setup
                                  : now - state->last_progress > state->limits.stall;
    if (expired) {
        state->timed_out = true;
        state->expired_limit = in_setup ? state->limits.setup : state->limits.stall;
        return 1;
    }
    return 0;
}

}  // namespace

CurlTransfer::CurlTransfer() : state_(std::make_unique<State>()) {
    ensure_global_init();
    state_->curl = curl_easy_init();
}

CurlTransfer::~CurlTransfer() {
    if (state_->curl != nullptr) curl_easy_cleanup(state_->curl);
}

void* CurlTransfer::handle() { return state_->curl; }

void CurlTransfer::require_verified_tls(const std::string& ca_file) {
    state_->ca_file = ca_file;
    net::require_verified_tls(state_->curl, &state_->ca_file);
}

void CurlTransfer::quote_server_replies(bool quote) { state_->quote_replies = quote; }

bool CurlTransfer::perform(const CurlLimits& limits, CurlFailure& failure) {
    CURL* curl = state_->curl;
    if (curl == nullptr) {
        failure = {static_cast<int>(CURLE_FAILED_INIT), false, curl_easy_strerror(CURLE_FAILED_INIT)};
        return false;
    }
    state_->limits = limits;
    state_->start = state_->last_progress = std::chrono::steady_clock::now();
    state_->timed_out = false;
    state_->last_moved = 0;
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const auto connect = limits.connect.count() > 0 ? limits.connect : limits.setup;
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect.count()));
    if (state_->quote_replies) {
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, on_debug);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, state_.get());
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);  // feeds on_debug only; nothing is printed
    }
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_transfer_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, state_.get());
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (code == CURLE_OK) return true;
    failure.code = static_cast<int>(code);
    failure.timed_out = state_->timed_out || code == CURLE_OPERATION_TIMEDOUT;
    failure.text = curl_easy_strerror(code);
    if (detail[0] != '\0' && failure.text != detail) failure.text += std::string(" (") + detail + ")";
    // libcurl would only say that a callback stopped the transfer.
    if (code == CURLE_ABORTED_BY_CALLBACK && state_->timed_out) {
        const auto ms = state_->expired_limit.count();
        failure.text = "nenhum byte trafegou em " +
                       (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms");
    }
    const std::string& reply = state_->last_refusal.empty() ? state_->last_reply : state_->last_refusal;
    if (!reply.empty()) failure.text += "; o servidor respondeu: " + reply;
    return false;
}

}  // namespace ondrel::net

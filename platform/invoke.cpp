#include "platform/invoke.hpp"

#include <strings.h>

#include "core/text/quoted.hpp"

namespace ondrel::platform {

namespace {

constexpr std::size_t kMaxErrorChars = 1000;

}  // namespace

std::string unanswered_error(std::string_view command) {
    return "o comando " + std::string(command) + " terminou sem responder";
}

Responder& Responder::operator=(Responder&& other) noexcept {
    if (this != &other) {
        answer_unanswered();
        command_ = std::move(other.command_);
        sink_ = std::exchange(other.sink_, nullptr);
    }
    return *this;
}

Responder::~Responder() { answer_unanswered(); }

void Responder::answer_unanswered() noexcept {
    if (!sink_) return;
    try {
        reject(unanswered_error(command_));
    } catch (...) {
        // Nothing sensible is left to do in a destructor; the sink is gone either way.
        sink_ = nullptr;
    }
}

void Responder::deliver(Reply reply) {
    if (!sink_) return;  // answered already: the first answer stands
    Sink sink = std::exchange(sink_, nullptr);
    sink(std::move(reply));
}

void Responder::resolve(const serde::Json& value) { resolve_json_text(serde::to_json_text(value)); }

void Responder::resolve_json_text(std::string json_text) {
    deliver(Reply{Reply::Kind::Json, std::move(json_text), {}});
}

void Responder::resolve_bytes(std::vector<unsigned char> bytes) {
    deliver(Reply{Reply::Kind::Bytes, {}, std::move(bytes)});
}

void Responder::reject(std::string_view message) {
    // Messages may carry what a caller sent; none comes back whole or reads backwards.
    reject_value(serde::Json(text::bounded_message(message, kMaxErrorChars)));
}

void Responder::reject_value(const serde::Json& value) {
    deliver(Reply{Reply::Kind::Error, serde::to_json_text(value), {}});
}

std::optional<std::string_view> InvokeMessage::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
    }
    return std::nullopt;
}

}  // namespace ondrel::platform

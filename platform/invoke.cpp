#include "platform/invoke.hpp"

#include <strings.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "core/text/quoted.hpp"

namespace ondrel::platform {

namespace {

constexpr std::size_t kMaxErrorChars = 1000;
// A hint past this is not trusted: one huge answer should not make every later one reserve it.
constexpr std::size_t kMaxReplyHint = std::size_t{256} << 20;

// The size of each command's last answer. The next answer of the same command is written into a
// buffer of about that size from the start, instead of one that doubles its way up and copies
// everything at each step (a 50 MB window answered at a quarter of the writer's speed).
class ReplySizes {
public:
    std::size_t hint(const std::string& command) {
        std::lock_guard lock(mutex_);
        auto it = sizes_.find(command);
        return it == sizes_.end() ? 0 : it->second;
    }
    void remember(const std::string& command, std::size_t size) {
        std::lock_guard lock(mutex_);
        sizes_.insert_or_assign(command, std::min(size, kMaxReplyHint));
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::string, std::size_t> sizes_;
};

ReplySizes& reply_sizes() {
    static ReplySizes sizes;
    return sizes;
}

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

void Responder::resolve(const serde::Json& value) {
    if (!sink_) return;
    std::string text;
    const std::size_t hint = reply_sizes().hint(command_);
    // Some room past the last size, so that an answer a little larger still fits.
    if (hint > 0) text.reserve(hint + hint / 8 + 64);
    serde::write_json(text, value);
    reply_sizes().remember(command_, text.size());
    resolve_json_text(std::move(text));
}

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

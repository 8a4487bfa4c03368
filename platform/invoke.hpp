#pragma once
// One call of the front end: the command name, its arguments (a JSON object whose keys are the
// handler's parameter names in camelCase) or a raw byte body with request headers, the window
// that sent it, and the responder that answers it.
//
// Every invoke is answered exactly once. The responder enforces it: a second answer is ignored,
// and a responder destroyed without having answered (a handler that returned early, threw, or
// dropped the invoke) answers an error itself, so a front-end call never hangs.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "serde/json.hpp"

namespace ondrel::platform {

class Host;

struct Reply {
    enum class Kind { Json, Bytes, Error };
    Kind kind = Kind::Json;
    std::string json;                 // Json: the result as JSON text; Error: the error value as JSON text
    std::vector<unsigned char> bytes;  // Bytes: a binary result
};

class Responder {
public:
    using Sink = std::function<void(Reply)>;

    Responder() = default;
    Responder(std::string command, Sink sink) : command_(std::move(command)), sink_(std::move(sink)) {}
    Responder(Responder&& other) noexcept = default;
    Responder& operator=(Responder&& other) noexcept;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    ~Responder();

    void resolve(const serde::Json& value);
    void resolve_json_text(std::string json_text);  // already serialised JSON
    void resolve_bytes(std::vector<unsigned char> bytes);
    void reject(std::string_view message);  // answered as a JSON string
    void reject_value(const serde::Json& value);

    bool answered() const { return !sink_; }
    const std::string& command() const { return command_; }

private:
    void deliver(Reply reply);
    void answer_unanswered() noexcept;

    std::string command_;
    Sink sink_;
};

// How the text of an invoke's arguments is read. As written: a record argument that names one of
// its keys twice must reach its reader that way, so the reader can refuse it instead of silently
// keeping the last value. Long runs of byte values (a file's bytes) stay bytes instead of
// becoming a 16-byte node each.
inline constexpr serde::ParseOptions kInvokeArgsParsing{.keep_text_order = true, .byte_array_min = 64};

struct InvokeMessage {
    std::string command;
    serde::Json args = serde::Json::object();                // the JSON arguments (an object)
    std::optional<std::vector<unsigned char>> raw_body;      // set when the call carries raw bytes
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string window_label = "main";

    // The first header of that name (compared without case), or none.
    std::optional<std::string_view> header(std::string_view name) const;
};

struct Invoke {
    InvokeMessage message;
    Responder responder;
    Host* host = nullptr;  // the application handle: windows, events, managed state
};

// The text a responder answers when it is dropped unanswered.
std::string unanswered_error(std::string_view command);

}  // namespace ondrel::platform

#pragma once
// The IPC dispatcher: invoke_handler matches a command name exactly against the command table
// (command_table.hpp) and moves the invoke into that command's handler slot. Synchronous commands
// run inside the call, on the event-loop thread, so they never overlap; asynchronous ones run as
// tasks of the task pool and may overlap anything. Every known command is answered exactly once:
// a slot nobody filled yet answers "comando ainda não implementado: <name>", a body that throws
// answers an error instead of leaving the front end waiting.
//
// HOW AN AREA FILLS ITS SLOTS
// Each command area has one registration function, declared in src/commands/areas.hpp and defined
// in that area's own file (src/commands/docs.cpp for the word processor, and so on). To give a
// command its handler, edit only that function:
//
//     void register_docs_commands(CommandSlots& slots) {
//         slots.fill(CommandArea::Docs, "docs_markdown_losses", [](CommandCall& call) -> Answer {
//             auto markdown = call.arg<std::string>("markdown");   // arguments in parameter order;
//             if (!markdown) return std::unexpected(markdown.error());  // the first failure is the answer
//             return serde::Json(...);                              // the result as JSON
//         });
//     }
//
// The body runs where the command's kind says (the kind is fixed by the table, not by the area).
// A body returns its result (a JSON value, JSON text it serialised itself, bytes, or null) or its
// error text, which the front end receives as a JSON string. A handler that must answer later or
// from elsewhere uses fill_raw and answers through the invoke's responder itself. Filling an
// unknown name, another area's command, or a slot twice stops the program at start-up: those are
// programming errors.
#include <array>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.hpp"
#include "platform/invoke.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"
#include "src/commands/command_table.hpp"

namespace ondrel::app::commands {

// What a successful body gives back.
class Output {
public:
    Output(serde::Json value) : kind_(Kind::Value), value_(std::move(value)) {}  // NOLINT: implicit on purpose
    static Output null() { return Output(serde::Json()); }
    static Output json_text(std::string text) { return Output(Kind::Text, std::move(text), {}); }
    static Output bytes(std::vector<unsigned char> data) { return Output(Kind::Bytes, {}, std::move(data)); }

    void answer(platform::Responder& responder) &&;

private:
    enum class Kind { Value, Text, Bytes };
    Output(Kind kind, std::string text, std::vector<unsigned char> data)
        : kind_(kind), text_(std::move(text)), bytes_(std::move(data)) {}
    Kind kind_;
    serde::Json value_;
    std::string text_;
    std::vector<unsigned char> bytes_;
};

using Answer = std::expected<Output, std::string>;

// What a handler reads: JSON arguments by camelCase key, managed state by type, the calling
// window and the application handle.
class CommandCall {
public:
    // `args_as_written`: the arguments as the front end wrote them, when they repeat a key
    // somewhere (the message's own arguments then keep the last value of each key).
    CommandCall(const platform::InvokeMessage& message, platform::Host& host,
                const serde::Json* args_as_written = nullptr)
        : message_(message), host_(host), args_as_written_(args_as_written) {}

    std::string_view command() const { return message_.command; }
    const platform::InvokeMessage& message() const { return message_; }
    std::string_view window_label() const { return message_.window_label; }
    platform::Host& host() const { return host_; }

    // A required JSON argument, as its JSON value.
    std::expected<const serde::Json*, std::string> arg_value(std::string_view key) const;
    // A required argument converted to T: std::string, bool, int32_t, int64_t, uint32_t, uint64_t,
    // double or serde::Json. Integers must be integers that fit T.
    template <class T>
    std::expected<T, std::string> arg(std::string_view key) const;
    // An optional argument: absent or null gives none.
    template <class T>
    std::expected<std::optional<T>, std::string> optional_arg(std::string_view key) const;

    // The error text for an argument that is present but cannot be read; areas with their own
    // readers use it so that every argument error names key and command.
    std::string argument_error(std::string_view key, std::string_view reason) const;

    // A required argument that is a model record with a descriptor (serde/dsl.hpp), read by the
    // record's own reader. Every failure reads "invalid args `<key>` for command `<command>`:
    // <error>", the error being the reader's text or, for an absent key, "command <command>
    // missing required key <key>": the front end matches these texts.
    template <class T>
    std::expected<T, std::string> record_arg(std::string_view key) const;
    // The same for an optional record argument: absent or null gives none.
    template <class T>
    std::expected<std::optional<T>, std::string> optional_record_arg(std::string_view key) const;
    // A required record argument whose keys must each occur once: a key the front end wrote twice
    // is the reader's "duplicate field" error instead of the last value counting.
    template <class T>
    std::expected<T, std::string> record_arg_keys_once(std::string_view key) const;

    // Managed state by type; `key` is the parameter's name, for the error.
    template <class T>
    std::expected<T*, std::string> state(std::string_view key) const {
        if (T* value = host_.state().try_get<T>()) return value;
        return std::unexpected(state_error(key));
    }

    // The raw byte body of a call that carries one.
    std::expected<std::span<const unsigned char>, std::string> raw_body() const;

    // The value of a record argument (null when `optional` and the key is absent), or the wrapped
    // error of an absent key or a call that carries bytes instead of JSON arguments.
    std::expected<const serde::Json*, std::string> record_value(std::string_view key, bool optional) const;
    // "invalid args `<key>` for command `<command>`: <error>", for areas that check an argument's
    // content themselves after reading it.
    std::string record_error(std::string_view key, std::string_view error) const;

private:
    std::string state_error(std::string_view key) const;
    const platform::InvokeMessage& message_;
    platform::Host& host_;
    const serde::Json* args_as_written_ = nullptr;
};

template <class T>
std::expected<T, std::string> CommandCall::record_arg(std::string_view key) const {
    auto value = record_value(key, false);
    if (!value) return std::unexpected(std::move(value.error()));
    auto read = serde::from_json<T>(**value);
    if (!read) return std::unexpected(record_error(key, read.error().message()));
    return std::move(*read);
}

template <class T>
std::expected<std::optional<T>, std::string> CommandCall::optional_record_arg(std::string_view key) const {
    auto value = record_value(key, true);
    if (!value) return std::unexpected(std::move(value.error()));
    if (*value == nullptr || (*value)->is_null()) return std::optional<T>();
    auto read = serde::from_json<T>(**value);
    if (!read) return std::unexpected(record_error(key, read.error().message()));
    return std::optional<T>(std::move(*read));
}

template <class T>
std::expected<T, std::string> CommandCall::record_arg_keys_once(std::string_view key) const {
    if (args_as_written_ == nullptr) return record_arg<T>(key);
    auto value = record_value(key, false);
    if (!value) return std::unexpected(std::move(value.error()));
    const serde::Json* written = args_as_written_->find(key);
    auto read = serde::from_json<T>(written != nullptr ? *written : **value);
    if (!read) return std::unexpected(record_error(key, read.error().message()));
    return std::move(*read);
}

using Body = std::function<Answer(CommandCall&)>;
using RawHandler = std::function<void(platform::Invoke&&)>;

class CommandSlots {
public:
    void fill(CommandArea area, std::string_view name, Body body);
    void fill_raw(CommandArea area, std::string_view name, RawHandler handler);

    struct Slot {
        Body body;
        RawHandler raw;
        bool filled() const { return body || raw; }
    };
    const Slot& slot(std::size_t row) const { return slots_[row]; }

private:
    std::size_t claim(CommandArea area, std::string_view name);
    std::array<Slot, kCommandCount> slots_;
};

// Starts a task on the task pool; the dispatcher hands asynchronous commands to it.
using Spawner = std::function<void(std::function<void()>)>;

class Dispatcher {
public:
    // Fills every area's slots (areas.hpp).
    explicit Dispatcher(Spawner spawn);
    // A dispatcher with only the slots a test fills.
    Dispatcher(Spawner spawn, const std::function<void(CommandSlots&)>& register_areas);

    // The host's invoke handler: false, with the invoke untouched, when the name is not a command.
    bool invoke_handler(platform::Invoke& invoke);

private:
    void run(const CommandSlots::Slot& slot, platform::Invoke& invoke);
    CommandSlots slots_;
    Spawner spawn_;
};

// The answer of a slot that no area has filled yet.
std::string not_implemented_error(std::string_view command);

}  // namespace ondrel::app::commands

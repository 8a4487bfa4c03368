#pragma once
// One command through a dispatcher in the caller's process, as the headless host hands it over:
// the reply it answered, or none when it answered nothing.
#include <optional>
#include <string>

#include "platform/host.hpp"
#include "src/commands/dispatcher.hpp"

namespace ondrel::app::testing {

inline std::optional<platform::Reply> invoke_in_process(platform::Host& host, commands::Dispatcher& dispatcher,
                                                        const std::string& command, serde::Json args) {
    std::optional<platform::Reply> reply;
    platform::Invoke invoke;
    invoke.host = &host;
    invoke.message.command = command;
    invoke.message.args = std::move(args);
    invoke.responder = platform::Responder(command, [&](platform::Reply r) { reply = std::move(r); });
    if (!dispatcher.invoke_handler(invoke)) return std::nullopt;
    return reply;
}

// The answer as a test compares it: "ok: " and the result's JSON text, the error text itself, or
// "(sem resposta)".
inline std::string invoke_in_process_text(platform::Host& host, commands::Dispatcher& dispatcher,
                                          const std::string& command, serde::Json args) {
    const auto reply = invoke_in_process(host, dispatcher, command, std::move(args));
    if (!reply) return "(sem resposta)";
    if (reply->kind != platform::Reply::Kind::Error) return "ok: " + reply->json;
    auto text = serde::parse_json(reply->json);
    return text && text->is_string() ? std::string(text->as_string()) : reply->json;
}

}  // namespace ondrel::app::testing

#pragma once
// One command through a dispatcher in the test's process, answered on the spot.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/host.hpp"
#include "src/commands/dispatcher.hpp"

namespace ondrel::app::testing {

// "ok: <result JSON>", or the error text of the answer.
inline std::string call_outcome(platform::Host& host, commands::Dispatcher& dispatcher, const std::string& command,
                                serde::Json args = serde::Json::object()) {
    std::optional<platform::Reply> reply;
    platform::Invoke invoke;
    invoke.host = &host;
    invoke.message.command = command;
    invoke.message.args = std::move(args);
    invoke.responder = platform::Responder(command, [&](platform::Reply r) { reply = std::move(r); });
    EXPECT_TRUE(dispatcher.invoke_handler(invoke));
    if (!reply) return "(sem resposta)";
    if (reply->kind != platform::Reply::Kind::Error) return "ok: " + reply->json;
    auto text = serde::parse_json(reply->json);
    return text && text->is_string() ? std::string(text->as_string()) : reply->json;
}

}  // namespace ondrel::app::testing

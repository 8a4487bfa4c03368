#pragma once
// One command through a dispatcher in the test's process, answered on the spot.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "src/tests/invoke_in_process.hpp"

namespace ondrel::app::testing {

// "ok: <result JSON>", or the error text of the answer.
inline std::string call_outcome(platform::Host& host, commands::Dispatcher& dispatcher, const std::string& command,
                                serde::Json args = serde::Json::object()) {
    auto reply = invoke_in_process(host, dispatcher, command, std::move(args));
    if (!reply) return "(sem resposta)";
    if (reply->kind != platform::Reply::Kind::Error) return "ok: " + reply->json;
    auto text = serde::parse_json(reply->json);
    return text && text->is_string() ? std::string(text->as_string()) : reply->json;
}

// The result JSON of a call expected to succeed; a failure is reported and gives null.
inline serde::Json call_json(platform::Host& host, commands::Dispatcher& dispatcher, const std::string& command,
                             serde::Json args) {
    const std::string outcome = call_outcome(host, dispatcher, command, std::move(args));
    EXPECT_TRUE(outcome.starts_with("ok: ")) << command << ": " << outcome;
    auto parsed = serde::parse_json(outcome.starts_with("ok: ") ? outcome.substr(4) : "null");
    return parsed ? std::move(*parsed) : serde::Json();
}

}  // namespace ondrel::app::testing

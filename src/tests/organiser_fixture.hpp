#pragma once
// The organiser's local-store commands through a dispatcher in the test's process, over a fresh
// application database in a temporary folder.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "core/tests/temp_dir.hpp"
#include "platform/headless/headless_host.hpp"
#include "serde/json.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/tests/dispatcher_call.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"

namespace ondrel::app::testing {

inline constexpr std::string_view kPoisonText = "poisoned lock: another task failed inside";

class OrganiserCommands : public ::testing::Test {
protected:
    OrganiserCommands() { host_->state().manage(db_); }

    // "ok: <result JSON>" or the error text.
    std::string run(const std::string& command, const std::string& args_json) {
        auto args = serde::parse_json(args_json, {.keep_text_order = true});  // as the host reads them
        EXPECT_TRUE(args.has_value()) << args_json;
        return call_outcome(*host_, dispatcher_, command, args ? std::move(*args) : serde::Json::object());
    }
    // The connection held for a test's own look at the rows.
    auto guard() { return db_->lock_ignoring_poison(); }
    void poison() {
        try {
            auto guard = db_->lock();
            throw std::runtime_error("falha com o banco travado");
        } catch (const std::runtime_error&) {
        }
    }

    ondrel::testing::TempDir temp_;
    std::shared_ptr<storage::DbState> db_ =
        std::make_shared<storage::DbState>(std::move(*storage::open_database(temp_.path())));
    std::unique_ptr<platform::HeadlessHost> host_ =
        std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    commands::Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
};

}  // namespace ondrel::app::testing

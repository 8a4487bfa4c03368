// End to end: the window shell of the lumaro executable as a child process. Closing the home
// window hides it to the tray or ends the run cleanly, the last visible window's close quits with
// status 0 and no launch marker left, the tray's menu shows the home window or quits, and
// request_quit_app ends the process cleanly.
#include <gtest/gtest.h>

#include <filesystem>

#include "ondrel_build_settings.hpp"
#include "src/tests/app_process.hpp"

namespace ondrel::app {
namespace {
namespace fs = std::filesystem;
using serde::Json;
using testing::AppProcess;

class WindowSession : public ::testing::Test {
protected:
    fs::path data_dir() const { return temp_.root / "data" / build::kDataFolderName; }
    bool has_marker(pid_t pid) const { return fs::exists(data_dir() / ("launch-" + std::to_string(pid) + ".marker")); }

    std::unique_ptr<AppProcess> start(std::vector<std::string> extra_env = {}) {
        std::vector<std::string> env = temp_.env;
        env.insert(env.end(), extra_env.begin(), extra_env.end());
        auto app = std::make_unique<AppProcess>(testing::lumaro_path(), std::vector<std::string>{}, env);
        ready_ = app->out().next_of("ready");
        return app;
    }

    // Sends one invoke and reads until its reply; other lines (notices) are skipped.
    static Json call(AppProcess& app, int id, std::string_view command, std::string_view args = "{}") {
        app.send(R"({"type":"invoke","id":)" + std::to_string(id) + R"(,"command":")" + std::string(command) +
                 R"(","args":)" + std::string(args) + "}");
        while (auto line = app.out().next()) {
            auto j = serde::parse_json(*line);
            if (j && (*j)["type"].get_string() == "reply" && (*j)["id"].get_i64() == id) return std::move(*j);
        }
        return Json("(sem resposta)");
    }

    // Reads until a window notice for `label` with `action` ("changed", "destroyed"); its window.
    static std::optional<Json> notice(AppProcess& app, std::string_view label, std::string_view action) {
        while (auto line = app.out().next()) {
            auto j = serde::parse_json(*line);
            if (j && (*j)["type"].get_string() == "window" && (*j)["action"].get_string() == action &&
                (*j)["window"]["label"].get_string() == label) {
                return (*j)["window"];
            }
        }
        return std::nullopt;
    }

    testing::TempXdg temp_{"janelas"};
    std::optional<Json> ready_;
};

TEST_F(WindowSession, KeepInTrayHidesTheHomeWindowAndTheTrayBringsItBackOrQuits) {
    auto app = start();
    ASSERT_TRUE(ready_) << app->read_stderr();
    EXPECT_EQ(call(*app, 1, "set_keep_in_tray", R"({"enabled":true})")["ok"].is_null(), true);
    ASSERT_TRUE(app->send(R"({"type":"window","label":"main","action":"close"})"));
    auto hidden = notice(*app, "main", "changed");
    ASSERT_TRUE(hidden);
    EXPECT_EQ((*hidden)["visible"].get_bool(), false);

    // Still running, the geometry stored, the launch marker kept.
    const Json stored = call(*app, 2, "get_setting", R"({"key":"window.main.state"})");
    EXPECT_EQ(stored["ok"].get_string(), R"({"x":192,"y":108,"width":1536,"height":864,"maximized":false})");
    EXPECT_TRUE(has_marker(app->pid()));

    ASSERT_TRUE(app->send(R"({"type":"tray","action":"menu","id":"tray-open"})"));
    std::optional<Json> shown;
    while ((shown = notice(*app, "main", "changed")) && !(*shown)["focused"].get_bool().value_or(false)) {
    }
    ASSERT_TRUE(shown);
    EXPECT_EQ((*shown)["visible"].get_bool(), true);

    ASSERT_TRUE(app->send(R"({"type":"tray","action":"menu","id":"tray-quit"})"));
    EXPECT_EQ(app->wait(), 0);
    EXPECT_FALSE(has_marker(app->pid()));
}

TEST_F(WindowSession, WithoutKeepInTrayTheLastVisibleWindowEndsTheRunCleanly) {
    auto app = start();
    ASSERT_TRUE(ready_) << app->read_stderr();
    const Json opened = call(*app, 1, "open_new_window");
    ASSERT_TRUE(opened["ok"].get_string()) << serde::to_json_text(opened);
    const std::string document(*opened["ok"].get_string());

    ASSERT_TRUE(app->send(R"({"type":"window","label":"main","action":"close"})"));
    ASSERT_TRUE(notice(*app, "main", "destroyed"));
    EXPECT_FALSE(has_marker(app->pid())) << "the home window's real close marks the run clean";
    const Json listed = call(*app, 2, "window_list_open");
    ASSERT_TRUE(listed["ok"].is_array()) << "the document window keeps the application running";
    EXPECT_EQ(listed["ok"].size(), 1u);

    ASSERT_TRUE(app->send(R"({"type":"window","label":")" + document + R"(","action":"close"})"));
    EXPECT_EQ(app->wait(), 0);
    EXPECT_FALSE(has_marker(app->pid()));
}

TEST_F(WindowSession, WithoutATrayTheHomeWindowsCloseQuitsEvenWithKeepInTray) {
    auto app = start({"ONDREL_HEADLESS_TRAY=0"});
    ASSERT_TRUE(ready_) << app->read_stderr();
    call(*app, 1, "set_keep_in_tray", R"({"enabled":true})");
    ASSERT_TRUE(app->send(R"({"type":"window","label":"main","action":"close"})"));
    EXPECT_EQ(app->wait(), 0);
    EXPECT_FALSE(has_marker(app->pid()));
}

TEST_F(WindowSession, RequestQuitAppEndsTheRunCleanly) {
    auto app = start({"ONDREL_HEADLESS_MONITORS=1920x1040,1920x1080+1920+0"});
    ASSERT_TRUE(ready_) << app->read_stderr();
    EXPECT_TRUE(has_marker(app->pid()));
    const Json monitors = call(*app, 1, "list_presentation_monitors");
    EXPECT_EQ(monitors["ok"]["monitors"].size(), 2u) << serde::to_json_text(monitors);
    EXPECT_TRUE(call(*app, 2, "request_quit_app")["ok"].is_null());
    EXPECT_EQ(app->wait(), 0);
    EXPECT_FALSE(has_marker(app->pid()));
}

}  // namespace
}  // namespace ondrel::app

// The headless host in-process: windows, monitors, tray and events, observed through the lines it
// sends to its drivers.
#include "platform/headless/headless_host.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace ondrel::platform {
namespace {

using serde::Json;

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessOptions options;
        options.use_stdio = false;
        options.monitors = *parse_monitors("1920x1080,2560x1440+1920+0@1.5");
        options.observer = [this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(*serde::parse_json(line));
        };
        host_ = std::move(*HeadlessHost::create(std::move(options)));
    }

    // Runs the loop until `work` (posted first) and everything it queued is done.
    int run(std::function<void(HeadlessHost&)> work) {
        host_->post([this, work] {
            work(*host_);
            host_->post([this] { host_->post([this] { host_->exit(0); }); });
        });
        return host_->run();
    }

    std::vector<std::string> notices(std::string_view type) {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const Json& j : lines_) {
            if (j["type"].get_string() == type) out.push_back(std::string(j["action"].get_string().value_or(j["event"].get_string().value_or(""))));
        }
        return out;
    }

    std::unique_ptr<HeadlessHost> host_;
    std::mutex mutex_;
    std::vector<Json> lines_;
};

TEST(Monitors, SpecParsing) {
    auto two = parse_monitors("1920x1080,2560x1440+1920+-10@1.5");
    ASSERT_TRUE(two);
    ASSERT_EQ(two->size(), 2u);
    EXPECT_TRUE((*two)[0].primary);
    EXPECT_FALSE((*two)[1].primary);
    EXPECT_EQ((*two)[1].area, (Rect{1920, -10, 2560, 1440}));
    EXPECT_EQ((*two)[1].scale, 1.5);
    for (auto bad : {"", "1920", "1920x", "0x1080", "1920x1080+1", "1920x1080@0", "1920x1080@abc", "1920x1080,,"}) {
        EXPECT_FALSE(parse_monitors(bad)) << bad;
    }
}

TEST_F(HostFixture, WindowsLiveOnThePrimaryMonitorAndCloseThroughTheHandler) {
    std::vector<std::pair<std::string, WindowEventKind>> events;
    bool keep_main = true;
    host_->set_window_event_handler([&](WindowEvent& e) {
        events.emplace_back(e.label(), e.kind());
        if (e.kind() == WindowEventKind::CloseRequested && e.label() == "main" && keep_main) e.prevent_close();
    });
    run([&](HeadlessHost& h) {
        ASSERT_TRUE(h.create_window({"main", "index.html", "Ondrel", 1200, 800, std::pair(900.0, 600.0), true, {}}));
        auto again = h.create_window({"main", "index.html", "x", 10, 10, {}, true, {}});
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error().message(), "já existe uma janela com o rótulo main");
        ASSERT_TRUE(h.create_window({"ondrel-doc-1", "index.html#doc=docs", "Doc", 800, 600, {}, true, {}}));
        auto main = h.window("main");
        ASSERT_TRUE(main);
        EXPECT_EQ(main->outer, (Rect{360, 140, 1200, 800})) << "centred on the primary monitor";
        EXPECT_FALSE(main->focused) << "the newer window took the focus";
        ASSERT_TRUE(h.close_window("main"));          // kept by the handler
        ASSERT_TRUE(h.close_window("ondrel-doc-1"));  // really closed
        EXPECT_FALSE(h.close_window("nenhuma"));
    });
    EXPECT_TRUE(host_->window("main").has_value());
    EXPECT_FALSE(host_->window("ondrel-doc-1").has_value());
    using K = WindowEventKind;
    EXPECT_EQ(events, (std::vector<std::pair<std::string, K>>{
                          {"main", K::CloseRequested}, {"ondrel-doc-1", K::CloseRequested}, {"ondrel-doc-1", K::Destroyed}}));
    EXPECT_EQ(notices("window"), (std::vector<std::string>{"created", "created", "destroyed"}));
}

TEST_F(HostFixture, GeometryTitleVisibilityAndFocus) {
    run([&](HeadlessHost& h) {
        ASSERT_TRUE(h.create_window({"main", "index.html", "Ondrel", 1200, 800, {}, true, {}}));
        ASSERT_TRUE(h.create_window({"ondrel-presenter-view", "index.html#presenter-view", "P", 800, 600, {}, false, {}}));
        ASSERT_TRUE(h.set_window_title("main", "Relatório — Ondrel"));
        ASSERT_TRUE(h.set_window_outer("main", {10, 20, 1000, 700}));
        ASSERT_TRUE(h.focus_window("ondrel-presenter-view"));
        ASSERT_TRUE(h.set_window_maximized("main", true));
    });
    auto main = *host_->window("main");
    EXPECT_EQ(main.title, "Relatório — Ondrel");
    EXPECT_TRUE(main.maximized);
    EXPECT_EQ(main.outer, host_->monitors()[0].work_area);
    EXPECT_FALSE(main.focused);
    auto presenter = *host_->window("ondrel-presenter-view");
    EXPECT_FALSE(presenter.visible) << "focusing neither shows nor restores the window";
    EXPECT_TRUE(presenter.focused);
}

TEST_F(HostFixture, TrayEventsAndEmittedEvents) {
    std::vector<std::string> clicks;
    host_->set_tray_event_handler([&](const TrayEvent& e) { clicks.push_back(e.kind == TrayEvent::Kind::MenuItem ? e.item_id : "click"); });
    run([&](HeadlessHost& h) {
        ASSERT_TRUE(h.set_tray({"ondrel", "Ondrel", {{"abrir", "Abrir"}, {"sair", "Sair"}}, 0, 0, {}}));
        h.emit("mail_new_messages", Json::object({{"account", "a@b"}, {"folder", "INBOX"}}));
        h.emit_to("ondrel-doc-1", "pdf-import-progress", Json::object({{"feitas", 1}, {"total", 3}}));
        h.remove_tray();
    });
    EXPECT_EQ(notices("tray"), (std::vector<std::string>{"set", "removed"}));
    EXPECT_EQ(notices("event"), (std::vector<std::string>{"mail_new_messages", "pdf-import-progress"}));
    std::lock_guard lock(mutex_);
    const Json* targeted = nullptr;
    for (const Json& j : lines_) {
        if (j["event"].get_string() == "pdf-import-progress") targeted = &j;
    }
    ASSERT_NE(targeted, nullptr);
    EXPECT_EQ((*targeted)["target"].get_string(), "ondrel-doc-1");
    EXPECT_EQ((*targeted)["payload"]["total"].get_u64(), 3u);
}

TEST_F(HostFixture, FirstExitRequestWinsAndUnrunWorkIsAnswered) {
    std::vector<std::string> replies;
    host_->post([&] {
        host_->exit(4);
        host_->exit(0);
        // Queued behind the exit: never runs, but its invoke still answers.
        auto inv = std::make_shared<Invoke>();
        inv->message.command = "db_path";
        inv->responder = Responder("db_path", [&](Reply r) { replies.push_back(r.json); });
        host_->post([inv] { inv->responder.resolve(Json(1)); });
    });
    EXPECT_EQ(host_->run(), 4);
    EXPECT_EQ(replies, (std::vector<std::string>{"\"o comando db_path terminou sem responder\""}));
}

}  // namespace
}  // namespace ondrel::platform

namespace ondrel::platform {
namespace {

// Fullscreen and maximise act on the monitor holding the window's centre, and leaving them puts
// the earlier rectangle back; minimising takes the focus away; the clipboard grant is per window.
TEST_F(HostFixture, FullscreenMaximiseAndMinimiseFollowTheWindowsMonitor) {
    run([&](HeadlessHost& h) {
        ASSERT_TRUE(h.create_window({"main", "index.html", "Ondrel", 1200, 800, {}, true, {}}));
        ASSERT_TRUE(h.create_window({"ondrel-doc-1", "index.html#doc=docs", "Doc", 800, 600, {}, true, {}}));
        ASSERT_TRUE(h.set_window_outer("main", {2000, 100, 1000, 700}));
        ASSERT_TRUE(h.set_window_fullscreen("main", true));
        EXPECT_EQ(h.window("main")->outer, (Rect{1920, 0, 2560, 1440})) << "the second monitor's whole area";
        ASSERT_TRUE(h.set_window_fullscreen("main", false));
        EXPECT_EQ(h.window("main")->outer, (Rect{2000, 100, 1000, 700}));
        ASSERT_TRUE(h.set_window_maximized("ondrel-doc-1", true));
        EXPECT_EQ(h.window("ondrel-doc-1")->outer, (Rect{0, 0, 1920, 1080}));
        ASSERT_TRUE(h.set_window_maximized("ondrel-doc-1", false));
        EXPECT_EQ(h.window("ondrel-doc-1")->outer, (Rect{560, 240, 800, 600}));
        ASSERT_TRUE(h.set_window_minimized("ondrel-doc-1", true));
        ASSERT_TRUE(h.grant_clipboard_read("main", "ondrel://localhost"));
        EXPECT_FALSE(h.set_window_fullscreen("nenhuma", true));
    });
    auto doc = *host_->window("ondrel-doc-1");
    EXPECT_TRUE(doc.minimized);
    EXPECT_FALSE(doc.focused);
    EXPECT_EQ(host_->window("main")->clipboard_read_origin, "ondrel://localhost");
    EXPECT_FALSE(doc.clipboard_read_origin.has_value());
}

TEST_F(HostFixture, MonitorQueriesAnswerFailOrFindNoPrimary) {
    run([&](HeadlessHost& h) {
        ASSERT_TRUE(h.create_window({"main", "index.html", "Ondrel", 1200, 800, {}, true, {}}));
        ASSERT_TRUE(h.set_window_outer("main", {2000, 100, 1000, 700}));
    });
    auto primary = host_->primary_monitor();
    ASSERT_TRUE(primary && *primary);
    EXPECT_EQ((*primary)->name, "virtual-1");
    auto current = host_->current_monitor("main");
    ASSERT_TRUE(current && *current);
    EXPECT_EQ((*current)->name, "virtual-2");
    EXPECT_EQ(host_->available_monitors()->size(), 2u);
    EXPECT_FALSE(host_->current_monitor("nenhuma"));

    host_->set_monitor_queries(MonitorQueries::NoPrimary);
    primary = host_->primary_monitor();
    ASSERT_TRUE(primary);
    EXPECT_FALSE(primary->has_value());
    EXPECT_TRUE(host_->available_monitors());

    host_->set_monitor_queries(MonitorQueries::Fail);
    EXPECT_FALSE(host_->primary_monitor());
    EXPECT_FALSE(host_->available_monitors());
    EXPECT_FALSE(host_->current_monitor("main"));
}

}  // namespace
}  // namespace ondrel::platform

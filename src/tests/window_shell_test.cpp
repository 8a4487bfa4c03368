// The window shell in-process, on a headless host: where new windows go, the saved home-window
// state, the choice and arrangement of the slide show's screens, the clipboard grant decision,
// the window list and labels, and the tidying of font family names.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "platform/headless/headless_host.hpp"
#include "src/app_windows.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/commands/fonts/system_font_families.hpp"
#include "src/telas_da_apresentacao.hpp"
#include "src/webview_permissions.hpp"
#include "src/window_geometry.hpp"

namespace ondrel::app {
namespace {

using platform::HeadlessHost;
using platform::Monitor;
using platform::Rect;

std::unique_ptr<HeadlessHost> host_with(std::string_view monitors) {
    platform::HeadlessOptions options;
    options.use_stdio = false;
    options.monitors = *platform::parse_monitors(monitors);
    return std::move(*HeadlessHost::create(std::move(options)));
}

Monitor monitor(Rect area, Rect work, double scale) { return {"m", area, work, scale, true}; }

TEST(WindowGeometry, PlacementOnThePrimaryMonitor) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Monitor monitor;
        double w, h, x, y;
        bool whole;
    };
    const Case cases[] = {
        {"full hd", monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0), 1536, 832, 192, 104, false},
        {"small laptop: the height is lifted to 600", monitor({0, 0, 1366, 768}, {0, 0, 1366, 728}, 1.0), 1092.8, 600, 136.6, 64, false},
        {"area below the minimum caps it", monitor({0, 0, 800, 600}, {0, 0, 800, 600}, 1.0), 800, 600, 0, 0, false},
        {"scale 2", monitor({0, 0, 3840, 2160}, {0, 0, 3840, 2080}, 2.0), 1536, 832, 192, 104, false},
        {"monitor to the left", monitor({-1920, 0, 1920, 1080}, {-1920, 0, 1920, 1040}, 1.0), 1536, 832, -1728, 104, false},
        {"0 x 0 work area: whole monitor", monitor({0, 0, 1920, 1080}, {0, 0, 0, 0}, 1.0), 1536, 864, 192, 108, true},
        {"scale 0", monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 0.0), 1536, 832, 192, 104, false},
        {"scale -1", monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, -1.0), 1536, 832, 192, 104, false},
        {"scale NaN", monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, nan), 1536, 832, 192, 104, false},
        {"scale infinite", monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, inf), 1536, 832, 192, 104, false},
    };
    for (const Case& c : cases) {
        const WindowPlacement p = placement_on(c.monitor);
        EXPECT_NEAR(p.width, c.w, 1e-9) << c.name;
        EXPECT_NEAR(p.height, c.h, 1e-9) << c.name;
        EXPECT_NEAR(p.x, c.x, 1e-9) << c.name;
        EXPECT_NEAR(p.y, c.y, 1e-9) << c.name;
        EXPECT_EQ(p.whole_monitor, c.whole) << c.name;
        EXPECT_TRUE(std::isfinite(p.scale) && p.scale > 0) << c.name;
    }
}

TEST(WindowGeometry, StartupGeometryMovesTheWindowOrLeavesItOnAFailedQuery) {
    struct Case {
        const char* monitors;
        platform::MonitorQueries queries;
        Rect expected;
    };
    const Rect as_built{360, 140, 1200, 800};
    const Case cases[] = {
        {"1366x728", platform::MonitorQueries::Answer, {137, 64, 1093, 600}},
        {"3840x2080@2", platform::MonitorQueries::Answer, {384, 208, 3072, 1664}},
        {"1920x1080", platform::MonitorQueries::NoPrimary, as_built},
        {"1920x1080", platform::MonitorQueries::Fail, as_built},
    };
    for (const Case& c : cases) {
        auto host = host_with(c.monitors);
        ASSERT_TRUE(host->create_window({"main", "index.html", "Ondrel", 1200, 800, {}, true, {}}));
        host->set_window_outer("main", as_built);
        host->set_monitor_queries(c.queries);
        startup_geometry(*host, "main");
        EXPECT_EQ(host->window("main")->outer, c.expected) << c.monitors;
    }
}

TEST(WindowGeometry, SavedStateIsCompactJsonInFieldOrder) {
    EXPECT_EQ(window_state_json({-1920, 104, 1536, 832, false}).value(),
              R"({"x":-1920,"y":104,"width":1536,"height":832,"maximized":false})");
    EXPECT_EQ(window_state_json({0, 0, 4294967295u, 1, true}).value(),
              R"({"x":0,"y":0,"width":4294967295,"height":1,"maximized":true})");
}

MonitorInfo screen(std::optional<std::string> name, int32_t x, bool primary) {
    return {std::move(name), x, 0, 1920, 1080, 1.0, primary};
}

TEST(PresentationScreens, ChooseScreens) {
    const std::vector<MonitorInfo> one = {screen("a", 0, true)};
    const std::vector<MonitorInfo> two = {screen("a", 0, true), screen("b", 1920, false)};
    const std::vector<MonitorInfo> three = {screen("a", 0, true), screen("b", 1920, false), screen("c", 3840, false)};
    const std::vector<MonitorInfo> unnamed = {screen(std::nullopt, 0, true), screen(std::nullopt, 1920, false)};
    const MonitorKey unplugged{"z", 7680, 0};
    using Pair = std::optional<std::pair<size_t, size_t>>;
    struct Case {
        const char* name;
        const std::vector<MonitorInfo>* monitors;
        size_t current;
        std::optional<MonitorKey> presenter, audience;
        Pair expected;  // (audience, presenter)
    };
    const Case cases[] = {
        {"one monitor", &one, 0, {}, {}, std::nullopt},
        {"two, on the primary", &two, 0, {}, {}, Pair({1, 0})},
        {"two, on the secondary", &two, 1, {}, {}, Pair({0, 1})},
        {"three, on the primary: first non-primary", &three, 0, {}, {}, Pair({1, 0})},
        {"three, on the last", &three, 2, {}, {}, Pair({1, 2})},
        {"current out of range is limited to the last", &three, 9, {}, {}, Pair({1, 2})},
        {"presenter preference", &three, 0, MonitorKey{"c", 3840, 0}, {}, Pair({1, 2})},
        {"audience preference", &three, 0, {}, MonitorKey{"c", 3840, 0}, Pair({2, 0})},
        {"audience on the presenter's own monitor is ignored", &three, 1, {}, MonitorKey{"b", 1920, 0}, Pair({2, 1})},
        {"unplugged preferences match nothing", &two, 0, unplugged, unplugged, Pair({1, 0})},
        {"same name, other position is another monitor", &two, 0, MonitorKey{"b", 0, 0}, {}, Pair({1, 0})},
        {"unnamed monitors match by position", &unnamed, 0, MonitorKey{std::nullopt, 1920, 0}, {}, Pair({0, 1})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(choose_screens(*c.monitors, c.current, c.presenter, c.audience), c.expected) << c.name;
    }
    EXPECT_EQ(current_monitor_index(three, screen("c", 3840, false)), 2u);
    EXPECT_EQ(current_monitor_index(three, screen("c", 1, false)), 0u) << "nothing matches";
    EXPECT_EQ(current_monitor_index(three, std::nullopt), 0u);
    EXPECT_EQ(current_monitor_index({}, screen("a", 0, true)), 0u);
}

TEST(PresentationScreens, ArrangeAndRestore) {
    struct Case {
        bool swap;
        Rect presenter_outer, main_outer;
        const char* audience;
    };
    const Case cases[] = {
        {false, {0, 0, 1920, 1040}, {1920, 0, 1920, 1080}, "virtual-2"},
        {true, {1920, 0, 1920, 1080}, {0, 0, 1920, 1040}, "virtual-1"},
    };
    for (const Case& c : cases) {
        auto host = host_with("1920x1040,1920x1080+1920+0");
        ASSERT_TRUE(host->create_window({"main", "index.html", "Ondrel", 1200, 800, {}, true, {}}));
        startup_geometry(*host, "main");
        const Rect before = host->window("main")->outer;
        auto arranged = arrange_screens(*host, "main", std::nullopt, std::nullopt, c.swap);
        ASSERT_TRUE(arranged && *arranged) << arranged.error();
        EXPECT_EQ(serde::to_json_text(arrangement_json(**arranged)),
                  std::string(R"({"audience":{"name":")") + c.audience + R"(","x":)" + (c.swap ? "0" : "1920") +
                      R"(,"y":0},"presenter":{"name":")" + (c.swap ? "virtual-2" : "virtual-1") + R"(","x":)" +
                      (c.swap ? "1920" : "0") + R"(,"y":0},"origin_x":192,"origin_y":104,"was_maximized":false})");
        auto presenter = host->window(kPresenterLabel);
        ASSERT_TRUE(presenter);
        EXPECT_TRUE(presenter->visible && presenter->maximized);
        EXPECT_EQ(presenter->outer, c.presenter_outer) << c.swap;
        EXPECT_EQ(presenter->clipboard_read_origin, std::string(kAppOrigin));
        auto main = *host->window("main");
        EXPECT_TRUE(main.fullscreen && main.focused);
        EXPECT_EQ(main.outer, c.main_outer) << c.swap;

        ASSERT_TRUE(restore_window_geometry(*host, "main", before.x, before.y, false, false));
        main = *host->window("main");
        EXPECT_FALSE(main.fullscreen);
        EXPECT_EQ(main.outer, before);
        EXPECT_TRUE(host->window(kPresenterLabel)) << "the presenter view stays open";
    }
}

TEST(PresentationScreens, OneMonitorMovesNothingAndFailedQueriesAreErrors) {
    auto host = host_with("1920x1080");
    ASSERT_TRUE(host->create_window({"main", "index.html", "Ondrel", 1200, 800, {}, true, {}}));
    auto arranged = arrange_screens(*host, "main", std::nullopt, std::nullopt, true);
    ASSERT_TRUE(arranged);
    EXPECT_FALSE(arranged->has_value());
    EXPECT_FALSE(host->window(kPresenterLabel)) << "no presenter window with one monitor";

    auto label = open_presenter_view(*host, "main");
    ASSERT_EQ(label, std::string(kPresenterLabel));
    auto presenter = *host->window(kPresenterLabel);
    EXPECT_TRUE(presenter.visible);
    EXPECT_EQ(presenter.outer, (Rect{320, 140, 1280, 800})) << "centred on the only monitor";
    ASSERT_TRUE(host->focus_window("main"));
    ASSERT_EQ(open_presenter_view(*host, "main"), std::string(kPresenterLabel));
    EXPECT_TRUE(host->window(kPresenterLabel)->focused) << "a second call only focuses the window";
    EXPECT_EQ(host->windows().size(), 2u);

    host->set_monitor_queries(platform::MonitorQueries::Fail);
    EXPECT_EQ(listar_monitores(*host, "main").error(), "consulta de monitores falhou");
    EXPECT_EQ(arrange_screens(*host, "main", std::nullopt, std::nullopt, false).error(), "consulta de monitores falhou");
}

TEST(PresentationScreens, MonitorKeyArguments) {
    auto key = monitor_key_from_json(*serde::parse_json(R"({"name":null,"x":-1920,"y":0})"));
    ASSERT_TRUE(key);
    EXPECT_EQ(*key, (MonitorKey{std::nullopt, -1920, 0}));
    for (const char* bad : {R"([1,2])", R"({"name":1,"x":0,"y":0})", R"({"name":"a","y":0})",
                            R"({"name":"a","x":4294967296,"y":0})", R"({"name":"a","x":0.5,"y":0})"}) {
        EXPECT_FALSE(monitor_key_from_json(*serde::parse_json(bad))) << bad;
    }
}

TEST(WebviewPermissions, OnlyClipboardReadsOfTheAppsOwnOriginAreAllowed) {
    using K = PermissionKind;
    using S = PermissionState;
    struct Case {
        K kind;
        const char* uri;
        S expected;
    };
    const Case cases[] = {
        {K::ClipboardRead, "ondrel://localhost/index.html", S::Allow},
        {K::ClipboardRead, "ondrel://localhost", S::Allow},
        {K::ClipboardRead, "ONDREL://LocalHost/index.html#doc=docs", S::Allow},
        {K::ClipboardRead, "ondrel://localhost?x=1", S::Allow},
        {K::ClipboardRead, "ondrel://localhost.evil.example/", S::Default},
        {K::ClipboardRead, "ondrel://localhost@evil.example/", S::Default},
        {K::ClipboardRead, "ondrel://localhost:8080/", S::Default},
        {K::ClipboardRead, "https://localhost/", S::Default},
        {K::ClipboardRead, "index.html", S::Default},
        {K::ClipboardRead, "", S::Default},
        {K::Camera, "ondrel://localhost/index.html", S::Default},
        {K::Notifications, "ondrel://localhost/index.html", S::Default},
    };
    for (const Case& c : cases) EXPECT_EQ(decide_permission(c.kind, c.uri), c.expected) << c.uri;
}

TEST(AppWindows, ListOrderTitlesAndLabels) {
    std::vector<OpenWindowEntry> entries = {
        {"ondrel-b", "", false}, {"ondrel-a", "", false}, {"Zeta", "", false}, {"main", "", true}, {"mainx", "", false},
        {"ondrel-", "", false}, {"\xc3\xa9", "", false}};
    sort_open_windows(entries);
    std::vector<std::string> labels;
    for (const auto& e : entries) labels.push_back(e.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"main", "Zeta", "mainx", "ondrel-", "ondrel-a", "ondrel-b", "\xc3\xa9"}));

    auto host = host_with("1920x1080");
    ASSERT_TRUE(host->create_window({"main", "index.html", "Ondrel", 1200, 800, {}, true, {}}));
    std::set<std::string> made;
    for (int i = 0; i < 2; ++i) {
        auto label = open_new_window(*host);
        ASSERT_TRUE(label) << label.error();
        ASSERT_EQ(label->size(), 7u + 32u) << *label;
        EXPECT_TRUE(label->starts_with("ondrel-"));
        EXPECT_EQ(label->find_first_not_of("0123456789abcdef", 7), std::string::npos) << *label;
        EXPECT_EQ((*label)[7 + 12], '4') << "version nibble";
        EXPECT_NE(std::string("89ab").find((*label)[7 + 16]), std::string::npos) << "variant";
        auto w = host->window(*label);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->outer, (Rect{192, 108, 1536, 864})) << "placed by startup_geometry";
        EXPECT_EQ(w->clipboard_read_origin, std::string(kAppOrigin));
        made.insert(*label);
    }
    EXPECT_EQ(made.size(), 2u);
    ASSERT_TRUE(host->set_window_visible("main", false));
    auto listed = list_open_windows(*host);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].label, "main") << "hidden, still listed first";
    EXPECT_LT(listed[1].label, listed[2].label);

    EXPECT_EQ(set_window_title(*host, "x", "T").error(), "window 'x' não encontrada");
    EXPECT_EQ(focus_window(*host, "").error(), "window '' não encontrada");
    ASSERT_TRUE(host->set_window_minimized("main", true));
    ASSERT_TRUE(focus_window(*host, "main"));
    auto main = *host->window("main");
    EXPECT_TRUE(main.focused && main.minimized && !main.visible) << "focus only: neither restored nor shown";
}

TEST(SystemFonts, TidyFamilyNames) {
    struct Case {
        std::vector<std::string> in, out;
    };
    const Case cases[] = {
        {{"Noto Sans", "DejaVu Serif", "arial"}, {"arial", "DejaVu Serif", "Noto Sans"}},
        {{"DejaVu Sans", "dejavu sans", "DEJAVU SANS"}, {"DejaVu Sans"}},
        {{"   ", "", "\xe3\x80\x80", " Padded "}, {" Padded "}},
        {{"\xc3\x89tica", "\xc3\xa9tica", "Zed"}, {"Zed", "\xc3\x89tica"}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(tidy_family_names(c.in), c.out);
    const auto& once = system_font_families();
    EXPECT_EQ(&once, &system_font_families());
    EXPECT_EQ(once, tidy_family_names(read_installed_family_names()));
}

// The window and screen commands through the dispatcher: what the front end sends and reads back.
TEST(WindowCommands, ArgumentsAnswersAndErrors) {
    auto host = host_with("1920x1040,1920x1080+1920+0");
    ASSERT_TRUE(host->create_window({"main", "index.html", "Ondrel", 1200, 800, {}, true, {}}));
    commands::Dispatcher dispatcher([](std::function<void()> task) { task(); });
    auto invoke = [&](const std::string& command, const std::string& args, const std::string& window = "main") {
        platform::Invoke inv;
        inv.host = host.get();
        inv.message.command = command;
        inv.message.window_label = window;
        inv.message.args = *serde::parse_json(args);
        std::string answer = "(sem resposta)";
        inv.responder = platform::Responder(command, [&](platform::Reply r) {
            answer = (r.kind == platform::Reply::Kind::Error ? "error " : "ok ") + r.json;
        });
        EXPECT_TRUE(dispatcher.invoke_handler(inv)) << command;
        return answer;
    };
    struct Case {
        std::string command, args, expected;
    };
    const Case cases[] = {
        {"delete_pptx_image", R"({"path":"a.pptx","slideIdx":0,"shapeIdx":2})", "ok null"},
        {"window_set_title", R"({"label":null,"title":"Relatório"})", "ok null"},
        {"window_set_title", R"({"title":""})", "ok null"},
        {"window_set_title", R"({"label":"x","title":"T"})", R"(error "window 'x' não encontrada")"},
        {"window_focus", R"({"label":"main"})", "ok null"},
        {"window_focus", R"({"label":""})", R"(error "window '' não encontrada")"},
        {"window_list_open", "{}", R"(ok [{"label":"main","title":"","is_focused":true}])"},
        {"restore_presentation_screens", R"({"originX":10,"originY":20,"wasMaximized":false,"wasFullscreen":false})", "ok null"},
        {"list_presentation_monitors", "{}",
         R"(ok {"monitors":[{"name":"virtual-1","x":0,"y":0,"width":1920,"height":1040,"scale_factor":1.0,"primary":true},)"
         R"({"name":"virtual-2","x":1920,"y":0,"width":1920,"height":1080,"scale_factor":1.0,"primary":false}],"current":0})"},
        {"set_keep_in_tray", R"({"enabled":true})", R"(error)"},
    };
    for (const Case& c : cases) {
        const std::string answer = invoke(c.command, c.args);
        EXPECT_TRUE(answer.starts_with(c.expected)) << c.command << " " << c.args << " -> " << answer;
    }
    EXPECT_EQ(host->window("main")->outer, (Rect{10, 20, 1200, 800}));

    for (const auto& [command, args, key] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"delete_pptx_image", R"({"path":"a","slideIdx":-1,"shapeIdx":0})", "slideIdx"},
             {"delete_pptx_image", R"({"path":"a","slideIdx":0})", "shapeIdx"},
             {"arrange_presentation_screens", R"({"audience":{"name":"a"},"swap":false})", "audience"},
             {"arrange_presentation_screens", R"({"presenter":[0],"swap":false})", "presenter"},
             {"arrange_presentation_screens", R"({})", "swap"},
             {"restore_presentation_screens", R"({"originX":1.5,"originY":0,"wasMaximized":false,"wasFullscreen":false})", "originX"},
         }) {
        const std::string answer = invoke(command, args);
        EXPECT_TRUE(answer.starts_with("error ")) << command << " -> " << answer;
        EXPECT_NE(answer.find(key), std::string::npos) << command << " -> " << answer;
    }
    host->set_monitor_queries(platform::MonitorQueries::Fail);
    EXPECT_EQ(invoke("list_presentation_monitors", "{}"), R"(error "consulta de monitores falhou")");
}

}  // namespace
}  // namespace ondrel::app

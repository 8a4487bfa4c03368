#include "src/tray.hpp"

#include "src/launch_bookkeeping.hpp"
#include "src/state.hpp"

namespace ondrel::app {

Result<void, TextError> build_tray(platform::Host& host, const config::RgbaImage& icon) {
    platform::TraySpec tray;
    tray.id = "ondrel";
    tray.tooltip = "Ondrel";
    tray.menu = {{std::string(kTrayOpenItem), "Abrir Ondrel"}, {std::string(kTrayQuitItem), "Sair"}};
    if (!icon.rgba.empty()) {
        tray.icon_width = icon.width;
        tray.icon_height = icon.height;
        tray.icon_rgba.assign(icon.rgba.begin(), icon.rgba.end());
    }
    if (auto made = host.set_tray(std::move(tray)); !made) return made;
    host.state().emplace<TrayIcon>();
    return {};
}

void on_tray_event(platform::Host& host, const platform::TrayEvent& event) {
    using Kind = platform::TrayEvent::Kind;
    if (event.kind == Kind::Click) return show_home_window(host);
    if (event.kind != Kind::MenuItem) return;
    if (event.item_id == kTrayOpenItem) return show_home_window(host);
    if (event.item_id == kTrayQuitItem) {
        record_clean_exit(host.state());
        host.exit(0);
    }
}

void show_home_window(platform::Host& host) {
    if (!host.window("main")) return;
    [[maybe_unused]] auto shown = host.set_window_visible("main", true);
    [[maybe_unused]] auto restored = host.set_window_minimized("main", false);
    [[maybe_unused]] auto focused = host.focus_window("main");
}

bool closes_to_tray(const platform::StateRegistry& state) {
    const auto* keep = state.try_get<KeepInTray>();
    return keep != nullptr && keep->value.load() && state.has<TrayIcon>();
}

}  // namespace ondrel::app

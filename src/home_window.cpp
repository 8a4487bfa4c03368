#include "src/home_window.hpp"

#include <algorithm>

#include "src/launch_surface.hpp"

namespace ondrel::app {

std::string home_start_page(const ArgList& args) {
    const bool novo = std::find(args.begin() + std::min<size_t>(1, args.size()), args.end(), "--novo") != args.end();
    if (!novo) return "index.html";
    LaunchSurface surface = launch_surface_from_args(args, std::nullopt);
    if (surface == LaunchSurface::Mail) return "index.html";
    return "index.html#doc=" + std::string(launch_surface_name(surface));
}

Result<void, TextError> build_home_window(platform::Host& host, const ArgList& args) {
    platform::WindowSpec window;
    window.label = "main";
    window.url = home_start_page(args);
    window.title = "Ondrel";
    window.inner_width = 1200;
    window.inner_height = 800;
    window.min_inner_size = std::pair(900.0, 600.0);
    if (const auto* webview = host.state().try_get<WebviewDataDir>(); webview != nullptr) window.data_dir = webview->path;
    return host.create_window(window);
}

}  // namespace ondrel::app

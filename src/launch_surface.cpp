#include "src/launch_surface.hpp"

#include <array>
#include <string>

#include "core/text/ascii.hpp"
#include "platform/process.hpp"

namespace ondrel::app {

std::string_view launch_surface_name(LaunchSurface surface) {
    switch (surface) {
        case LaunchSurface::Docs: return "docs";
        case LaunchSurface::Sheets: return "sheets";
        case LaunchSurface::Slides: return "slides";
        case LaunchSurface::Mail: return "mail";
    }
    return "mail";
}

std::optional<LaunchSurface> surface_from_program_name(std::string_view path) {
    if (size_t sep = path.find_last_of("/\\"); sep != std::string_view::npos) path = path.substr(sep + 1);
    std::string stem = text::ascii_lower(path);
    while (stem.ends_with(".exe")) stem.resize(stem.size() - 4);
    if (stem.empty()) return std::nullopt;
    // Product names first, then the module words.
    static constexpr std::array<std::pair<std::string_view, LaunchSurface>, 7> kEndings = {{
        {"lumaro", LaunchSurface::Docs},
        {"tabrix", LaunchSurface::Sheets},
        {"sornel", LaunchSurface::Slides},
        {"docs", LaunchSurface::Docs},
        {"mail", LaunchSurface::Mail},
        {"sheets", LaunchSurface::Sheets},
        {"slides", LaunchSurface::Slides},
    }};
    for (const auto& [ending, surface] : kEndings) {
        if (stem.ends_with(ending)) return surface;
    }
    return std::nullopt;
}

LaunchSurface launch_surface_from_args(const ArgList& args, std::optional<std::string_view> executable_name) {
    constexpr std::string_view kOption = "--surface=";
    for (size_t i = 1; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (!arg.starts_with(kOption)) continue;
        arg.remove_prefix(kOption.size());
        for (auto s : {LaunchSurface::Docs, LaunchSurface::Sheets, LaunchSurface::Slides, LaunchSurface::Mail}) {
            if (arg == launch_surface_name(s)) return s;
        }
    }
    if (!args.empty()) {
        if (auto s = surface_from_program_name(args.front())) return *s;
    }
    if (executable_name) {
        if (auto s = surface_from_program_name(*executable_name)) return *s;
    }
    return LaunchSurface::Mail;
}

LaunchSurface current_launch_surface(const ArgList& process_args) {
    auto exe = platform::executable_path();
    std::optional<std::string> name;
    if (exe) name = exe->filename().string();
    return launch_surface_from_args(process_args, name ? std::optional<std::string_view>(*name) : std::nullopt);
}

}  // namespace ondrel::app

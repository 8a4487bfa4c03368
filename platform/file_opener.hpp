#pragma once
// Opening a file with the application the desktop registers for its type. The host keeps one
// FileOpener in its state; tests put their own in its place so that nothing is launched.
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace ondrel::platform {

using OpenFile = std::function<std::expected<void, std::string>(const std::filesystem::path&)>;

struct FileOpener {
    OpenFile open;
};

// Starts xdg-open on the path, without a shell and with its output sent nowhere (the headless
// host's standard output carries the IPC lines), and returns at once; the error text of a start
// that failed.
std::expected<void, std::string> open_with_default_app(const std::filesystem::path& path);

// The host's opener, or xdg-open when none is registered.
template <class State>
OpenFile file_opener_of(State& state) {
    if (const auto* registered = state.template try_get<FileOpener>()) return registered->open;
    return open_with_default_app;
}

}  // namespace ondrel::platform

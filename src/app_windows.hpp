#pragma once
// The application's windows as the front end manages them: titles, focus, the list of open
// windows, new empty windows with fresh labels. Errors are the texts the front end shows.
#include <array>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.hpp"
#include "serde/json.hpp"

namespace ondrel::app {

// 16 bytes of the system's random source shaped as a version-4 UUID; none when the source fails.
std::optional<std::array<unsigned char, 16>> random_uuid_v4();
// The 32 lower-case hexadecimal digits of the bytes, in order, without hyphens.
std::string uuid_hex(std::span<const unsigned char, 16> bytes);

// "window '<label>' não encontrada", the label as passed.
std::string window_not_found(std::string_view label);

std::expected<void, std::string> set_window_title(platform::Host& host, std::string_view label, std::string_view title);
// Only the focus: a minimised or hidden window stays as it is.
std::expected<void, std::string> focus_window(platform::Host& host, std::string_view label);

struct OpenWindowEntry {
    std::string label;
    std::string title;
    bool is_focused = false;
};
// "main" first, then the others in the byte order of their labels; hidden windows included.
void sort_open_windows(std::vector<OpenWindowEntry>& entries);
std::vector<OpenWindowEntry> list_open_windows(const platform::Host& host);
serde::Json open_windows_json(const std::vector<OpenWindowEntry>& entries);

// A new window on "index.html" labelled "ondrel-" + a fresh UUID, placed by startup_geometry and
// given the clipboard grant; answers its label.
std::expected<std::string, std::string> open_new_window(platform::Host& host);

}  // namespace ondrel::app

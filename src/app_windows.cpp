#include "src/app_windows.hpp"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>

#include "src/pasta_de_dados.hpp"
#include "src/webview_permissions.hpp"
#include "src/window_geometry.hpp"

namespace ondrel::app {

std::optional<std::array<unsigned char, 16>> random_uuid_v4() {
    std::array<unsigned char, 16> bytes{};
    for (size_t got = 0; got < bytes.size();) {
        const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        got += static_cast<size_t>(n);
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    return bytes;
}

std::string uuid_hex(std::span<const unsigned char, 16> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

std::string window_not_found(std::string_view label) { return "window '" + std::string(label) + "' não encontrada"; }

std::expected<void, std::string> set_window_title(platform::Host& host, std::string_view label, std::string_view title) {
    if (!host.window(label)) return std::unexpected(window_not_found(label));
    if (auto set = host.set_window_title(label, title); !set) return std::unexpected(set.error().message());
    return {};
}

std::expected<void, std::string> focus_window(platform::Host& host, std::string_view label) {
    if (!host.window(label)) return std::unexpected(window_not_found(label));
    if (auto focused = host.focus_window(label); !focused) return std::unexpected(focused.error().message());
    return {};
}

void sort_open_windows(std::vector<OpenWindowEntry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const OpenWindowEntry& a, const OpenWindowEntry& b) {
        const bool a_main = a.label == "main";
        const bool b_main = b.label == "main";
        if (a_main != b_main) return a_main;
        return a.label < b.label;  // std::string compares as unsigned bytes
    });
}

std::vector<OpenWindowEntry> list_open_windows(const platform::Host& host) {
    std::vector<OpenWindowEntry> entries;
    for (const platform::WindowState& w : host.windows()) entries.push_back({w.label, w.title, w.focused});
    sort_open_windows(entries);
    return entries;
}

serde::Json open_windows_json(const std::vector<OpenWindowEntry>& entries) {
    serde::Json list = serde::Json::array();
    for (const OpenWindowEntry& e : entries) {
        serde::Json j = serde::Json::object_as_written();
        j.push_member("label", e.label);
        j.push_member("title", e.title);
        j.push_member("is_focused", e.is_focused);
        list.push_back(std::move(j));
    }
    return list;
}

std::expected<std::string, std::string> open_new_window(platform::Host& host) {
    auto uuid = random_uuid_v4();
    if (!uuid) return std::unexpected("não foi possível gerar o rótulo da janela: fonte de aleatoriedade do sistema indisponível");
    platform::WindowSpec request;
    request.label = "ondrel-" + uuid_hex(*uuid);
    request.url = "index.html";
    request.title = "Ondrel";
    request.inner_width = 1280;
    request.inner_height = 800;
    if (const auto* webview = host.state().try_get<WebviewDataDir>(); webview != nullptr) request.data_dir = webview->path;
    if (auto built = host.create_window(request); !built) return std::unexpected(built.error().message());
    startup_geometry(host, request.label);
    grant_clipboard_permission(host, request.label);
    return request.label;
}

}  // namespace ondrel::app

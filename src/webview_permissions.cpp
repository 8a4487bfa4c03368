#include "src/webview_permissions.hpp"

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"

namespace ondrel::app {

namespace {

constexpr std::string_view kPermissionsTarget = "ondrel_lib::webview_permissions";

// "scheme://authority" of an absolute address, lower-cased; empty when the address has none or
// carries user information ("ondrel://localhost@elsewhere" must not pass for the app's origin).
std::string origin_of(std::string_view uri) {
    const size_t scheme_end = uri.find("://");
    if (scheme_end == std::string_view::npos || scheme_end == 0) return {};
    const size_t authority_end = uri.find_first_of("/?#", scheme_end + 3);
    const std::string_view origin = uri.substr(0, authority_end);
    if (origin.find('@') != std::string_view::npos || origin.size() == scheme_end + 3) return {};
    return text::ascii_lower(origin);
}

}  // namespace

PermissionState decide_permission(PermissionKind kind, std::string_view uri, std::string_view app_origin) {
    if (kind != PermissionKind::ClipboardRead) return PermissionState::Default;
    const std::string origin = origin_of(uri);
    if (origin.empty() || origin != text::ascii_lower(app_origin)) return PermissionState::Default;
    return PermissionState::Allow;
}

void grant_clipboard_permission(platform::Host& host, std::string_view label) {
    if (auto granted = host.grant_clipboard_read(label, kAppOrigin); !granted) {
        log::warn(kPermissionsTarget, "with_webview indisponível — clipboard auto-grant ignorado", {{"err", granted.error().message()}});
    }
}

}  // namespace ondrel::app

#pragma once
// Desktop notifications through the freedesktop Notifications service on the session bus
// ("org.freedesktop.Notifications"). The notification is handed over and left to the desktop:
// whether it is shown, grouped or dismissed is not reported back.
#include <expected>
#include <string>
#include <string_view>

namespace ondrel::platform {

// Raises one notification with the application's name, the title and the body as given, every
// other setting at the server's default. Fails with the D-Bus error text when there is no session
// bus or the service refuses.
std::expected<void, std::string> show_desktop_notification(std::string_view title, std::string_view body);

}  // namespace ondrel::platform

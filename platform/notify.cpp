#include "platform/notify.hpp"

#include <gio/gio.h>

#include <memory>

namespace ondrel::platform {

namespace {

constexpr int kCallTimeoutMs = 10000;

struct NotifyBusUnref {
    void operator()(gpointer bus) const { g_object_unref(bus); }
};

// The error's text; frees it.
std::string notify_error_text(GError* error) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "erro desconhecido do D-Bus";
    if (error != nullptr) g_error_free(error);
    return text;
}

}  // namespace

std::expected<void, std::string> show_desktop_notification(std::string_view title, std::string_view body) {
    GError* error = nullptr;
    std::unique_ptr<void, NotifyBusUnref> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus) return std::unexpected(notify_error_text(error));
    const std::string summary(title);
    const std::string text(body);
    GVariant* reply = g_dbus_connection_call_sync(
        static_cast<GDBusConnection*>(bus.get()), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.Notifications", "Notify",
        g_variant_new("(susssasa{sv}i)", "Ondrel", 0u, "", summary.c_str(), text.c_str(), nullptr, nullptr, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    if (reply == nullptr) return std::unexpected(notify_error_text(error));
    g_variant_unref(reply);
    return {};
}

}  // namespace ondrel::platform

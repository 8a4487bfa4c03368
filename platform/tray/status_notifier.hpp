#pragma once
// The tray icon on a Linux desktop: a StatusNotifierItem ("org.kde.StatusNotifierItem") with a
// "com.canonical.dbusmenu" menu, exported on the session bus and registered with the desktop's
// "org.kde.StatusNotifierWatcher". The left click arrives as Activate, the menu opens on the
// secondary button, a chosen item as a dbusmenu "clicked" event. Everything runs on a thread of
// its own with its own GLib main context; events reach the caller through the callback, on that
// thread.
#include <functional>
#include <memory>

#include "core/result.hpp"
#include "platform/host.hpp"

namespace ondrel::platform {

class StatusNotifier {
public:
    using EventSink = std::function<void(const TrayEvent&)>;

    // Fails when there is no session bus, or no watcher accepts the item: the caller then goes on
    // without a desktop tray icon.
    static Result<std::unique_ptr<StatusNotifier>, TextError> start(const TraySpec& tray, EventSink sink);
    ~StatusNotifier();
    StatusNotifier(const StatusNotifier&) = delete;
    StatusNotifier& operator=(const StatusNotifier&) = delete;

    struct State;

private:
    explicit StatusNotifier(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace ondrel::platform

#pragma once
// Small pieces of managed state that the shell registers at start-up.
#include <atomic>

namespace ondrel::app {

// Set when the user accepted a restart to install a downloaded update.
struct RestartForUpdate {
    std::atomic<bool> value{false};
};

// Whether closing the home window hides it to the tray instead of closing it.
struct KeepInTray {
    std::atomic<bool> value{false};
};

}  // namespace ondrel::app

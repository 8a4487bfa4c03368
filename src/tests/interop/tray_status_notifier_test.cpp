// The desktop tray icon against a StatusNotifierWatcher of Debian's python3 (python3-dbus) on a
// private session bus (dbus-run-session): the item registers, its properties and menu read back,
// Activate shows the hidden home window and the menu's "Sair" ends the process with status 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/tests/temp_dir.hpp"
#include "serde/json.hpp"
#include "src/tests/interop/shell_capture.hpp"

namespace ondrel::app {
namespace {

using testing::run_and_capture;

TEST(TrayStatusNotifier, RegistersReadsBackAndAnswersTheDesktop) {
    ondrel::testing::TempDir home;
    const std::filesystem::path script = std::filesystem::path(ONDREL_SOURCE_DIR) / "src/tests/interop/sni_watcher.py";
    const std::filesystem::path lumaro = std::filesystem::path(ONDREL_BINARY_DIR) / "src/lumaro";
    // Only the watcher's last line is JSON; the paths are ours, without quotes in them.
    const std::string out = run_and_capture("env -u DBUS_SESSION_BUS_ADDRESS dbus-run-session -- /usr/bin/python3 '" +
                                            script.string() + "' '" + lumaro.string() + "' '" + home.path().string() +
                                            "' 2>/dev/null | tail -n 1");
    auto seen = serde::parse_json(out);
    ASSERT_TRUE(seen && seen->is_object()) << out;
    const serde::Json& s = *seen;
    ASSERT_EQ(s.find("error"), nullptr) << out;
    EXPECT_TRUE(s["registered"].get_string().value_or("").starts_with("org.kde.StatusNotifierItem-")) << out;
    EXPECT_EQ(s["owner_matches"].get_bool(), true) << out;
    EXPECT_EQ(s["title"].get_string(), "Ondrel");
    EXPECT_EQ(s["tooltip"].get_string(), "Ondrel");
    EXPECT_EQ(s["menu_path"].get_string(), "/MenuBar");
    EXPECT_EQ(s["item_is_menu"].get_bool(), false) << "the left click activates, the menu is secondary";
    ASSERT_EQ(s["labels"].size(), 2u) << out;
    EXPECT_EQ(s["labels"][size_t{0}].get_string(), "Abrir Ondrel");
    EXPECT_EQ(s["labels"][size_t{1}].get_string(), "Sair");
    ASSERT_EQ(s["pixmaps"].size(), 1u) << "the configured icon travels as a pixmap: " << out;
    const auto& pixmap = s["pixmaps"][size_t{0}];
    EXPECT_EQ(pixmap[size_t{2}].get_u64(), pixmap[size_t{0}].get_u64().value_or(0) * pixmap[size_t{1}].get_u64().value_or(0) * 4);
    EXPECT_EQ(s["tray_notice"]["status_notifier"].get_bool(), true) << out;
    EXPECT_EQ(s["hidden"].get_bool(), true) << out;
    EXPECT_EQ(s["shown_by_activate"].get_bool(), true) << out;
    EXPECT_EQ(s["exit_code"].get_i64(), 0) << out;
}

}  // namespace
}  // namespace ondrel::app

// Desktop entry files: Exec arguments quoted so the launcher runs exactly the path it was given,
// the key file's escaping on top, control characters never written, and the autostart entry
// switched on and off in a temporary configuration folder.
#include <gtest/gtest.h>

#include <fstream>

#include "core/tests/temp_dir.hpp"
#include "platform/autostart.hpp"
#include "platform/desktop_entry.hpp"

namespace ondrel::platform {
namespace {
namespace fs = std::filesystem;

TEST(DesktopEntryExec, ArgumentQuotingAndKeyEscaping) {
    struct Case {
        std::string argument, exec_argument, stored;  // after quoting; as the file stores it
    };
    const std::vector<Case> cases = {
        {"/opt/ondrel/lumaro", "/opt/ondrel/lumaro", "/opt/ondrel/lumaro"},
        {"/home/ana/Meus Programas/lumaro", "\"/home/ana/Meus Programas/lumaro\"", "\"/home/ana/Meus Programas/lumaro\""},
        {"/opt/a\"b", "\"/opt/a\\\"b\"", "\"/opt/a\\\\\"b\""},
        {"/opt/$HOME/x", "\"/opt/\\$HOME/x\"", "\"/opt/\\\\$HOME/x\""},
        {"/opt/a`id`", "\"/opt/a\\`id\\`\"", "\"/opt/a\\\\`id\\\\`\""},
        {"/opt/100%/x", "/opt/100%%/x", "/opt/100%%/x"},
        {"/opt/50% off", "\"/opt/50%% off\"", "\"/opt/50%% off\""},
        {"/opt/a\\b", "\"/opt/a\\\\b\"", "\"/opt/a\\\\\\\\b\""},
        {"/opt/Ação/lumaro", "/opt/Ação/lumaro", "/opt/Ação/lumaro"},
        {"", "\"\"", "\"\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quote_exec_argument(c.argument), c.exec_argument) << c.argument;
        EXPECT_EQ(escape_key_value(quote_exec_argument(c.argument)), c.stored) << c.argument;
    }
    EXPECT_EQ(exec_line({"/opt/a b/lumaro", "--surface=docs", "%f"}), "\"/opt/a b/lumaro\" --surface=docs %%f");
}

TEST(DesktopEntryExec, ControlCharactersAreNeverWritten) {
    for (const std::string& bad : std::vector<std::string>{"/tmp/a\nExec=rm -rf ~", "/tmp/a\rb", "/tmp/a\tb", "/tmp/a\x7f"}) {
        EXPECT_EQ(exec_line({"/opt/lumaro", bad}), std::nullopt);
        auto text = desktop_entry_text({{"Desktop Entry", {{"Type", "Application"}, {"Name", bad}}}});
        EXPECT_FALSE(text);
    }
    ondrel::testing::TempDir dir;
    auto written = write_desktop_entry(dir / "x.desktop", {{"Desktop Entry", {{"Name", "a\nExec=evil"}}}});
    EXPECT_FALSE(written);
    EXPECT_FALSE(fs::exists(dir / "x.desktop"));
}

TEST(Autostart, SwitchedOnAndOffAndHiddenEntries) {
    ondrel::testing::TempDir config;
    EXPECT_EQ(autostart_enabled(config.path(), "ondrel"), false);
    ASSERT_TRUE(set_autostart_enabled(config.path(), "ondrel", "Ondrel", "/opt/Meu Ondrel/lumaro", true));
    EXPECT_EQ(autostart_enabled(config.path(), "ondrel"), true);
    EXPECT_NE(ondrel::testing::read_file(config / "autostart" / "ondrel.desktop").find("Exec=\"/opt/Meu Ondrel/lumaro\"\n"),
              std::string::npos);
    ASSERT_TRUE(set_autostart_enabled(config.path(), "ondrel", "Ondrel", "/opt/lumaro", false));
    EXPECT_EQ(autostart_enabled(config.path(), "ondrel"), false);
    ASSERT_TRUE(set_autostart_enabled(config.path(), "ondrel", "Ondrel", "/opt/lumaro", false));  // already off

    struct Case {
        std::string text;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {"[Desktop Entry]\nType=Application\nHidden=true\n", false},
        {"[Desktop Entry]\nHidden = true\nExec=x\n", false},
        {"[Desktop Entry]\nHidden=false\n", true},
        {"[Desktop Entry]\nX-Hidden=true\n", true},
        {"[Desktop Entry]\nExec=x\n[Desktop Action a]\nHidden=true\n", true},
    };
    for (const Case& c : cases) {
        std::ofstream(config / "autostart" / "ondrel.desktop") << c.text;
        EXPECT_EQ(autostart_enabled(config.path(), "ondrel"), c.enabled) << c.text;
    }
}

}  // namespace
}  // namespace ondrel::platform

// The entries we write pass desktop-file-validate (desktop-file-utils), also with program paths
// that need every kind of quoting.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/tests/temp_dir.hpp"
#include "platform/autostart.hpp"
#include "platform/desktop_entry.hpp"

namespace ondrel::platform {
namespace {

std::pair<int, std::string> run_validate(const std::filesystem::path& file) {
    std::string out;
    FILE* pipe = ::popen(("desktop-file-validate '" + file.string() + "' 2>&1").c_str(), "r");
    if (!pipe) return {-1, "popen"};
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    return {::pclose(pipe), out};
}

TEST(DesktopEntryValidate, AutostartEntriesWithAwkwardPaths) {
    ondrel::testing::TempDir config;
    for (const char* program : {"/opt/ondrel/lumaro", "/home/ana/Meus Programas/lumaro", "/opt/a\"b$c`d/x", "/opt/100% certo/x",
                                "/opt/a\\b/Ação"}) {
        ASSERT_TRUE(set_autostart_enabled(config.path(), "ondrel", "Ondrel", program, true));
        auto [status, output] = run_validate(config / "autostart" / "ondrel.desktop");
        EXPECT_EQ(status, 0) << program << "\n" << output;
        EXPECT_EQ(output, "") << program;
    }
}

}  // namespace
}  // namespace ondrel::platform

// desktop_notify against a notification server of Debian's python3 (python3-dbus) on a private
// session bus, and with nobody owning the service.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/tests/temp_dir.hpp"
#include "serde/json.hpp"
#include "src/tests/interop/shell_capture.hpp"

namespace ondrel::app {
namespace {

using testing::run_and_capture;

const std::filesystem::path kLumaro = std::filesystem::path(ONDREL_BINARY_DIR) / "src/lumaro";

TEST(DesktopNotify, TheServerReceivesEveryTitleAndBodyUnchanged) {
    ondrel::testing::TempDir home;
    const auto script = std::filesystem::path(ONDREL_SOURCE_DIR) / "src/tests/interop/notify_server.py";
    // Three calls: two alike (no merging), one with empty texts; then one without a body.
    const std::string calls =
        R"([{"title":"Lembrete","body":"Reunião às 10h"},{"title":"Lembrete","body":"Reunião às 10h"},)"
        R"({"title":"","body":""},{"title":"só título"}])";
    const std::string out =
        run_and_capture("env -u DBUS_SESSION_BUS_ADDRESS dbus-run-session -- /usr/bin/python3 '" + script.string() + "' '" +
                kLumaro.string() + "' '" + home.path().string() + "' '" + calls + "' 2>/dev/null | tail -n 1");
    auto seen = serde::parse_json(out);
    ASSERT_TRUE(seen && seen->is_object()) << out;
    const serde::Json& notes = (*seen)["notifications"];
    ASSERT_EQ(notes.size(), 3u) << out;
    EXPECT_EQ(notes[size_t{0}]["title"].get_string(), "Lembrete");
    EXPECT_EQ(notes[size_t{0}]["body"].get_string(), "Reunião às 10h");
    EXPECT_EQ(notes[size_t{0}]["actions"].get_u64(), 0u);
    EXPECT_EQ(notes[size_t{0}]["timeout"].get_i64(), -1);
    EXPECT_EQ(notes[size_t{1}]["body"].get_string(), "Reunião às 10h");
    EXPECT_EQ(notes[size_t{2}]["title"].get_string(), "");
    const serde::Json& answers = (*seen)["answers"];
    ASSERT_EQ(answers.size(), 4u) << out;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(answers[i]["status"].get_i64(), 0) << out;
        EXPECT_EQ(answers[i]["out"].get_string(), "null") << out;
    }
    EXPECT_NE(answers[size_t{3}]["status"].get_i64(), 0);
    EXPECT_EQ(answers[size_t{3}]["err"].get_string(),
              "invalid args `body` for command `desktop_notify`: command desktop_notify missing required key body");
}

TEST(DesktopNotify, WithoutAServerTheBusErrorIsTheAnswer) {
    ondrel::testing::TempDir home;
    const std::string out = run_and_capture("env -u DBUS_SESSION_BUS_ADDRESS HOME='" + home.path().string() + "' XDG_DATA_HOME='" +
                                    home.path().string() + "/data' XDG_STATE_HOME='" + home.path().string() +
                                    "/state' dbus-run-session -- '" + kLumaro.string() +
                                    R"(' invoke desktop_notify '{"title":"t","body":"b"}' 2>&1)");
    EXPECT_NE(out.find("org.freedesktop.Notifications"), std::string::npos) << out;
    EXPECT_EQ(out.find("null"), std::string::npos) << out;
}

}  // namespace
}  // namespace ondrel::app

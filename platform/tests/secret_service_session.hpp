#pragma once
// A private Secret Service for the tests: a D-Bus daemon of our own (no service activation, so
// nothing else answers) and gnome-keyring-daemon unlocked with a throwaway password, both in a
// temporary folder. The test process talks to it through DBUS_SESSION_BUS_ADDRESS, the variable
// every D-Bus client reads.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/secrets/credential_store.hpp"
#include "platform/tests/test_process.hpp"

namespace ondrel::testing_support {

class SecretServiceSession {
public:
    // Empty error text on success.
    std::string start() {
        folder_ = make_temp_dir("ondrel-keyring");
        if (folder_.empty()) return "não foi possível criar pasta temporária";
        const auto socket = folder_ / "bus";
        const auto config = folder_ / "bus.conf";
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                 "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>unix:path="
                              << socket.string()
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        bus_ = PeerProcess::start({"dbus-daemon", "--nofork", "--config-file=" + config.string()}, {},
                                  folder_ / "dbus.log");
        if (!bus_.running()) return "dbus-daemon não iniciou";
        if (!wait_until([&] { return std::filesystem::exists(socket); }, std::chrono::seconds(30))) {
            return "dbus-daemon não abriu " + socket.string();
        }
        address_ = "unix:path=" + socket.string();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
        std::filesystem::create_directories(folder_ / "data");
        std::filesystem::create_directories(folder_ / "run");
        ::chmod((folder_ / "run").c_str(), 0700);
        return start_keyring();
    }

    // A new gnome-keyring-daemon on the same bus, as after the desktop restarted it; the clients'
    // sessions with the old one are gone.
    std::string restart_keyring() {
        keyring_.stop();
        return start_keyring();
    }

    std::string start_keyring() {
        const std::string unlock_password = "senha-do-chaveiro-de-teste";
        keyring_ = PeerProcess::start(
            {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
            {"DBUS_SESSION_BUS_ADDRESS=" + address_, "HOME=" + folder_.string(),
             "XDG_DATA_HOME=" + (folder_ / "data").string(), "XDG_RUNTIME_DIR=" + (folder_ / "run").string()},
            folder_ / "keyring.log", &unlock_password);
        if (!keyring_.running()) return "gnome-keyring-daemon não iniciou";
        // Ready when a lookup is answered (an absent entry is an answer). A loaded machine can take
        // many seconds to start the daemon; the wait only runs long when it never answers.
        const bool ready = wait_until(
            [] { return platform::secrets::load_secret("ondrel-test-probe", "probe").has_value(); },
            std::chrono::seconds(60));
        if (!ready) return "gnome-keyring-daemon não respondeu no barramento";
        return {};
    }

    ~SecretServiceSession() {
        keyring_.stop();
        bus_.stop();
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    const std::string& address() const { return address_; }

private:
    std::filesystem::path folder_;
    std::string address_;
    PeerProcess bus_;
    PeerProcess keyring_;
};

// A suite whose tests share one private Secret Service, started once.
class SecretServiceSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        session_ = new SecretServiceSession();
        startup_error_ = new std::string(session_->start());
    }
    static void TearDownTestSuite() {
        delete session_;
        delete startup_error_;
    }
    void SetUp() override { ASSERT_EQ(*startup_error_, "") << "o Secret Service de teste não subiu"; }

    static inline SecretServiceSession* session_ = nullptr;
    static inline std::string* startup_error_ = nullptr;
};

// Runs one disabled test of this executable in a child process whose session bus does not exist
// (a process makes its bus connection once, so the case needs a process of its own), with the
// extra environment given; fails the calling test unless the child ran and passed.
inline void run_without_session_bus(const std::string& test_name, const std::filesystem::path& folder,
                                    std::vector<std::string> environment = {}) {
    const auto log = folder / "child.log";
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (folder / "no-such-bus").string());
    auto child = PeerProcess::start(
        {"/proc/self/exe", "--gtest_also_run_disabled_tests", "--gtest_filter=" + test_name}, environment, log);
    ASSERT_TRUE(child.running());
    int status = -1;
    const bool ended =
        wait_until([&] { return ::waitpid(child.pid(), &status, WNOHANG) == child.pid(); }, std::chrono::seconds(30));
    std::ifstream in(log);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(ended) << output;
    child.forget();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace ondrel::testing_support

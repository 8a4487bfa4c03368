// File associations on a freedesktop desktop, in temporary XDG folders: xdg-mime and gio name our
// hidden entry as the default after registering and the earlier program after undoing, the entry
// passes desktop-file-validate, the desktop's own list overrides us, and extensions sharing a MIME
// type share the default.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "core/tests/temp_dir.hpp"
#include "platform/desktop_associations.hpp"
#include "src/file_associations.hpp"

namespace ondrel::app {
namespace {
namespace fs = std::filesystem;

std::string desktop_tool_output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return "(popen)";
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

constexpr std::string_view kDocxMime = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

// The variables the desktop tools read, put back when the test ends so that later tests in this
// process see the real ones.
constexpr std::array<const char*, 6> kDesktopVariables = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS",
                                                          "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP"};

class DesktopAssociations : public ::testing::Test {
protected:
    ~DesktopAssociations() override {
        for (std::size_t i = 0; i < kDesktopVariables.size(); ++i) {
            if (saved_[i]) {
                ::setenv(kDesktopVariables[i], saved_[i]->c_str(), 1);
            } else {
                ::unsetenv(kDesktopVariables[i]);
            }
        }
    }
    DesktopAssociations() {
        for (std::size_t i = 0; i < kDesktopVariables.size(); ++i) {
            if (const char* value = std::getenv(kDesktopVariables[i])) saved_[i] = value;
        }
        ::setenv("HOME", home_.path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (home_ / "none").c_str(), 1);  // no system entries in the answers
        ::setenv("XDG_CONFIG_DIRS", (home_ / "none").c_str(), 1);
        ::setenv("XDG_CURRENT_DESKTOP", "X-Teste", 1);
        fs::create_directories(home_ / "data" / "applications");
        // The program that owns .docx before us.
        std::ofstream(home_ / "data" / "applications" / "outro-editor.desktop")
            << "[Desktop Entry]\nType=Application\nName=Outro\nExec=/bin/true %f\nMimeType=" << kDocxMime << ";\n";
        // gio only lists entries whose program exists and can run.
        fs::create_directories(program_.parent_path());
        std::ofstream(program_) << "#!/bin/sh\n";
        fs::permissions(program_, fs::perms::owner_all);
    }

    std::expected<FileAssociationEntry, std::string> set(std::string_view ext, std::string_view prog_id, bool enabled) {
        return set_file_associations(registry_, program_, ext, prog_id, std::nullopt, enabled);
    }
    std::string xdg_default(std::string_view mime) { return desktop_tool_output("xdg-mime query default " + std::string(mime)); }

    std::array<std::optional<std::string>, kDesktopVariables.size()> saved_;
    ondrel::testing::TempDir home_;
    fs::path program_ = home_ / "Meu $Ondrel" / "lumaro";
    platform::DesktopAssociationRegistry registry_{home_ / "hive.json",
                                                   {home_ / "data", home_ / "config", "x-teste"},
                                                   association_classes()};
};

TEST_F(DesktopAssociations, RegisterAndUndoSeenByTheDesktopTools) {
    ASSERT_EQ(desktop_tool_output("xdg-mime default outro-editor.desktop " + std::string(kDocxMime)), "");
    ASSERT_EQ(xdg_default(kDocxMime), "outro-editor.desktop");

    auto on = set(".DOCX", "Lumaro.docx", true);
    ASSERT_TRUE(on) << on.error();
    EXPECT_TRUE(on->associated);
    EXPECT_FALSE(on->overridden_by_user_choice);
    EXPECT_EQ(xdg_default(kDocxMime), "ondrel-lumaro-docx.desktop");
    EXPECT_NE(desktop_tool_output("gio mime " + std::string(kDocxMime)).find("ondrel-lumaro-docx.desktop"), std::string::npos);
    const fs::path entry = home_ / "data" / "applications" / "ondrel-lumaro-docx.desktop";
    EXPECT_EQ(desktop_tool_output("desktop-file-validate '" + entry.string() + "'"), "");
    const std::string text = ondrel::testing::read_file(entry);
    EXPECT_NE(text.find("Exec=\"" + (home_ / "Meu \\\\$Ondrel" / "lumaro").string() + "\" %f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("NoDisplay=true\n"), std::string::npos) << text;

    auto off = set("docx", "Lumaro.docx", false);
    ASSERT_TRUE(off) << off.error();
    EXPECT_FALSE(off->associated);
    EXPECT_EQ(xdg_default(kDocxMime), "outro-editor.desktop");
    EXPECT_FALSE(fs::exists(entry));
}

TEST_F(DesktopAssociations, DesktopOwnListOverridesUs) {
    ASSERT_TRUE(set("docx", "Lumaro.docx", true));
    fs::create_directories(home_ / "config");
    std::ofstream(home_ / "config" / "x-teste-mimeapps.list")
        << "[Default Applications]\n" << kDocxMime << "=outro-editor.desktop;\n";
    auto entries = file_association_entries(registry_);
    EXPECT_TRUE(entries[0].associated);
    EXPECT_TRUE(entries[0].overridden_by_user_choice);
    EXPECT_EQ(xdg_default(kDocxMime), "outro-editor.desktop");

    std::ofstream(home_ / "config" / "x-teste-mimeapps.list")
        << "[Default Applications]\n" << kDocxMime << "=ondrel-lumaro-docx.desktop;\n";
    EXPECT_FALSE(file_association_entries(registry_)[0].overridden_by_user_choice);
}

TEST_F(DesktopAssociations, SharedMimeTypeSharesTheDefaultAndOtherKeysStay) {
    fs::create_directories(home_ / "config");
    std::ofstream(home_ / "config" / "mimeapps.list") << "[Added Associations]\ntext/plain=outro-editor.desktop;\n\n"
                                                      << "[Default Applications]\nimage/png=visor.desktop;\n";
    ASSERT_TRUE(set("sqlite", "Tabrix.sqlite", true));
    for (const auto& e : file_association_entries(registry_)) {
        if (e.ext == "sqlite" || e.ext == "sqlite3" || e.ext == "db") {
            EXPECT_TRUE(e.associated) << e.ext;
        } else {
            EXPECT_FALSE(e.associated) << e.ext;
        }
    }
    EXPECT_EQ(xdg_default("application/vnd.sqlite3"), "ondrel-tabrix-sqlite.desktop");
    const std::string list = ondrel::testing::read_file(home_ / "config" / "mimeapps.list");
    EXPECT_NE(list.find("text/plain=outro-editor.desktop;"), std::string::npos) << list;
    EXPECT_NE(list.find("image/png=visor.desktop;"), std::string::npos) << list;
}

}  // namespace
}  // namespace ondrel::app

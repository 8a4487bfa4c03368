#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "ondrel_build_settings.hpp"
#include "src/pasta_de_dados.hpp"

namespace ondrel::app {
namespace {
namespace fs = std::filesystem;

TEST(DataFolders, PortableFlagsAreWholeArgumentsAfterTheProgramPath) {
    struct Case {
        ArgList args;
        bool portable;
    };
    const Case cases[] = {
        {{"lumaro"}, false},
        {{"lumaro", "-p"}, true},
        {{"lumaro", "a.docx", "--portable"}, true},
        {{"--portable"}, false},  // the program-path position
        {{"lumaro", "--PORTABLE"}, false},
        {{"lumaro", "--portable=1"}, false},
        {{"lumaro", "-P"}, false},
        {{}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(has_portable_flag(c.args), c.portable) << ::testing::PrintToString(c.args);
}

TEST(DataFolders, MarkerAddsTheFlagOnce) {
    EXPECT_EQ(append_portable_flag({"lumaro", "x.docx"}, true), (ArgList{"lumaro", "x.docx", "--portable"}));
    EXPECT_EQ(append_portable_flag({"lumaro", "-p"}, true), (ArgList{"lumaro", "-p"}));
    EXPECT_EQ(append_portable_flag({"lumaro"}, false), (ArgList{"lumaro"}));
}

TEST(DataFolders, ResolveInstalledAndPortable) {
    const fs::path roaming = "/home/u/.local/share/x";
    const fs::path local = "/home/u/.local/state";
    const fs::path exe_dir = "/opt/ondrel";
    const fs::path webview_installed = local / build::kDataFolderName / "webview";
    struct Case {
        ArgList args;
        std::optional<fs::path> local_root, exe_dir;
        DataDirs expected;
    };
    const Case cases[] = {
        {{"lumaro"}, local, exe_dir, {roaming, webview_installed}},
        {{"lumaro", "-p"}, local, exe_dir, {exe_dir / "data", exe_dir / "data/webview"}},
        {{"lumaro", "--portable"}, std::nullopt, exe_dir, {exe_dir / "data", exe_dir / "data/webview"}},
        {{"lumaro", "-p"}, local, std::nullopt, {roaming, webview_installed}},  // executable folder unknown
        {{"lumaro"}, std::nullopt, exe_dir, {roaming, std::nullopt}},           // no local root
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolve_data_dirs(c.args, roaming, c.local_root, c.exe_dir), c.expected)
            << ::testing::PrintToString(c.args);
    }
}

TEST(DataFolders, MarkerMustBeARegularFileBesideTheExecutable) {
    fs::path dir = fs::temp_directory_path() / ("ondrel-marcador-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path exe = dir / "lumaro";
    EXPECT_FALSE(portable_marker_present(exe));
    fs::create_directory(dir / "portatil.txt");
    EXPECT_FALSE(portable_marker_present(exe)) << "a folder of that name is no marker";
    fs::remove(dir / "portatil.txt");
    std::ofstream(dir / "portatil.txt") << "";
    EXPECT_TRUE(portable_marker_present(exe));
    EXPECT_FALSE(portable_marker_present(std::nullopt));
    EXPECT_FALSE(portable_marker_present(fs::path("lumaro")));
    fs::remove_all(dir);
}

TEST(DataFolders, PrivateFoldersAreCreatedWithMode0700) {
    fs::path dir = fs::temp_directory_path() / ("ondrel-privada-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    ASSERT_TRUE(create_private_folder(dir / "a/b"));
    for (const fs::path& p : {dir, dir / "a", dir / "a/b"}) {
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
    }
    EXPECT_TRUE(create_private_folder(dir / "a/b")) << "an existing folder is fine";
    std::ofstream(dir / "arquivo") << "";
    auto blocked = create_private_folder(dir / "arquivo/sub");
    ASSERT_FALSE(blocked);
    EXPECT_TRUE(blocked.error().message().starts_with("não foi possível criar a pasta ")) << blocked.error().message();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ondrel::app

#include "src/config/permission_policy.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <unistd.h>

namespace ondrel::app::config {
namespace {
namespace fs = std::filesystem;

const PermissionPolicy& policy() {
    static const PermissionPolicy p = *build_permission_policy();
    return p;
}

TEST(PermissionPolicy, GrantsOneLocalGrantPerOperationToTheShellsWindows) {
    const PermissionPolicy& p = policy();
    std::set<std::string> services;
    for (const auto& [key, grants] : p.granted_operations) {
        services.insert(key.service);
        ASSERT_EQ(grants.size(), 1u) << key.service << "." << key.operation;
        EXPECT_EQ(grants[0].origin, CallerOrigin::Local);
        ASSERT_EQ(grants[0].window_patterns.size(), 2u);
        EXPECT_EQ(grants[0].window_patterns[0].text(), "ondrel-*");
        EXPECT_EQ(grants[0].window_patterns[1].text(), "main");
        EXPECT_TRUE(grants[0].webview_patterns.empty());
        EXPECT_FALSE(grants[0].scope_number);
    }
    EXPECT_EQ(p.granted_operations.size(), 135u);
    EXPECT_EQ(services.size(), 13u);
    EXPECT_TRUE(p.refused_operations.empty());
    EXPECT_TRUE(p.operation_scopes.empty());
    EXPECT_FALSE(p.judges_own_commands);
}

TEST(PermissionPolicy, JudgesByOperationWindowAndOrigin) {
    struct Case {
        std::string service, operation, window;
        bool own_front_end;
        bool accepted;
    };
    const Case cases[] = {
        {"fs", "read_file", "main", true, true},
        {"fs", "read_file", "ondrel-doc-7f3a", true, true},
        {"fs", "read_file", "ondrel-presenter-view", true, true},
        {"fs", "read_file", "ondrel-", true, true},
        {"fs", "read_file", "Main", true, false},
        {"fs", "read_file", "Ondrel-doc-1", true, false},
        {"fs", "read_file", "ondrel", true, false},
        {"fs", "read_file", "mainx", true, false},
        {"fs", "read_file", "main ", true, false},
        {"fs", "read_file", "", true, false},
        {"fs", "read_file", "main", false, false},
        {"dialog", "open", "main", false, false},
        {"window", "set_title", "main", true, false},
        {"window", "set_title", "ondrel-doc-1", true, false},
        {"tray", "set_title", "main", true, true},
        {"fs", "remove", "main", true, false},
        {"fs", "rename", "main", true, false},
        {"fs", "copy_file", "main", true, false},
        {"fs", "stat", "main", true, false},
        {"opener", "open_path", "main", true, false},
        {"opener", "reveal_item_in_dir", "main", true, true},
        {"app", "framework_version", "main", true, true},
        {"app", "default_window_icon", "main", true, false},
        {"autostart", "enable", "main", true, false},
        {"autostart", "is_enabled", "ondrel-doc-1", true, false},
        {"updater", "check", "main", true, false},
        {"updater", "download_and_install", "main", true, false},
        {"webview", "create_webview_window", "main", true, false},
        {"window", "create", "main", true, false},
        {"window", "set_focus", "main", true, true},
    };
    for (const Case& c : cases) {
        auto r = judge_call(policy(), {c.service, c.operation}, {c.window, c.window, c.own_front_end});
        EXPECT_EQ(r.has_value(), c.accepted) << c.service << "." << c.operation << " from \"" << c.window << "\"";
        if (!r) {
            EXPECT_EQ(r.error().message(),
                      "operação não permitida: " + c.service + "." + c.operation + " (janela \"" + c.window + "\")");
        }
    }
}

class PathScope : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("ondrel-escopo-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        for (auto dir : {"home/Documentos/sub", "home/Downloads", "home/Imagens", "home/Desktop", "home/.ssh",
                         "home/.gnupg", "dados/app/Ondrel/deep/er", "fora"}) {
            fs::create_directories(root_ / dir);
        }
        for (auto file : {"home/Documentos/a.docx", "home/Documentos/sub/b.xlsx", "home/Desktop/c.txt",
                          "home/.ssh/id_rsa", "dados/app/db.sqlite", "dados/app/Ondrel/deep/er/x.json",
                          "fora/segredo.txt"}) {
            std::ofstream(root_ / file) << "x";
        }
        fs::create_symlink(root_ / "fora", root_ / "home/Documentos/atalho");
        fs::create_symlink(root_ / "fora/nao-existe.txt", root_ / "home/Documentos/pendurado.txt");
        folders_ = {root_ / "home/Documentos", root_ / "home/Downloads", root_ / "home/Imagens", root_ / "dados/app",
                    root_ / "home"};
    }
    void TearDown() override { fs::remove_all(root_); }

    bool allowed(const std::string& relative) { return check_path_scope(policy(), folders_, root_ / relative).has_value(); }

    fs::path root_;
    UserFolders folders_;
};

TEST_F(PathScope, OpenFoldersClosedFoldersAndTricks) {
    struct Case {
        std::string path;
        bool allowed;
    };
    const Case cases[] = {
        {"home/Documentos/a.docx", true},
        {"home/Documentos/sub/b.xlsx", true},
        {"home/Documentos/novo.docx", true},          // does not exist yet: its folder decides
        {"home/Documentos", true},                    // the open folder itself
        {"home/Downloads/baixado.pdf", true},
        {"home/Imagens/foto.png", true},
        {"home/Desktop/c.txt", false},                // outside the four open folders
        {"dados/app/db.sqlite", false},               // directly in the data folder
        {"dados/app/Ondrel/deep/er/x.json", true},    // any depth below its "Ondrel" folder
        {"home/Documentos/../Desktop/c.txt", false},  // ".." resolved before judging
        {"home/Documentos/atalho/segredo.txt", false},  // a link out of an open folder
        {"home/Documentos/pendurado.txt", false},     // a dangling link is not followed later
        {"home/Documentos/falta/novo.docx", false},   // missing parent: cannot be made canonical
        {"home/.ssh/id_rsa", false},
    };
    for (const Case& c : cases) EXPECT_EQ(allowed(c.path), c.allowed) << c.path;
}

TEST_F(PathScope, CredentialFoldersStayClosedInsideAnOpenFolder) {
    folders_.document = root_ / "home";  // the documents folder is the home folder itself
    EXPECT_TRUE(allowed("home/Desktop/c.txt"));
    EXPECT_FALSE(allowed("home/.ssh/id_rsa"));
    EXPECT_FALSE(allowed("home/.ssh"));
    EXPECT_FALSE(allowed("home/.gnupg/pubring.kbx"));
    EXPECT_FALSE(allowed("home/.aws/credentials"));  // missing folder: cannot be resolved, refused
}

TEST_F(PathScope, RelativeAndUnresolvablePathsAreRefusedWithTheirName) {
    auto relative = check_path_scope(policy(), folders_, "Documentos/a.docx");
    ASSERT_FALSE(relative);
    EXPECT_EQ(relative.error().message(), "caminho não é absoluto: Documentos/a.docx");
    auto outside = check_path_scope(policy(), folders_, root_ / "home/Desktop/c.txt");
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error().message(), "caminho fora do escopo permitido: " + (root_ / "home/Desktop/c.txt").string());
    UserFolders unknown;  // no folder known: nothing is open
    EXPECT_FALSE(check_path_scope(policy(), unknown, root_ / "home/Documentos/a.docx"));
}

TEST(AddressScope, SchemesAndApplications) {
    struct Case {
        std::string url;
        bool allowed;
    };
    const Case cases[] = {
        {"mailto:ana@example.org", true}, {"tel:+5511999999999", true},
        {"http://example.org/a?b=c", true}, {"https://example.org/", true},
        {"ftp://example.org/f", false},   {"file:///etc/passwd", false},
        {"HTTPS://example.org/", false},  {"javascript:alert(1)", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(check_url_scope(policy(), c.url).has_value(), c.allowed) << c.url;
    auto named = check_url_scope(policy(), "https://example.org/", "firefox");
    ASSERT_FALSE(named);
    EXPECT_EQ(named.error().message(),
              "abrir endereço com um aplicativo escolhido não é permitido: https://example.org/");
}

TEST(GlobPattern, StarRunsAndExactCase) {
    struct Case {
        std::string pattern, text;
        bool match;
    };
    const Case cases[] = {
        {"main", "main", true},         {"main", "mai", false},         {"main", "MAIN", false},
        {"ondrel-*", "ondrel-", true},  {"ondrel-*", "ondrel-x/y", true}, {"ondrel-*", "xondrel-", false},
        {"*", "", true},                {"a*b*c", "abc", true},         {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "acb", false},        {"*.md", "x.md", true},         {"*.md", "x.mdx", false},
        {"ab*ba", "aba", false},        {"ab*ba", "abba", true},
    };
    for (const Case& c : cases) {
        auto g = GlobPattern::compile(c.pattern);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->matches(c.text), c.match) << c.pattern << " ~ " << c.text;
    }
    EXPECT_FALSE(GlobPattern::compile(""));
}

}  // namespace
}  // namespace ondrel::app::config

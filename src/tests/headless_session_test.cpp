// End to end: the lumaro executable as a child process, driven over standard input and over its
// Unix socket.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "src/tests/app_process.hpp"

namespace ondrel::app {
namespace {
namespace fs = std::filesystem;
using serde::Json;
using testing::AppProcess;
using testing::LineReader;

class HeadlessSession : public ::testing::Test {
protected:

    static std::string reply_line_of(LineReader& reader) {
        while (auto line = reader.next()) {
            if (line->find("\"type\":\"reply\"") != std::string::npos) return *line;
        }
        return "(sem resposta)";
    }

    testing::TempXdg temp_{"sessao"};
    const fs::path& root_ = temp_.root;
    const std::vector<std::string>& env_ = temp_.env;
};

TEST_F(HeadlessSession, InvokesOverStandardInputAndTheSocket) {
    const fs::path socket = root_ / "ondrel.sock";
    AppProcess app(testing::lumaro_path(), {"--ipc-socket", socket.string()}, env_);
    auto ready = app.out().next_of("ready");
    ASSERT_TRUE(ready) << app.read_stderr();
    EXPECT_EQ((*ready)["version"].get_string(), "0.14.0");
    EXPECT_EQ((*ready)["socket"].get_string(), socket.string());

    struct stat st {};
    ASSERT_EQ(::lstat(socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    struct Case {
        std::string request, reply;
    };
    const Case over_stdin[] = {
        {R"({"type":"invoke","id":1,"command":"get_launch_surface"})", R"({"type":"reply","id":1,"ok":"docs"})"},
        {R"({"type":"invoke","id":"a","command":"sornel_export_page_write","args":{}})",
         R"({"type":"reply","id":"a","error":"comando ainda não implementado: sornel_export_page_write"})"},
        {R"({"type":"invoke","id":2,"command":"Db_path"})", R"({"type":"reply","id":2,"error":"comando desconhecido: \"Db_path\""})"},
        {R"({"type":"invoke","id":3,"command":"take_pending_open_files","args":[]})", R"({"type":"reply","id":3,"ok":[]})"},
    };
    for (const Case& c : over_stdin) {
        ASSERT_TRUE(app.send(c.request));
        EXPECT_EQ(reply_line_of(app.out()), c.reply);
    }
    ASSERT_TRUE(app.send("isto não é json"));
    auto bad = app.out().next_of("error");
    ASSERT_TRUE(bad);
    EXPECT_TRUE((*bad)["message"].get_string()->starts_with("mensagem inválida: "));

    int fd = testing::connect_unix(socket.string());
    ASSERT_GE(fd, 0);
    LineReader from_socket(fd);
    auto send_socket = [&](const std::string& line) {
        std::string framed = line + "\n";
        return ::write(fd, framed.data(), framed.size()) == static_cast<ssize_t>(framed.size());
    };
    ASSERT_TRUE(send_socket(R"({"type":"invoke","id":7,"command":"get_launch_surface","window":"ondrel-doc-1"})"));
    EXPECT_EQ(reply_line_of(from_socket), R"({"type":"reply","id":7,"ok":"docs"})");
    ASSERT_TRUE(send_socket(R"({"type":"request","id":8,"url":"ondrel://localhost/index.html"})"));
    auto page = from_socket.next_of("response");
    ASSERT_TRUE(page);
    EXPECT_EQ((*page)["status"].get_u64(), 200u);
    EXPECT_EQ((*page)["headers"]["Content-Type"].get_string(), "text/html; charset=utf-8");
    EXPECT_TRUE((*page)["headers"]["Content-Security-Policy"].get_string()->starts_with("default-src 'self'; "));
    ASSERT_TRUE(send_socket(R"({"type":"request","id":9,"url":"ondrel://localhost/nada.js"})"));
    EXPECT_EQ((*from_socket.next_of("response"))["status"].get_u64(), 404u);

    // Closing standard input quits cleanly; the socket goes with the process.
    app.close_stdin();
    EXPECT_EQ(app.wait(), 0) << app.read_stderr();
    EXPECT_FALSE(fs::exists(socket));
    auto exit_line = from_socket.next_of("exit");
    ASSERT_TRUE(exit_line);
    EXPECT_EQ((*exit_line)["code"].get_u64(), 0u);
    ::close(fd);
}

TEST_F(HeadlessSession, ExitMessageSetsTheStatusAndSocketPathsAreNotTakenOver) {
    const fs::path occupied = root_ / "arquivo-comum";
    std::ofstream(occupied) << "dados";
    AppProcess refused(testing::lumaro_path(), {"--ipc-socket", occupied.string()}, env_);
    EXPECT_EQ(refused.wait(), 2);
    EXPECT_NE(refused.read_stderr().find("não é um socket"), std::string::npos);
    EXPECT_TRUE(fs::exists(occupied));

    AppProcess app(testing::lumaro_path(), {}, env_);
    ASSERT_TRUE(app.out().next_of("ready"));
    ASSERT_TRUE(app.send(R"({"type":"exit","code":3})"));
    EXPECT_EQ(app.wait(), 3);
}

TEST_F(HeadlessSession, OneShotInvoke) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    const fs::path body = root_ / "corpo.bin";
    std::ofstream(body) << "abc";
    const Case cases[] = {
        {{"invoke", "get_launch_surface"}, 0, "\"docs\"\n", ""},
        {{"invoke", "take_pending_open_files", "{}"}, 0, "[]\n", ""},
        {{"invoke", "python_status"}, 1, "", "comando ainda não implementado: python_status\n"},
        {{"invoke", "nao_existe"}, 1, "", "comando desconhecido: \"nao_existe\"\n"},
        {{"invoke", "get_launch_surface", "{nada"}, 2, "", "argumentos JSON inválidos: "},
        {{"invoke", "sornel_export_page_write", "--body", body.string(), "--header", "x-ondrel-pagina-path-b64: L3g="},
         1, "", "comando ainda não implementado: sornel_export_page_write\n"},
        {{"invoke"}, 2, "", "uso: lumaro invoke"},
        {{"invoke", "get_launch_surface", "--out", (root_ / "resposta.json").string()}, 0, "", ""},
    };
    for (const Case& c : cases) {
        AppProcess app(testing::lumaro_path(), c.args, env_);
        std::string out;
        while (auto line = app.out().next(std::chrono::seconds(20))) out += *line + "\n";
        EXPECT_EQ(app.wait(), c.status) << ::testing::PrintToString(c.args);
        EXPECT_EQ(out, c.out) << ::testing::PrintToString(c.args);
        std::string err = app.read_stderr();
        EXPECT_TRUE(err.starts_with(c.err)) << ::testing::PrintToString(c.args) << " stderr: " << err;
    }
    std::ifstream answer(root_ / "resposta.json");
    std::string written((std::istreambuf_iterator<char>(answer)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "\"docs\"\n");
}

// A full disk: the answer cannot be written, and the one-shot invoke says so instead of leaving
// an empty file behind a success.
TEST_F(HeadlessSession, OneShotInvokeReportsAnAnswerItCouldNotWrite) {
    const fs::path full = root_ / "cheio";
    fs::create_directories(full);
    if (::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no small tmpfs can be mounted here (" << std::strerror(errno) << ")";
    }
    {
        std::ofstream filler(full / "enchimento", std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 64 && filler; ++i) filler.write(block.data(), block.size());
    }
    const struct {
        const char* name;
        bool existed;
    } cases[] = {{"nova.json", false}, {"antiga.json", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = full / c.name;
        if (c.existed) std::ofstream(out) << "";  // an empty file takes no block
        AppProcess app(testing::lumaro_path(), {"invoke", "get_launch_surface", "--out", out.string()}, env_);
        EXPECT_EQ(app.wait(), 1);
        EXPECT_NE(app.read_stderr().find("não foi possível escrever"), std::string::npos);
        EXPECT_EQ(fs::exists(out), c.existed);
        if (c.existed) {
            EXPECT_EQ(fs::file_size(out), 0u) << "the old file is left as it was";
        }
    }
    ::umount2(full.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace ondrel::app

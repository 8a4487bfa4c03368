// The jump list against the desktop's own readers, in a temporary folder: GLib's bookmark reader
// (from Debian's python3) lists the documents we registered and keeps other applications' entries
// when we clear ours; desktop-file-validate accepts the launcher entry with its actions; a burst of
// recent documents gives a handful of launcher rewrites, not one per document.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "core/tests/interop/zip_tools.hpp"
#include "src/jump_list.hpp"

namespace ondrel::app {
namespace {
namespace fs = std::filesystem;
using ondrel::testing::run;
using ondrel::testing::sh;

// GLib's own GBookmarkFile, called from Debian's python3 through ctypes: the introspected binding
// of this GLib has no constructor for it.
constexpr std::string_view kGLibPrelude = R"py(
import sys, ctypes
g = ctypes.CDLL('libglib-2.0.so.0')
g.g_bookmark_file_new.restype = ctypes.c_void_p
g.g_bookmark_file_load_from_file.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p]
g.g_bookmark_file_to_file.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p]
g.g_bookmark_file_get_uris.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
g.g_bookmark_file_get_uris.restype = ctypes.POINTER(ctypes.c_char_p)
g.g_bookmark_file_get_applications.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_void_p]
g.g_bookmark_file_get_applications.restype = ctypes.POINTER(ctypes.c_char_p)
g.g_bookmark_file_add_application.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p]
g.g_filename_to_uri.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_void_p]
g.g_filename_to_uri.restype = ctypes.c_char_p
g.g_filename_from_uri.argtypes = [ctypes.c_char_p, ctypes.c_void_p, ctypes.c_void_p]
g.g_filename_from_uri.restype = ctypes.c_char_p
def strings(array):
    out, i = [], 0
    while array and array[i]:
        out.append(array[i].decode()); i += 1
    return out
b = g.g_bookmark_file_new()
)py";

// "<path> <app,app>" per entry, as GLib reads the file.
constexpr std::string_view kListBookmarks = R"py(
assert g.g_bookmark_file_load_from_file(b, sys.argv[1].encode(), None)
for uri in sorted(strings(g.g_bookmark_file_get_uris(b, None))):
    apps = strings(g.g_bookmark_file_get_applications(b, uri.encode(), None, None))
    print(g.g_filename_from_uri(uri.encode(), None, None).decode(), ','.join(sorted(apps)))
)py";

// Another application's registration of `document`, written by GLib.
constexpr std::string_view kForeignBookmark = R"py(
uri = g.g_filename_to_uri(sys.argv[2].encode(), None, None)
g.g_bookmark_file_add_application(b, uri, b'outro-editor', b'outro-editor %u')
assert g.g_bookmark_file_to_file(b, sys.argv[1].encode(), None)
)py";

std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class JumpListDesktop : public ::testing::Test {
protected:
    std::string python(std::string_view script, const std::string& args) {
        const fs::path file = temp_.path() / "script.py";
        std::ofstream(file) << kGLibPrelude << script;
        auto ran = run("/usr/bin/python3 " + sh(file) + " " + args);
        EXPECT_EQ(ran.status, 0) << ran.output;
        return ran.output;
    }
    std::string bookmarks_listing() { return python(kListBookmarks, sh(files_.bookmarks)); }
    std::string launcher() { return read_text(files_.launcher_entry); }

    ondrel::testing::TempDir temp_;
    fs::path docs_ = temp_.path() / "docs";
    JumpListFiles files_{temp_.path() / "recently-used.xbel", temp_.path() / "applications" / "ondrel.desktop",
                         "/opt/Ondrel/ondrel app", std::chrono::milliseconds(250)};
};

TEST_F(JumpListDesktop, RecentDocumentsReachGLibAndClearingKeepsOtherApplications) {
    const fs::path shared = docs_ / "partilhado.docx";
    const fs::path mine = docs_ / "relatório de março.xlsx";  // non-ASCII and blanks, intact
    const fs::path odd = docs_ / "custo $ `100%`.docx";
    python(kForeignBookmark, sh(files_.bookmarks) + " " + sh(shared));
    {
        JumpListThread jump_list(files_);
        for (const fs::path& p : {shared, mine, odd}) jump_list.send(AddRecent{p.string()});
        jump_list.send(AddRecent{(docs_ / "linha\nExec=rm").string()});  // refused: would add keys
        jump_list.send(AddRecent{"relativo.docx"});                       // nothing the desktop can open
        jump_list.flush();
        EXPECT_EQ(bookmarks_listing(), odd.string() + " ondrel\n" + shared.string() + " ondrel,outro-editor\n" +
                                           mine.string() + " ondrel\n");

        const std::string entry = launcher();
        EXPECT_NE(entry.find("Actions=recent-1;recent-2;recent-3;\n"), std::string::npos) << entry;
        EXPECT_NE(entry.find("Name=custo $ `100%`.docx\nExec=\"/opt/Ondrel/ondrel app\" \"" + docs_.string() +
                             "/custo \\\\$ \\\\`100%%\\\\`.docx\"\n"),
                  std::string::npos)
            << entry;
        EXPECT_EQ(entry.find("linha"), std::string::npos);
        auto valid = run("desktop-file-validate " + sh(files_.launcher_entry));
        EXPECT_EQ(valid.status, 0) << valid.output;

        jump_list.send(RemoveRecent{mine.string()});
        jump_list.send(RemoveRecent{(docs_ / "nunca-existiu.docx").string()});
        jump_list.flush();
        EXPECT_EQ(bookmarks_listing(), odd.string() + " ondrel\n" + shared.string() + " ondrel,outro-editor\n");

        jump_list.send(ClearRecent{});
        jump_list.flush();
        EXPECT_EQ(bookmarks_listing(), shared.string() + " outro-editor\n");
        EXPECT_EQ(launcher().find("recent-"), std::string::npos);
    }
}

TEST_F(JumpListDesktop, TheLastNewTaskStaysBesideTheNewestDocuments) {
    JumpListThread jump_list(files_);
    jump_list.send(SetNewTask{"Novo documento", files_.program, "--surface=docs --novo"});
    jump_list.send(SetNewTask{"Nova planilha", files_.program, "--surface=sheets --novo"});
    for (int i = 0; i < 12; ++i) jump_list.send(AddRecent{(docs_ / ("p" + std::to_string(i) + ".xlsx")).string()});
    jump_list.flush();
    const std::string entry = launcher();
    EXPECT_NE(entry.find("[Desktop Action new-document]\nName=Nova planilha\n"
                         "Exec=\"/opt/Ondrel/ondrel app\" --surface=sheets --novo\n"),
              std::string::npos)
        << entry;
    EXPECT_EQ(entry.find("Novo documento"), std::string::npos);
    // The ten newest, newest first.
    EXPECT_NE(entry.find("[Desktop Action recent-1]\nName=p11.xlsx\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("[Desktop Action recent-10]\nName=p2.xlsx\n"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("p1.xlsx"), std::string::npos);
    auto valid = run("desktop-file-validate " + sh(files_.launcher_entry));
    EXPECT_EQ(valid.status, 0) << valid.output;
}

TEST_F(JumpListDesktop, ABurstOfRecentDocumentsGivesAFewLauncherRewrites) {
    JumpListThread jump_list(files_);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) {
        jump_list.send(AddRecent{(docs_ / ("d" + std::to_string(i) + ".docx")).string()});
        std::this_thread::sleep_until(start + std::chrono::milliseconds(i + 1));
    }
    jump_list.flush();
    EXPECT_LE(jump_list.launcher_writes(), 5u);
    EXPECT_GE(jump_list.launcher_writes(), 1u);
    EXPECT_NE(launcher().find("Name=d999.docx"), std::string::npos);
}

TEST_F(JumpListDesktop, DocumentsOfEarlierRunsKeepTheirPlace) {
    {
        JumpListThread first(files_);
        first.send(AddRecent{(docs_ / "antigo.docx").string()});
        first.flush();
    }
    fs::remove(files_.launcher_entry);
    JumpListThread second(files_);
    second.send(AddRecent{(docs_ / "novo.docx").string()});
    second.flush();
    const std::string entry = launcher();
    EXPECT_NE(entry.find("[Desktop Action recent-1]\nName=novo.docx\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("[Desktop Action recent-2]\nName=antigo.docx\n"), std::string::npos) << entry;
}

}  // namespace
}  // namespace ondrel::app

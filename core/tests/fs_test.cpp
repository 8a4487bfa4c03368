#include "core/fs/atomic_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include "core/text/utf8.hpp"
#include "core/fs/file_robustness.hpp"
#include "core/tests/child_process.hpp"
#include "core/tests/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace ondrel::fs {
namespace {

using testing::file_names;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

using Error = FileRobustnessError;

TEST(FileRobustnessError, DisplayAndDebugTexts) {
    struct Case {
        Error error;
        std::string message;
        std::string debug;
    };
    const Case cases[] = {
        {Error::TooLarge{500, 500}, "arquivo excede o tamanho máximo (500 MB > 500 MB)",
         "TooLarge { actual_mb: 500, max_mb: 500 }"},
        {Error::Corrupted{"zip truncado"}, "arquivo parece corrompido: zip truncado",
         "Corrupted { reason: \"zip truncado\" }"},
        {Error::Locked{}, "arquivo está aberto em outro programa — feche-o e tente novamente", "Locked"},
        {Error::DiskFull{}, "disco cheio durante gravação — libere espaço e tente novamente", "DiskFull"},
        {Error::Encrypted{},
         "OOXML_ENCRYPTED: arquivo está protegido por senha — abra no Office e remova a proteção "
         "antes de abrir aqui",
         "Encrypted"},
        {Error::Io{"x.docx", "No such file or directory (os error 2)"},
         "falha de I/O em x.docx: No such file or directory (os error 2)",
         "Io { path: \"x.docx\", message: \"No such file or directory (os error 2)\" }"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.message(), c.message);
        EXPECT_EQ(c.error.debug(), c.debug);
    }
}

TEST(FileRobustnessError, ClassifiesByErrno) {
    struct Case {
        int errnum;
        Error expected;
    };
    const Case cases[] = {
        {ENOSPC, Error::DiskFull{}},
        {EDQUOT, Error::DiskFull{}},
        {EACCES, Error::Locked{}},
        {EPERM, Error::Locked{}},
        {EBUSY, Error::Locked{}},
        {ETXTBSY, Error::Locked{}},
        {EAGAIN, Error::Locked{}},
        {ENOENT, Error::Io{"pasta/x.docx", "No such file or directory (os error 2)"}},
        // Numbers that mean a lock or a full disk on Windows are ordinary errors here.
        {EPIPE, Error::Io{"pasta/x.docx", "Broken pipe (os error 32)"}},
        {ENOTEMPTY, Error::Io{"pasta/x.docx", "Directory not empty (os error 39)"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(io_error_to_robustness_error(c.errnum, "pasta/x.docx"), c.expected) << c.errnum;
        EXPECT_EQ(io_error_to_robustness_error(std::error_code(c.errnum, std::system_category()),
                                               "pasta/x.docx"),
                  c.expected);
    }
}

TEST(FileChecks, SizeLimitRoundsHalfUp) {
    TempDir dir;
    const std::uint64_t limit = 524'288'000;
    struct Case {
        std::uint64_t size;
        bool passes;
    };
    for (const Case c : {Case{0, true}, Case{limit, true}, Case{limit + 1, false}}) {
        const auto path = dir / ("f" + std::to_string(c.size));
        write_file(path, "");
        std::filesystem::resize_file(path, c.size);  // sparse: no real data written
        auto result = check_file_size_limit(path, limit);
        if (c.passes) {
            EXPECT_EQ(result.value(), c.size);
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().message(), "arquivo excede o tamanho máximo (500 MB > 500 MB)");
        }
    }
    auto big = check_file_size_limit(dir / ("f" + std::to_string(limit)), 1'572'863);
    EXPECT_EQ(big.error(), (Error::TooLarge{500, 1}));  // 1.49999 MB rounds down, 500 stays
    auto missing = check_file_size_limit(dir / "x.docx", limit);
    EXPECT_EQ(missing.error(),
              (Error::Io{(dir / "x.docx").string(), "No such file or directory (os error 2)"}));
}

TEST(FileChecks, EncryptedPackageIsRecognisedByItsSignature) {
    TempDir dir;
    struct Case {
        std::string bytes;
        bool encrypted;
    };
    const Case cases[] = {
        {"", false},
        {"\xD0\xCF\x11\xE0\xA1\xB1\x1A", false},  // 7 bytes
        {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", true},
        {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 and more", true},
        {"PK\x03\x04\x14\x00\x00\x00", false},
    };
    for (const Case& c : cases) {
        write_file(dir / "f.docx", c.bytes);
        EXPECT_EQ(is_encrypted_ooxml(dir / "f.docx").value(), c.encrypted) << c.bytes.size();
    }
    EXPECT_FALSE(is_encrypted_ooxml(dir / "inexistente.docx").value());
    auto folder = is_encrypted_ooxml(dir.path());  // opens, but cannot be read
    ASSERT_FALSE(folder.has_value());
    EXPECT_TRUE(folder.error().is<Error::Io>());
}

TEST(AtomicWrite, TempPlaceFollowsThePathComponents) {
    struct Case {
        std::string target, dir, base;
    };
    const Case cases[] = {
        {"/docs/a.docx", "/docs", "a.docx"},
        {"a.docx", ".", "a.docx"},
        {"/a.docx", "/", "a.docx"},
        {"docs/sub/", "docs", "sub"},
        {"docs//./a.docx", "docs", "a.docx"},
        {"/", ".", "ondrel"},
        {"docs/..", "docs", "ondrel"},
        {"docs/\xFF.docx", "docs", "ondrel"},
    };
    for (const Case& c : cases) {
        const auto place = detail::temp_place(c.target);
        EXPECT_EQ(place.dir, c.dir) << c.target;
        EXPECT_EQ(place.base, c.base) << c.target;
    }
}

class AtomicWriteTest : public ::testing::Test {
protected:
    // Real renames, recorded; the first `failures` attempts fail with `errnum`.
    detail::AtomicWriteOps ops(int failures = 0, int errnum = 0) {
        auto real = detail::system_ops();
        return {
            [this, failures, errnum, real](const std::filesystem::path& from,
                                           const std::filesystem::path& to) {
                temp_names.push_back(from);
                if (static_cast<int>(temp_names.size()) <= failures) return errnum;
                return real.rename(from, to);
            },
            [this](std::chrono::milliseconds pause) { sleeps.push_back(pause.count()); },
        };
    }

    TempDir dir;
    std::vector<std::filesystem::path> temp_names;
    std::vector<long> sleeps;
};

TEST_F(AtomicWriteTest, NewFileGetsTheContentAndNothingElseRemains) {
    for (const std::string& content : {std::string("PK conteúdo"), std::string()}) {
        ASSERT_TRUE(write_file_atomically(dir / "a.docx", content).has_value());
        EXPECT_EQ(read_file(dir / "a.docx"), content);
        EXPECT_EQ(file_names(dir.path()), std::set<std::string>{"a.docx"});
    }
}

TEST_F(AtomicWriteTest, TemporaryNamesLieBesideTheTargetAndNeverRepeat) {
    ASSERT_TRUE(detail::write_file_atomically(dir / "a.docx", "1", ops()).has_value());
    ASSERT_TRUE(detail::write_file_atomically(dir / "a.docx", "2", ops()).has_value());
    ASSERT_EQ(temp_names.size(), 2u);
    const std::regex shape("a\\.docx\\.ondrel-tmp\\." + std::to_string(::getpid()) + "\\.[0-9]+\\.([0-9]+)");
    std::smatch first, second;
    const std::string name1 = temp_names[0].filename().string();
    const std::string name2 = temp_names[1].filename().string();
    ASSERT_TRUE(std::regex_match(name1, first, shape)) << name1;
    ASSERT_TRUE(std::regex_match(name2, second, shape)) << name2;
    EXPECT_EQ(std::stoull(second[1]), std::stoull(first[1]) + 1);
    EXPECT_EQ(temp_names[0].parent_path(), dir.path());
    EXPECT_EQ(read_file(dir / "a.docx"), "2");
}

TEST_F(AtomicWriteTest, LongNamesFitTheirTemporaryNameIntoTheLimit) {
    std::string cjk;
    for (int i = 0; i < 81; ++i) cjk += "文";  // 243 bytes: only a character boundary may cut it
    const struct {
        std::string name;
    } cases[] = {
        {std::string(170, 'a') + ".docx"},
        {std::string(250, 'b') + ".odt"},
        {cjk + ".xlsx"},
        {"é" + std::string(252, 'c')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        temp_names.clear();
        auto written = detail::write_file_atomically(dir / c.name, "conteúdo", ops());
        ASSERT_TRUE(written.has_value()) << written.error().message();
        EXPECT_EQ(read_file(dir / c.name), "conteúdo") << "the final name is kept whole";
        ASSERT_EQ(temp_names.size(), 1u);
        const std::string temp = temp_names[0].filename().string();
        EXPECT_LE(temp.size(), 255u);
        EXPECT_TRUE(text::is_valid_utf8(temp)) << "a character was split";
        EXPECT_TRUE(c.name.starts_with(temp.substr(0, temp.find(".ondrel-tmp."))));
        EXPECT_EQ(file_names(dir.path()).count(temp), 0u);
    }
}

TEST_F(AtomicWriteTest, StaleTemporariesOfKilledWritesAreRemoved) {
    const struct {
        std::string name;
        bool old;
        bool removed;
    } cases[] = {
        {"a.docx.ondrel-tmp.123.1700000000000000000.0", true, true},
        {"文書.xlsx.ondrel-tmp.9.1.2", true, true},
        {"a.docx.ondrel-tmp.123.1700000000000000000.1", false, false},  // a write in progress
        {"a.docx", true, false},
        {"a.docx.ondrel-tmp.notes", true, false},
        {"a.docx.ondrel-tmp.1.2", true, false},
        {"a.docx.ondrel-tmp.1.2.3.backup", true, false},
    };
    for (const auto& c : cases) {
        write_file(dir / c.name, "x");
        if (c.old) {
            const timespec times[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, (dir / c.name).c_str(), times, 0), 0);
        }
    }
    std::filesystem::create_symlink(dir / "a.docx", dir / "b.ondrel-tmp.1.2.3");
    std::filesystem::create_directory(dir / "c.ondrel-tmp.1.2.3");
    size_t expected = 0;
    for (const auto& c : cases) expected += c.removed ? 1 : 0;
    EXPECT_EQ(remove_stale_temporaries(dir.path(), std::chrono::seconds(60)), expected);
    for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "b.ondrel-tmp.1.2.3"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "c.ondrel-tmp.1.2.3"));
    EXPECT_EQ(remove_stale_temporaries(dir / "nada", std::chrono::seconds(60)), 0u);
}

TEST_F(AtomicWriteTest, ReplacedFileKeepsItsPermissionBits) {
    for (const mode_t mode : {0640, 0755, 0600}) {
        write_file(dir / "a.xlsx", "antigo");
        ::chmod((dir / "a.xlsx").c_str(), mode);
        ASSERT_TRUE(write_file_atomically(dir / "a.xlsx", "novo").has_value());
        struct stat info {};
        ASSERT_EQ(::stat((dir / "a.xlsx").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(read_file(dir / "a.xlsx"), "novo");
    }
}

TEST_F(AtomicWriteTest, RenameRetriedWithGrowingPauses) {
    ASSERT_TRUE(detail::write_file_atomically(dir / "a.docx", "novo", ops(2, EACCES)).has_value());
    EXPECT_EQ(sleeps, (std::vector<long>{60, 120}));
    EXPECT_EQ(read_file(dir / "a.docx"), "novo");
    EXPECT_EQ(file_names(dir.path()), std::set<std::string>{"a.docx"});
}

TEST_F(AtomicWriteTest, PersistentRenameFailureLeavesTheTargetUntouched) {
    struct Case {
        int errnum;
        Error expected;
    };
    const Case cases[] = {
        // Locked: the target is not rewritten in place; the user is told to close it.
        {EACCES, Error::Locked{}},
        {EXDEV, Error::Io{(dir / "a.docx").string(), "Invalid cross-device link (os error 18)"}},
    };
    for (const Case& c : cases) {
        write_file(dir / "a.docx", "original");
        sleeps.clear();
        temp_names.clear();
        auto result = detail::write_file_atomically(dir / "a.docx", "novo", ops(5, c.errnum));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.expected);
        EXPECT_EQ(temp_names.size(), 5u);
        EXPECT_EQ(sleeps, (std::vector<long>{60, 120, 180, 240}));
        EXPECT_EQ(read_file(dir / "a.docx"), "original");
        EXPECT_EQ(file_names(dir.path()), std::set<std::string>{"a.docx"});
    }
}

TEST_F(AtomicWriteTest, FolderThatCannotExistReportsTheTemporaryPath) {
    write_file(dir / "arquivo", "");
    auto result = write_file_atomically(dir / "arquivo" / "a.docx", "x");
    ASSERT_FALSE(result.has_value());
    const auto* io = std::get_if<Error::Io>(&result.error().value());
    ASSERT_NE(io, nullptr) << result.error().debug();
    EXPECT_TRUE(io->path.starts_with((dir / "arquivo" / "a.docx.ondrel-tmp.").string())) << io->path;
    EXPECT_EQ(io->message, "Not a directory (os error 20)");
}

// Root may write anywhere, so the read-only folder is tried by an unprivileged child process.
TEST_F(AtomicWriteTest, ReadOnlyFolderIsLockedAndLeavesNothingBehind) {
    const auto folder = dir / "somente-leitura";
    std::filesystem::create_directory(folder);
    write_file(folder / "a.docx", "original");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(folder.c_str(), 0555);
    testing::run_in_child([&]() -> std::string {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            return "não foi possível deixar de ser root";
        }
        auto result = write_file_atomically(folder / "a.docx", "novo");
        if (result) return "gravou numa pasta somente leitura";
        return result.error() == Error::Locked{} ? "" : result.error().debug();
    });
    EXPECT_EQ(read_file(folder / "a.docx"), "original");
    EXPECT_EQ(file_names(folder), std::set<std::string>{"a.docx"});
}

}  // namespace
}  // namespace ondrel::fs

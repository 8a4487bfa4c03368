// Archives written by Info-ZIP, Python's zipfile and bsdtar read back byte-exact through our
// reader; archives we write pass `unzip -t`, Python's zipfile and bsdtar.
#include "core/tests/interop/zip_tools.hpp"
#include "core/time/clock.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/writer.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace ondrel::zip {
namespace {

using ondrel::testing::run;
using ondrel::testing::sh;
using ondrel::testing::slurp;
using ondrel::testing::spill;

const char* const kPython = "/usr/bin/python3";

// The files every archive holds, by entry name.
std::map<std::string, std::string> sample_files() {
    std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet><sheetData>";
    for (int r = 1; r <= 4000; ++r) {
        sheet += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
                 std::to_string(r * 7919 % 1000) + "</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    std::string noise(100'000, '\0');
    std::mt19937 rng(3);
    for (char& c : noise) c = static_cast<char>(rng());
    return {{"xl/worksheets/sheet1.xml", sheet},
            {"media/image.bin", noise},
            {"empty.txt", ""},
            {"ação/ünï.xml", "<p>olá</p>"}};
}

std::map<std::string, std::string> read_files(const Archive& zip) {
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i < zip.entries().size(); ++i) {
        if (zip.entries()[i].is_directory()) continue;
        auto read = zip.read_up_to(i, UINT64_MAX);
        EXPECT_TRUE(read.has_value()) << zip.entries()[i].name << ": " << read.error().message();
        if (read) out[zip.entries()[i].name] = read->bytes;
    }
    return out;
}

// Assembles a ZIP by hand around bytes compressed by the zstd and xz programs: Python's zipfile
// writes neither method 93 nor 95.
const char* const kAssemble = R"(
import struct, sys, zlib
out, rest = sys.argv[1], sys.argv[2:]
local, central = b'', b''
for i in range(0, len(rest), 4):
    name, method = rest[i].encode(), int(rest[i + 1])
    raw, comp = open(rest[i + 2], 'rb').read(), open(rest[i + 3], 'rb').read()
    crc, off = zlib.crc32(raw), len(local)
    local += struct.pack('<IHHHHHIIIHH', 0x04034b50, 63, 0x800, method, 0, 0x21, crc, len(comp), len(raw), len(name), 0) + name + comp
    central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 0x033f, 63, 0x800, method, 0, 0x21, crc, len(comp), len(raw), len(name), 0, 0, 0, 0, 0o100644 << 16, off) + name
n = len(rest) // 4
open(out, 'wb').write(local + central + struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, n, n, len(central), len(local), 0))
)";

TEST(ZipInterop, ReadsArchivesOfOtherToolsByteExact) {
    ondrel::testing::ScratchDir dir;
    const auto files = sample_files();
    const auto src = dir.path() / "src";
    std::string names;
    for (const auto& [name, bytes] : files) {
        spill(src / name, bytes);
        names += " " + sh(name);
    }
    const auto out = [&](const char* name) { return sh(dir.path() / name); };
    const std::string cd = "cd " + sh(src) + " && ";
    const std::string py_zip = std::string(kPython) +
                               " -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1], \"w\", int(sys.argv[2]));"
                               " [z.write(n) for n in sys.argv[3:]]; z.close()' ";
    spill(dir.path() / "assemble.py", kAssemble);
    std::string assemble = std::string(kPython) + " " + sh(dir.path() / "assemble.py") + " " + out("zx.zip");
    std::string compress_each;
    int k = 0;
    for (const auto& [name, bytes] : files) {
        const bool zstd = k++ % 2 == 0;
        const std::string packed = sh(dir.path() / ("packed" + std::to_string(k)));
        compress_each += (zstd ? "zstd -q -c " : "xz -c ") + sh(name) + " > " + packed + " && ";
        assemble += " " + sh(name) + (zstd ? " 93 " : " 95 ") + sh(name) + " " + packed;
    }

    struct Case {
        std::string tool;
        std::string command;
        std::string archive;
    };
    const Case cases[] = {
        {"zip deflate", cd + "zip -q -X -r " + out("a.zip") + names, "a.zip"},
        {"zip stored", cd + "zip -q -0 -r " + out("b.zip") + names, "b.zip"},
        {"zip bzip2", cd + "zip -q -Z bzip2 -r " + out("c.zip") + names, "c.zip"},
        {"zip -fz from a pipe (ZIP64 records)", cd + "cat xl/worksheets/sheet1.xml | zip -q -fz " + out("d.zip") + " -", "d.zip"},
        {"python deflate", cd + py_zip + out("e.zip") + " 8" + names, "e.zip"},
        {"python bzip2", cd + py_zip + out("f.zip") + " 12" + names, "f.zip"},
        {"python lzma", cd + py_zip + out("g.zip") + " 14" + names, "g.zip"},
        {"bsdtar deflate", cd + "bsdtar --format zip -cf " + out("h.zip") + names, "h.zip"},
        {"bsdtar stored", cd + "bsdtar --format zip --options zip:compression=store -cf " + out("i.zip") + names, "i.zip"},
        {"zstd and xz entries", cd + compress_each + assemble, "zx.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        const auto ran = run(c.command);
        ASSERT_EQ(ran.status, 0) << ran.output;
        auto zip = Archive::open_file(dir.path() / c.archive);
        ASSERT_TRUE(zip.has_value()) << zip.error().message();
        if (c.archive == "d.zip") {
            // zip names a piped entry "-".
            EXPECT_EQ(read_files(*zip), (std::map<std::string, std::string>{{"-", files.at("xl/worksheets/sheet1.xml")}}));
            continue;
        }
        EXPECT_EQ(read_files(*zip), files);
    }
}

TEST(ZipInterop, OtherToolsReadOurArchives) {
    ondrel::testing::ScratchDir dir;
    const auto files = sample_files();
    // A bzip2 entry from Python's zipfile, to be copied raw into ours.
    spill(dir.path() / "src" / "raw.txt", files.at("xl/worksheets/sheet1.xml"));
    const auto py = run("cd " + sh(dir.path() / "src") + " && " + kPython +
                        " -c 'import zipfile; z = zipfile.ZipFile(\"../bz.zip\", \"w\", zipfile.ZIP_BZIP2); z.write(\"raw.txt\"); z.close()'");
    ASSERT_EQ(py.status, 0) << py.output;
    auto bz = Archive::open_file(dir.path() / "bz.zip");
    ASSERT_TRUE(bz.has_value());

    Writer w(time::system_clock());
    for (const auto& [name, bytes] : files) {
        const bool stored = name == "media/image.bin";
        ASSERT_TRUE(w.add(name, bytes, {.method = stored ? Method::Stored : Method::Deflate}).has_value());
    }
    ASSERT_TRUE(w.add_raw(*bz, 0, "copied/raw.txt").has_value());
    const auto archive = dir.path() / "ours.zip";
    spill(archive, *w.finish());
    auto expected = files;
    expected["copied/raw.txt"] = files.at("xl/worksheets/sheet1.xml");

    const auto unzip = run("unzip -t -qq " + sh(archive));
    EXPECT_EQ(unzip.status, 0) << unzip.output;

    const auto python = run(std::string(kPython) + " -c 'import sys, zipfile, json; z = zipfile.ZipFile(sys.argv[1]);"
                            " assert z.testzip() is None; print(json.dumps(z.namelist()))' " + sh(archive));
    EXPECT_EQ(python.status, 0) << python.output;
    EXPECT_EQ(python.output,
              "[\"a\\u00e7\\u00e3o/\\u00fcn\\u00ef.xml\", \"empty.txt\", \"media/image.bin\", \"xl/worksheets/sheet1.xml\", \"copied/raw.txt\"]\n");

    for (const auto& [name, bytes] : expected) {
        SCOPED_TRACE(name);
        const auto by_unzip = run("unzip -p " + sh(archive) + " " + sh(name));
        EXPECT_EQ(by_unzip.status, 0);
        EXPECT_EQ(by_unzip.output, bytes);
        const auto by_bsdtar = run("bsdtar -xOf " + sh(archive) + " " + sh(name));
        EXPECT_EQ(by_bsdtar.status, 0);
        EXPECT_EQ(by_bsdtar.output, bytes);
    }
}

}  // namespace
}  // namespace ondrel::zip

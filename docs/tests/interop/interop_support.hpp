#pragma once
// Helpers of the docs interop tests: scratch folders, files, and running the independent readers
// (Debian's own /usr/bin/python3 with python-docx, LibreOffice headless, xmllint).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::docs::interop {

// A fresh, empty folder under the build tree for one test.
std::filesystem::path scratch_dir(std::string_view name);

void write_file(const std::filesystem::path& path, std::string_view bytes);
std::string read_file(const std::filesystem::path& path);

struct CommandResult {
    int status = -1;     // the exit status; -1 when the command could not run
    std::string output;  // standard output and standard error together
};

// Runs a shell command line (arguments quoted by the caller with quote()).
CommandResult run(const std::string& command);
std::string quote(std::string_view argument);

// Runs a Python script with Debian's python3 (which has python-docx), the script's folder as
// working directory.
// The text's words, split at white space.
std::vector<std::string> split_words(std::string_view text);
// The length of the longest common subsequence of two word lists.
std::size_t common_subsequence(const std::vector<std::string>& a, const std::vector<std::string>& b);

CommandResult run_python(const std::filesystem::path& dir, std::string_view script,
                         const std::vector<std::string>& arguments = {});

// Converts every file with one LibreOffice start (start-up is slow), into `out_dir`, with a
// profile of its own under `dir` so that parallel runs do not collide, within five minutes.
// `format` is what --convert-to takes ("txt:Text", "docx").
CommandResult soffice_convert(const std::filesystem::path& dir,
                              const std::vector<std::filesystem::path>& files,
                              std::string_view format, const std::filesystem::path& out_dir);

// A Python script that writes pixel.png, an 8 x 8 RGB picture, into its working folder.
inline constexpr std::string_view kPixelPngScript = R"PY(
import struct, zlib
raw = b''.join(b'\x00' + b'\x00\x80\xff' * 8 for _ in range(8))
chunk = lambda t, d: struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
open('pixel.png', 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 8, 8, 8, 2, 0, 0, 0))
    + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
)PY";

// The opening of a package check: copies every XML part of the package named by the first
// argument (path) to parts/ and runs xmllint on them (lint); the rest of the script follows.
inline constexpr std::string_view kLintPartsScript = R"PY(
import sys, zipfile, subprocess, os, docx
path = sys.argv[1]
os.makedirs('parts', exist_ok=True)
names = []
with zipfile.ZipFile(path) as z:
    for i, name in enumerate(z.namelist()):
        if name.endswith('.xml') or name.endswith('.rels'):
            target = os.path.join('parts', f'{i}.xml')
            open(target, 'wb').write(z.read(name))
            names.append(target)
lint = subprocess.run(['xmllint', '--noout'] + names, capture_output=True, text=True)
)PY";

}  // namespace ondrel::docs::interop

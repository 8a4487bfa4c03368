#pragma once
// Running an independent program from an interop test, and LibreOffice's conversion in a
// profile of the test's own (so parallel tests do not share one user installation).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"

namespace ondrel::slides::test {

struct Ran {
    int status = -1;
    std::string output;
};

inline Ran run(const std::string& command) {
    Ran ran;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return ran;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) ran.output.append(buffer, n);
    ran.status = ::pclose(pipe);
    return ran;
}

// A part of a converted package as text; a part that cannot be read fails the test.
inline std::string entry_text(const zip::Archive& archive, std::string_view name) {
    auto bytes = zip::read_zip_entry(archive, name);
    EXPECT_TRUE(bytes.has_value()) << name;
    return bytes ? std::move(*bytes) : std::string();
}

inline std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Converts `file` (inside `dir`) to `format` into dir/out; returns the converter's output.
inline Ran soffice_convert(const std::filesystem::path& dir, const std::string& file, const std::string& format) {
    return run("cd " + dir.string() + " && timeout 300 soffice -env:UserInstallation=file://" + (dir / "profile").string() +
               " --headless --convert-to " + format + " --outdir out " + file);
}

}  // namespace ondrel::slides::test

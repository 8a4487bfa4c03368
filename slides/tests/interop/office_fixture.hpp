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

#include "core/tests/temp_dir.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "serde/json.hpp"
#include "slides/model/model_serde.hpp"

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

// A presentation the package reader produced, as a command answers it and takes it back: read,
// written, read back and written again gives the same model and the same text, and the key
// tables of slides/tests/json_key_tables.py accept the text.
inline void expect_presentation_round_trip(const Presentation& presentation) {
    const std::string text = serialize_presentation(presentation);
    const auto json = serde::parse_json(text);
    ASSERT_TRUE(json.has_value());
    const auto back = deserialize_presentation(*json);
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_TRUE(*back == presentation) << text;
    EXPECT_EQ(serialize_presentation(*back), text);
    testing::TempDir dir;
    write_text(dir / "apresentacao.json", text);
    const auto checked = run("/usr/bin/python3 " ONDREL_SOURCE_DIR "/slides/tests/json_key_tables.py Presentation " +
                             (dir / "apresentacao.json").string());
    EXPECT_EQ(checked.status, 0) << checked.output;
    ASSERT_TRUE(presentation.master.has_value());
    EXPECT_FALSE(presentation.master->color_scheme.empty());
    EXPECT_FALSE(presentation.available_layouts.empty());
}

}  // namespace ondrel::slides::test

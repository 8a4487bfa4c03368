#pragma once
// A written package built in the test from (name, text) entries, and an entry's text read back.
#include "sheets/tests/styles/styles_fixture.hpp"
#include "sheets/writer/package_entries.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::xml_postprocess::testing {

inline writer::PackageEntries package(const styles::testing::Entries& entries) {
    auto read = writer::PackageEntries::read(*styles::testing::make_package(entries));
    EXPECT_TRUE(read);
    return std::move(*read);
}

// "<absent>" when the entry is missing or not UTF-8.
inline std::string text(writer::PackageEntries& p, std::string_view name) {
    auto got = p.text(name);
    if (!got || *got == nullptr) return "<absent>";
    return **got;
}

}  // namespace ondrel::sheets::xml_postprocess::testing

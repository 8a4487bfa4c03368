#pragma once
// A package built in memory from (entry name, bytes) pairs, for the readers that follow
// relationships through an archive.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/time/clock.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/writer.hpp"

namespace ondrel::slides::test {

using PackageEntries = std::vector<std::pair<std::string, std::string>>;

// The package's ZIP bytes.
inline std::string package_bytes_of(const PackageEntries& entries) {
    zip::Writer writer(time::system_clock());
    for (const auto& [name, bytes] : entries) EXPECT_TRUE(writer.add(name, bytes).has_value()) << name;
    auto bytes = writer.finish();
    EXPECT_TRUE(bytes.has_value());
    return bytes ? std::move(*bytes) : std::string();
}

inline zip::Archive package_of(const PackageEntries& entries) {
    auto archive = zip::Archive::open(std::make_shared<const std::string>(package_bytes_of(entries)));
    EXPECT_TRUE(archive.has_value());
    return std::move(*archive);
}

inline std::string rels_of(const std::vector<std::pair<std::string, std::string>>& id_type_target) {
    std::string xml = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    for (const auto& [id, type_target] : id_type_target) {
        const auto bar = type_target.find('|');
        xml += R"(<Relationship Id=")" + id + R"(" Type="http://x/)" + type_target.substr(0, bar) + R"(" Target=")" +
               type_target.substr(bar + 1) + R"("/>)";
    }
    return xml + "</Relationships>";
}

}  // namespace ondrel::slides::test

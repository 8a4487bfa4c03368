#include "core/zip/writer.hpp"

#include "core/tests/zip_forge.hpp"
#include "core/time/clock.hpp"

#include <gtest/gtest.h>

namespace ondrel::zip {
namespace {

using testing::ForgeEntry;

time::UtcTime utc(std::int32_t y, std::uint32_t mo, std::uint32_t d, std::uint32_t h, std::uint32_t mi,
                  std::uint32_t s) {
    return *time::from_civil({{y, mo, d}, h, mi, s, 0});
}

TEST(ZipWriter, WritesEntriesInOrderThatReadBack) {
    const std::string big(200'000, 'x');
    struct Case {
        std::string name;
        std::string content;
        EntryOptions options;
    };
    const std::vector<Case> cases = {
        {"[Content_Types].xml", "<Types/>", {}},
        {"mimetype", "application/vnd.oasis.opendocument.text", {.method = Method::Stored}},
        {"xl/worksheets/sheet1.xml", big, {.level = 9}},
        {"docs/ação ü.txt", "texto", {}},
        {"empty.bin", "", {}},
        {"media/", "", {.method = Method::Stored}},
    };
    time::ManualClock clock(utc(2024, 3, 5, 13, 45, 59));
    Writer w(clock);
    for (const Case& c : cases) ASSERT_TRUE(w.add(c.name, c.content, c.options).has_value()) << c.name;
    auto bytes = w.finish();
    ASSERT_TRUE(bytes.has_value());
    EXPECT_LT(bytes->size(), 2000u);  // the big entry was compressed

    auto zip = Archive::open(std::make_shared<const std::string>(std::move(*bytes)));
    ASSERT_TRUE(zip.has_value()) << zip.error().message();
    ASSERT_EQ(zip->entries().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Entry& e = zip->entries()[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.name, cases[i].name);
        EXPECT_EQ(e.method, static_cast<std::uint16_t>(cases[i].options.method));
        EXPECT_EQ(e.flags & 0x0800, 0x0800);
        EXPECT_EQ(e.dos_date, ((2024 - 1980) << 9) | (3 << 5) | 5);
        EXPECT_EQ(e.dos_time, (13 << 11) | (45 << 5) | (59 / 2));
        EXPECT_EQ(e.external_attributes >> 16, e.is_directory() ? 040755u : 0100644u);
        auto read = zip->read_up_to(i, UINT64_MAX);
        ASSERT_TRUE(read.has_value()) << read.error().message();
        EXPECT_EQ(read->bytes, cases[i].content);
    }
}

TEST(ZipWriter, TimesOutsideDosRangeBecome1980) {
    for (const time::UtcTime t : {utc(1970, 1, 1, 0, 0, 0), utc(2108, 1, 1, 0, 0, 0)}) {
        Writer w(t);
        ASSERT_TRUE(w.add("a", "1").has_value());
        auto zip = Archive::open(std::make_shared<const std::string>(*w.finish()));
        ASSERT_TRUE(zip.has_value());
        EXPECT_EQ(zip->entries()[0].dos_date, (1 << 5) | 1);
        EXPECT_EQ(zip->entries()[0].dos_time, 0);
    }
}

TEST(ZipWriter, RefusesWhatItCannotWriteAndStaysIntact) {
    ForgeEntry huge = testing::stored("huge.bin", "tiny");
    huge.usize = 5ull << 30;
    huge.zip64 = true;
    const auto source = std::make_shared<const std::string>(testing::forge({huge}));
    auto from = Archive::open(source);
    ASSERT_TRUE(from.has_value()) << from.error().message();

    Writer w(utc(2024, 1, 1, 0, 0, 0));
    ASSERT_TRUE(w.add("a.xml", "<a/>").has_value());
    struct Case {
        std::string what;
        Result<void, ZipError> result;
        ZipError::Kind kind;
        std::string message;
    };
    const Case cases[] = {
        {"duplicate", w.add("a.xml", "<b/>"), ZipError::Kind::DuplicateName, "nome de entrada duplicado no ZIP: \"a.xml\""},
        {"duplicate raw copy", w.add_raw(*from, 0, "a.xml"), ZipError::Kind::DuplicateName, ""},
        {"empty name", w.add("", "x"), ZipError::Kind::BadName, "nome de entrada inválido para o ZIP: \"\""},
        {"not UTF-8", w.add("a\xff", "x"), ZipError::Kind::BadName, "nome de entrada inválido para o ZIP: \"a\xff\""},
        {"4 GiB entry", w.add_raw(*from, 0, "copy.bin"), ZipError::Kind::TooLarge,
         "a entrada \"copy.bin\" atinge 4 GiB; ZIP64 não é gravado"},
        {"method we do not write", w.add("z", "x", {.method = Method::Zstd}), ZipError::Kind::UnsupportedMethod, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.result.has_value());
        EXPECT_EQ(c.result.error().kind, c.kind) << c.result.error().message();
        if (!c.message.empty()) {
            EXPECT_EQ(c.result.error().message(), c.message);
        }
    }
    auto zip = Archive::open(std::make_shared<const std::string>(*w.finish()));
    ASSERT_TRUE(zip.has_value()) << zip.error().message();
    ASSERT_EQ(zip->entries().size(), 1u);
    EXPECT_EQ(zip->read_up_to(0, 100)->bytes, "<a/>");
}

// Re-packaging copies compressed bytes as they are, under a new name when asked.
TEST(ZipWriter, CopiesEntriesRawWithTheirMethodAndTime) {
    const std::string text(50'000, 'q');
    std::vector<ForgeEntry> entries;
    for (const std::uint16_t method : {0, 8, 12, 14, 93, 95}) {
        entries.push_back(testing::compressed("m" + std::to_string(method), text, method));
    }
    const auto source = std::make_shared<const std::string>(testing::forge(entries));
    auto from = Archive::open(source);
    ASSERT_TRUE(from.has_value());

    Writer w(utc(2030, 6, 1, 0, 0, 0));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ASSERT_TRUE(w.add_raw(*from, i, "Renamed/" + entries[i].name).has_value());
    }
    auto to = Archive::open(std::make_shared<const std::string>(*w.finish()));
    ASSERT_TRUE(to.has_value()) << to.error().message();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& a = from->entries()[i];
        const Entry& b = to->entries()[i];
        SCOPED_TRACE(b.name);
        EXPECT_EQ(b.name, "Renamed/" + a.name);
        EXPECT_EQ(b.method, a.method);
        EXPECT_EQ(b.crc32, a.crc32);
        EXPECT_EQ(b.dos_date, a.dos_date);
        EXPECT_EQ(b.dos_time, a.dos_time);
        EXPECT_EQ(to->raw_data(i)->bytes(), from->raw_data(i)->bytes());
        auto read = to->read_up_to(i, UINT64_MAX);
        ASSERT_TRUE(read.has_value()) << read.error().message();
        EXPECT_EQ(read->bytes, text);
    }
}

}  // namespace
}  // namespace ondrel::zip

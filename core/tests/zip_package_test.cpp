#include "core/zip/package.hpp"

#include "core/tests/zip_forge.hpp"

#include <gtest/gtest.h>

namespace ondrel::zip {
namespace {

using Kind = PackageReadError::Kind;

TEST(ZipPackage, ErrorTextsQuoteNamesAndPaths) {
    struct Case {
        PackageReadError error;
        std::string text;
    };
    const Case cases[] = {
        {{Kind::EntryTooLarge, "xl/worksheets/sheet1.xml", {}, 1073741824},
         "entry \"xl/worksheets/sheet1.xml\" excede o teto de descompressão (1073741824 bytes) — possível ZIP bomb"},
        {{Kind::EntryNotFound, "docProps/app.xml", {}}, "entry \"docProps/app.xml\" não encontrada no pacote"},
        {{Kind::OpenFile, "C:\\Users\\ana\\plan \"final\".xlsx", "Permission denied"},
         "falha ao abrir arquivo \"C:\\\\Users\\\\ana\\\\plan \\\"final\\\".xlsx\": Permission denied"},
        {{Kind::Zip, "abrir zip", "não é um arquivo ZIP"}, "falha ao ler zip (abrir zip): não é um arquivo ZIP"},
        {{Kind::EntryIo, "a\tb\n", "CRC-32 não confere"}, "erro de I/O lendo entry \"a\\tb\\n\": CRC-32 não confere"},
        {{Kind::EntryNotFound, std::string("x\0\x1b", 3), {}}, "entry \"x\\0\\u{1b}\" não encontrada no pacote"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.error.message(), c.text);
}

TEST(ZipPackage, ReadsPartsWholeOrByPrefix) {
    const std::string workbook = "<workbook><sheets><sheet r:id=\"rId1\"/></sheets></workbook>";
    auto pkg = open_package(std::make_shared<const std::string>(testing::forge(
        {testing::compressed("xl/workbook.xml", workbook, 8), testing::stored("empty.xml", "")})));
    ASSERT_TRUE(pkg.has_value()) << pkg.error().message();

    EXPECT_EQ(read_zip_entry(*pkg, "xl/workbook.xml").value(), workbook);
    EXPECT_EQ(read_zip_entry(*pkg, "empty.xml").value(), "");
    struct Limited {
        std::string name;
        std::uint64_t cap;
        std::string bytes;
        bool complete;
    };
    const Limited cases[] = {
        {"xl/workbook.xml", workbook.size(), workbook, true},
        {"xl/workbook.xml", workbook.size() - 1, workbook.substr(0, workbook.size() - 1), false},
        {"xl/workbook.xml", 10, "<workbook>", false},
        {"empty.xml", 0, "", true},
        {"empty.xml", 512, "", true},
    };
    for (const Limited& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.cap));
        auto read = read_zip_entry_limited(*pkg, c.name, c.cap);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->bytes, c.bytes);
        EXPECT_EQ(read->complete, c.complete);
    }
}

TEST(ZipPackage, MapsFailuresToTheirVariants) {
    testing::ForgeEntry bad_crc = testing::compressed("bad.xml", "<x/>", 8);
    bad_crc.crc ^= 1;
    testing::ForgeEntry locked = testing::stored("locked.xml", "<x/>");
    locked.flags |= 1;
    auto pkg = open_package(std::make_shared<const std::string>(
        testing::forge({testing::stored("xl/workbook.xml", "<w/>"), bad_crc, locked})));
    ASSERT_TRUE(pkg.has_value());
    struct Case {
        std::string name;
        bool exists;
        Kind kind;
        std::string text;
        std::string prefix_text;
    };
    const Case cases[] = {
        {"xl/missing.xml", false, Kind::EntryNotFound, "entry \"xl/missing.xml\" não encontrada no pacote", ""},
        {"XL/workbook.xml", false, Kind::EntryNotFound, "entry \"XL/workbook.xml\" não encontrada no pacote", ""},
        {"/xl/workbook.xml", false, Kind::EntryNotFound, "entry \"/xl/workbook.xml\" não encontrada no pacote", ""},
        {"bad.xml", true, Kind::EntryIo, "erro de I/O lendo entry \"bad.xml\": CRC-32 não confere (declarado",
         ""},
        {"locked.xml", false, Kind::Zip, "falha ao ler zip (ler entry locked.xml): entrada cifrada não suportada",
         "falha ao ler zip (ler prefixo da entry locked.xml): entrada cifrada não suportada"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zip_entry_exists(*pkg, c.name), c.exists);
        auto whole = read_zip_entry(*pkg, c.name);
        ASSERT_FALSE(whole.has_value());
        EXPECT_EQ(whole.error().kind, c.kind);
        EXPECT_EQ(whole.error().message().substr(0, c.text.size()), c.text);
        // A prefix that stops before the end cannot check the CRC, so only the whole read of
        // bad.xml fails.
        auto prefix = read_zip_entry_limited(*pkg, c.name, 2);
        EXPECT_EQ(prefix.has_value(), c.name == "bad.xml");
        if (!c.prefix_text.empty()) {
            EXPECT_EQ(prefix.error().message(), c.prefix_text);
        }
    }
    // A part that fails leaves the handle usable.
    EXPECT_EQ(read_zip_entry(*pkg, "xl/workbook.xml").value(), "<w/>");
}

TEST(ZipPackage, ReportsPackagesThatDoNotOpen) {
    auto not_zip = open_package(std::make_shared<const std::string>("PK but not really a zip archive at all"));
    ASSERT_FALSE(not_zip.has_value());
    EXPECT_EQ(not_zip.error().message(),
              "falha ao ler zip (abrir zip): não é um arquivo ZIP (registro de fim do diretório central não encontrado)");

    auto missing = open_package_file("/nonexistent/dir/book.xlsx");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, Kind::OpenFile);
    EXPECT_EQ(missing.error().message(), "falha ao abrir arquivo \"/nonexistent/dir/book.xlsx\": No such file or directory");
}

// An entry past the ceiling must be refused after at most ceiling + 1 bytes; checked here on the
// same path with a small cap, since a real 1 GiB part would make the test slow.
TEST(ZipPackage, TooLargeEntriesStopOneBytePastTheCap) {
    const std::string zeros(3 << 20, '\0');
    auto pkg = open_package(std::make_shared<const std::string>(testing::forge({testing::compressed("z", zeros, 8)})));
    ASSERT_TRUE(pkg.has_value());
    const std::uint64_t before = pkg->budget_left();
    auto read = read_zip_entry_limited(*pkg, "z", 1 << 20);
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->complete);
    EXPECT_EQ(read->bytes.size(), 1u << 20);
    // Decoders work in chunks, but never run on to the end of the entry.
    EXPECT_LT(before - pkg->budget_left(), 2u << 20);
}

// An entry that declares more than the ceiling is refused from its declaration, before anything
// is inflated (a few kilobytes would otherwise cost a gigabyte of memory).
TEST(ZipPackage, EntriesDeclaredPastTheCeilingAreRefusedUnread) {
    const std::string zeros(3 << 20, '\0');
    for (const bool zip64 : {false, true}) {
        SCOPED_TRACE(zip64);
        auto entry = testing::compressed("z", zeros, 8);
        entry.usize = zip64 ? (5ull << 30) : (2ull << 30);
        entry.zip64 = zip64;
        auto pkg = open_package(std::make_shared<const std::string>(testing::forge({entry})));
        ASSERT_TRUE(pkg.has_value());
        const std::uint64_t before = pkg->budget_left();
        auto read = read_zip_entry(*pkg, "z");
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().kind, Kind::EntryTooLarge);
        EXPECT_EQ(pkg->budget_left(), before) << "bytes were inflated before the refusal";
    }
}

}  // namespace
}  // namespace ondrel::zip

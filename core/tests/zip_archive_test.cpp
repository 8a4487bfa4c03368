#include "core/zip/archive.hpp"

#include "core/tests/zip_forge.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace ondrel::zip {
namespace {

using testing::ForgeEntry;
using testing::ForgeOptions;
using testing::compressed;
using testing::forge;
using testing::stored;

std::string sample_text(std::size_t n) {
    std::string s;
    s.reserve(n);
    std::mt19937 rng(7);
    while (s.size() < n) s += "<c r=\"A" + std::to_string(rng() % 1000) + "\"><v>" + std::to_string(rng()) + "</v></c>";
    s.resize(n);
    return s;
}

std::string read_all(const Archive& zip, std::string_view name) {
    auto index = zip.find(name);
    EXPECT_TRUE(index.has_value()) << name;
    auto read = zip.read_up_to(*index, UINT64_MAX);
    EXPECT_TRUE(read.has_value()) << (read ? "" : read.error().message());
    return read ? read->bytes : std::string();
}

TEST(ZipArchive, ReadsEveryMethodByteExact) {
    const std::string text = sample_text(100'000);
    struct Case {
        std::uint16_t method;
        std::string content;
    };
    const Case cases[] = {
        {0, text}, {8, text}, {12, text}, {14, text}, {93, text}, {95, text},
        {0, ""},   {8, ""},   {12, ""},   {14, ""},   {93, ""},   {95, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "method " << c.method << ", " << c.content.size() << " bytes");
        auto zip = Archive::open(std::make_shared<const std::string>(forge({compressed("a.xml", c.content, c.method)})));
        ASSERT_TRUE(zip.has_value()) << zip.error().message();
        EXPECT_EQ(read_all(*zip, "a.xml"), c.content);
    }
}

TEST(ZipArchive, ListsEntriesInCentralDirectoryOrderWithDecodedNames) {
    ForgeEntry cp437 = stored("", "x");
    cp437.name = "caf\x82/\x87\xa4.txt";  // CP437: é, ç, ñ
    cp437.flags = 0;
    ForgeEntry unicode_field = stored("", "y");
    unicode_field.flags = 0;
    unicode_field.name = "na\xefve";  // what a legacy code page made of it
    const std::string utf8 = "naïve-ü.txt";
    std::string extra;
    testing::le16(extra, 0x7075);
    testing::le16(extra, static_cast<std::uint32_t>(5 + utf8.size()));
    extra.push_back(1);
    testing::le32(extra, testing::crc_of(unicode_field.name));
    extra += utf8;
    unicode_field.cd_extra = extra;
    ForgeEntry unix_utf8 = stored("ação/ünï.xml", "2");  // Info-ZIP on Linux: UTF-8, no flag
    unix_utf8.flags = 0;
    ForgeEntry dos_cp437 = stored("\xc3\xa7.txt", "3");  // valid UTF-8 bytes, but written on FAT
    dos_cp437.flags = 0;
    dos_cp437.made_by = 20;
    auto zip = Archive::open(std::make_shared<const std::string>(
        forge({stored("z.xml", "1"), cp437, unicode_field, unix_utf8, dos_cp437, stored("dir/", "")})));
    ASSERT_TRUE(zip.has_value()) << zip.error().message();
    std::vector<std::string> names;
    for (const Entry& e : zip->entries()) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"z.xml", "café/çñ.txt", utf8, "ação/ünï.xml", "├º.txt", "dir/"}));
    EXPECT_TRUE(zip->entries()[5].is_directory());
    EXPECT_FALSE(zip->find("Z.xml").has_value());
    EXPECT_FALSE(zip->find("/z.xml").has_value());
}

TEST(ZipArchive, ReadsZip64AndPrependedBytes) {
    const std::string text = sample_text(5000);
    ForgeEntry big = compressed("xl/sheet.xml", text, 8);
    big.zip64 = true;
    const std::string zip64 = forge({stored("a", "1"), big}, {.zip64_end = true});
    const std::string prefixed = forge({stored("a", "1"), compressed("xl/sheet.xml", text, 8)},
                                       {.prefix = std::string(1000, '#'), .trailer = "junk"});
    for (const std::string& bytes : {zip64, prefixed}) {
        auto zip = Archive::open_view(bytes);
        ASSERT_TRUE(zip.has_value()) << zip.error().message();
        EXPECT_EQ(read_all(*zip, "a"), "1");
        EXPECT_EQ(read_all(*zip, "xl/sheet.xml"), text);
    }
}

TEST(ZipArchive, ReadUpToTellsWhetherThePrefixIsWhole) {
    const std::string text = sample_text(70'000);
    auto zip = Archive::open(std::make_shared<const std::string>(
        forge({compressed("p.xml", text, 8), stored("empty", "")})));
    ASSERT_TRUE(zip.has_value());
    struct Case {
        std::string name;
        std::uint64_t cap;
        std::size_t size;
        bool complete;
    };
    const Case cases[] = {
        {"p.xml", text.size(), text.size(), true},
        {"p.xml", text.size() - 1, text.size() - 1, false},
        {"p.xml", 512, 512, false},
        {"p.xml", 0, 0, false},
        {"empty", 0, 0, true},
        {"empty", 10, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " cap " + std::to_string(c.cap));
        auto read = zip->read_up_to(*zip->find(c.name), c.cap);
        ASSERT_TRUE(read.has_value()) << read.error().message();
        const std::string whole = c.name == "empty" ? "" : text;
        EXPECT_EQ(read->bytes, whole.substr(0, c.size));
        EXPECT_EQ(read->complete, c.complete);
    }
}

TEST(ZipArchive, ReadsFromFileInPieces) {
    const std::string text = sample_text(1'500'000);  // several file reads of compressed data
    const std::string bytes = forge({compressed("a.xml", text, 0), compressed("b.xml", text, 8)});
    const auto path = std::filesystem::temp_directory_path() / "ondrel_zip_file_source.zip";
    std::ofstream(path, std::ios::binary) << bytes;
    auto zip = Archive::open_file(path);
    ASSERT_TRUE(zip.has_value()) << zip.error().message();
    EXPECT_EQ(read_all(*zip, "a.xml"), text);
    EXPECT_EQ(read_all(*zip, "b.xml"), text);
    auto raw = zip->raw_data(1);
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->bytes(), testing::raw_deflate(text));
    std::filesystem::remove(path);
    auto missing = Archive::open_file(path);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, ZipError::Kind::Io);
}

// Archives that must be refused when opened.
TEST(ZipArchive, RefusesBrokenOrHostileDirectories) {
    const std::string good = forge({stored("a.xml", "<a/>"), stored("b.xml", "<b/>")});
    ForgeEntry bad_utf8 = stored("", "x");
    bad_utf8.name = "bad\xff.xml";
    ForgeEntry same_offset = stored("b.xml", "<b/>");
    same_offset.offset = 0;
    ForgeEntry past_directory = stored("b.xml", "<b/>");
    past_directory.csize = 1000;
    struct Case {
        std::string what;
        std::string bytes;
        ZipError::Kind kind;
        std::string message;
    };
    const Case cases[] = {
        {"not a zip", "just some text, long enough to hold an end record", ZipError::Kind::NotZip,
         "não é um arquivo ZIP (registro de fim do diretório central não encontrado)"},
        {"empty file", "", ZipError::Kind::NotZip, ""},
        {"cut in half", good.substr(0, good.size() / 2), ZipError::Kind::NotZip, ""},
        {"end record only", good.substr(good.size() - 22), ZipError::Kind::Damaged,
         "diretório central do ZIP danificado: diretório central fora do arquivo"},
        {"directory cut", good.substr(0, 40) + good.substr(good.size() - 60), ZipError::Kind::Damaged, ""},
        {"count disagrees", forge({stored("a.xml", "1")}, {.count = 2}), ZipError::Kind::Damaged,
         "diretório central do ZIP danificado: 2 entradas declaradas, 1 encontradas"},
        {"multi-disk", forge({stored("a.xml", "1")}, {.disk = 1}), ZipError::Kind::MultiDisk,
         "ZIP dividido em vários volumes não é suportado"},
        {"duplicate name", forge({stored("a.xml", "1"), stored("a.xml", "2")}), ZipError::Kind::DuplicateName,
         "nome de entrada duplicado no ZIP: \"a.xml\""},
        {"flagged UTF-8 name that is not", forge({bad_utf8}), ZipError::Kind::BadName,
         "nome da entrada 0 do ZIP não é UTF-8 válido"},
        {"two entries at one offset", forge({stored("a.xml", "<a/>"), same_offset}), ZipError::Kind::Overlap,
         "entradas sobrepostas no ZIP (\"a.xml\" e \"b.xml\") — possível ZIP bomb"},
        {"entry running into the directory", forge({stored("a.xml", "<a/>"), past_directory}),
         ZipError::Kind::Overlap, "entradas sobrepostas no ZIP (\"b.xml\" e o diretório central) — possível ZIP bomb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto zip = Archive::open_view(c.bytes);
        ASSERT_FALSE(zip.has_value());
        EXPECT_EQ(zip.error().kind, c.kind) << zip.error().message();
        if (!c.message.empty()) {
            EXPECT_EQ(zip.error().message(), c.message);
        }
    }
}

// Archives that open but whose entries must not be read.
TEST(ZipArchive, RefusesBrokenOrHostileEntries) {
    const std::string text = sample_text(20'000);
    auto with = [](ForgeEntry e, auto change) {
        change(e);
        return e;
    };
    struct Case {
        std::string what;
        ForgeEntry entry;
        ZipError::Kind kind;
        std::string message;
    };
    const Case cases[] = {
        {"wrong CRC", with(compressed("e", text, 8), [](ForgeEntry& e) { e.crc ^= 1; }), ZipError::Kind::BadCrc, ""},
        {"wrong CRC, stored", with(stored("e", "abc"), [](ForgeEntry& e) { e.crc = 0x12345678; }),
         ZipError::Kind::BadCrc, "CRC-32 não confere (declarado 12345678, calculado 352441c2)"},
        {"claims 4 GiB", with(compressed("e", text, 8), [](ForgeEntry& e) { e.usize = 5ull << 30; e.zip64 = true; }),
         ZipError::Kind::SizeMismatch, "tamanho descomprimido (20000 bytes) difere do declarado (5368709120 bytes)"},
        {"runs past its declared size", with(compressed("e", text, 8), [](ForgeEntry& e) { e.usize = 100; }),
         ZipError::Kind::SizeMismatch, "dados descomprimidos excedem o tamanho declarado (100 bytes)"},
        {"stored entry with the wrong size", with(stored("e", "abcdef"), [](ForgeEntry& e) { e.usize = 3; }),
         ZipError::Kind::SizeMismatch, ""},
        {"deflate stream cut short", with(compressed("e", text, 8), [](ForgeEntry& e) { e.data.resize(e.data.size() / 2); }),
         ZipError::Kind::CorruptData, "dados comprimidos corrompidos (fluxo truncado)"},
        {"garbage deflate", with(compressed("e", text, 8), [](ForgeEntry& e) { e.data = std::string(64, '\xff'); }),
         ZipError::Kind::CorruptData, ""},
        {"garbage bzip2", with(compressed("e", text, 12), [](ForgeEntry& e) { e.data[20] ^= 0x55; }),
         ZipError::Kind::CorruptData, ""},
        {"garbage zstd", with(compressed("e", text, 93), [](ForgeEntry& e) { e.data[0] = 0; }),
         ZipError::Kind::CorruptData, ""},
        {"garbage xz", with(compressed("e", text, 95), [](ForgeEntry& e) { e.data[0] = 0; }),
         ZipError::Kind::CorruptData, ""},
        {"LZMA with bad properties size", with(compressed("e", text, 14), [](ForgeEntry& e) { e.data[2] = 9; }),
         ZipError::Kind::CorruptData, "dados comprimidos corrompidos (LZMA: tamanho de propriedades inválido)"},
        {"encrypted", with(stored("e", "abc"), [](ForgeEntry& e) { e.flags |= 1; }), ZipError::Kind::Encrypted,
         "entrada cifrada não suportada"},
        {"deflate64", with(stored("e", "abc"), [](ForgeEntry& e) { e.method = 9; }), ZipError::Kind::UnsupportedMethod,
         "método de compressão 9 não suportado"},
        {"local header signature", with(stored("e", "abc"), [](ForgeEntry& e) { e.local_sig = 0x01020304; }),
         ZipError::Kind::Damaged, "cabeçalho local da entrada ausente ou danificado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto zip = Archive::open(std::make_shared<const std::string>(forge({c.entry, stored("next", "n")})));
        ASSERT_TRUE(zip.has_value()) << zip.error().message();
        auto read = zip->read_up_to(0, UINT64_MAX);
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().kind, c.kind) << read.error().message();
        if (!c.message.empty()) {
            EXPECT_EQ(read.error().message(), c.message);
        }
        // A failed entry leaves the archive usable for the others.
        EXPECT_EQ(read_all(*zip, "next"), "n");
    }
}

// The data of one entry reaching into the next entry's header: the local header's name and
// extra fields are longer than the central directory let on.
TEST(ZipArchive, RefusesEntryDataThatOverlapsTheNextHeader) {
    std::string bytes = forge({stored("a.xml", std::string(40, 'a')), stored("b.xml", "b")});
    bytes[28] = 30;  // local extra length of a.xml: its data now starts 30 bytes later
    auto zip = Archive::open_view(bytes);
    ASSERT_TRUE(zip.has_value()) << zip.error().message();
    auto read = zip->read_up_to(0, UINT64_MAX);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind, ZipError::Kind::Overlap);
    EXPECT_EQ(read.error().message(), "dados da entrada ultrapassam seu espaço no ZIP — possível ZIP bomb");
}

// Many entries that each stay small can still add up to more than the machine holds.
TEST(ZipArchive, StopsAtTheTotalDecompressionBudget) {
    const std::string mib(1 << 20, '\0');
    std::vector<ForgeEntry> entries;
    for (int i = 0; i < 6; ++i) entries.push_back(compressed("bomb" + std::to_string(i), mib, 8));
    const std::string bytes = forge(entries);
    EXPECT_LT(bytes.size(), 10'000u);
    auto zip = Archive::open_view(bytes, {.total_budget = 4u << 20});
    ASSERT_TRUE(zip.has_value());
    const Archive copy = *zip;  // copies share the budget
    for (std::size_t i = 0; i < 4; ++i) {
        auto read = (i % 2 ? copy : *zip).read_up_to(i, UINT64_MAX);
        ASSERT_TRUE(read.has_value()) << i << ": " << read.error().message();
    }
    EXPECT_EQ(zip->budget_left(), 0u);
    auto over = copy.read_up_to(4, UINT64_MAX);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().kind, ZipError::Kind::BudgetExceeded);
    EXPECT_EQ(over.error().message(),
              "orçamento total de descompressão do pacote esgotado (4194304 bytes) — possível ZIP bomb");
}

TEST(ZipArchive, StreamsEntriesInSmallReads) {
    const std::string text = sample_text(100'000);
    for (const std::uint16_t method : {0, 8, 12, 14, 93, 95}) {
        SCOPED_TRACE(method);
        auto zip = Archive::open(std::make_shared<const std::string>(forge({compressed("s", text, method)})));
        ASSERT_TRUE(zip.has_value());
        auto reader = zip->open_entry(0);
        ASSERT_TRUE(reader.has_value());
        std::string out;
        char buf[777];
        for (;;) {
            auto n = reader->read(buf);
            ASSERT_TRUE(n.has_value()) << n.error().message();
            if (*n == 0) break;
            out.append(buf, *n);
        }
        EXPECT_EQ(out, text);
    }
}

}  // namespace
}  // namespace ondrel::zip

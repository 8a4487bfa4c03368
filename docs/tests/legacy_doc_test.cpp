#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "docs/api/open_docx.hpp"
#include "docs/legacy_doc/compound_file.hpp"
#include "docs/legacy_doc/legacy_doc.hpp"

namespace ondrel::docs::legacy_doc {
namespace legacy_doc_test {

constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint32_t kFree = 0xFFFFFFFF;

void put16(std::string& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}
std::string le32_text(std::uint32_t v) {
    std::string b(4, '\0');
    put32(b, 0, v);
    return b;
}

struct Stream {
    std::string name;
    std::string bytes;
};

// A compound file of version 3 (512-byte sectors) or 4 (4096): one FAT sector, one directory
// sector, then the mini FAT, the mini stream and the large streams, each chain contiguous.
// Streams under 4096 bytes go into the mini stream.
std::string compound_file(const std::vector<Stream>& streams, int version = 3) {
    const std::size_t s = version == 3 ? 512 : 4096;
    std::vector<std::uint32_t> fat(s / 4, kFree);
    std::string body;  // the sectors after the header
    std::uint32_t next = 2;
    const auto add_sectors = [&](const std::string& bytes) -> std::uint32_t {
        if (bytes.empty()) return kEnd;
        const std::uint32_t first = next;
        const std::size_t count = (bytes.size() + s - 1) / s;
        for (std::size_t i = 0; i < count; ++i, ++next) fat[next] = i + 1 == count ? kEnd : next + 1;
        std::string padded = bytes;
        padded.resize(count * s, '\0');
        body += padded;
        return first;
    };
    std::string mini_stream;
    std::vector<std::uint32_t> mini_fat;
    std::vector<std::uint32_t> starts;
    for (const Stream& stream : streams) {
        if (stream.bytes.size() >= 4096) {
            starts.push_back(0);
            continue;
        }
        const std::uint32_t first = static_cast<std::uint32_t>(mini_stream.size() / 64);
        const std::size_t count = (stream.bytes.size() + 63) / 64;
        for (std::size_t i = 0; i < count; ++i) mini_fat.push_back(i + 1 == count ? kEnd : first + i + 1);
        std::string padded = stream.bytes;
        padded.resize(count * 64, '\0');
        mini_stream += padded;
        starts.push_back(count == 0 ? kEnd : first);
    }
    std::string mini_fat_bytes;
    for (std::uint32_t v : mini_fat) mini_fat_bytes += le32_text(v);
    const std::uint32_t mini_fat_start = add_sectors(mini_fat_bytes);
    const std::uint32_t mini_stream_start = add_sectors(mini_stream);
    for (std::size_t i = 0; i < streams.size(); ++i) {
        if (streams[i].bytes.size() >= 4096) starts[i] = add_sectors(streams[i].bytes);
    }
    fat[0] = 0xFFFFFFFD;  // the FAT's own sector
    fat[1] = kEnd;        // the directory
    std::string directory(s, '\0');
    const auto entry = [&](std::size_t index, std::string_view name, std::uint8_t type, std::uint32_t start,
                           std::uint32_t size) {
        const std::size_t at = index * 128;
        for (std::size_t c = 0; c < name.size(); ++c) put16(directory, at + 2 * c, static_cast<unsigned char>(name[c]));
        put16(directory, at + 64, static_cast<std::uint32_t>(2 * name.size() + 2));
        directory[at + 66] = static_cast<char>(type);
        put32(directory, at + 68, kFree);
        put32(directory, at + 72, kFree);
        put32(directory, at + 76, kFree);
        put32(directory, at + 116, start);
        put32(directory, at + 120, size);
    };
    entry(0, "Root Entry", 5, mini_stream_start, static_cast<std::uint32_t>(mini_stream.size()));
    for (std::size_t i = 0; i < streams.size(); ++i) {
        entry(i + 1, streams[i].name, 2, starts[i], static_cast<std::uint32_t>(streams[i].bytes.size()));
    }
    std::string header(s, '\0');
    header.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    put16(header, 0x18, 0x3E);
    put16(header, 0x1A, static_cast<std::uint32_t>(version));
    put16(header, 0x1C, 0xFFFE);
    put16(header, 0x1E, version == 3 ? 9 : 12);
    put16(header, 0x20, 6);
    put32(header, 0x2C, 1);
    put32(header, 0x30, 1);
    put32(header, 0x38, 4096);
    put32(header, 0x3C, mini_fat_start);
    put32(header, 0x40, mini_fat.empty() ? 0 : static_cast<std::uint32_t>((mini_fat_bytes.size() + s - 1) / s));
    put32(header, 0x44, kEnd);
    put32(header, 0x4C, 0);
    for (std::size_t i = 1; i < 109; ++i) put32(header, 0x4C + 4 * i, kFree);
    std::string fat_bytes;
    for (std::uint32_t v : fat) fat_bytes += le32_text(v);
    return header + fat_bytes + directory + body;
}

// A main stream with a file information block whose CLX lies at `fc_clx` in the table stream,
// and `text` stored at byte 1024 as 8-bit characters (or UTF-16LE).
std::string main_stream(std::uint32_t fc_clx, std::uint32_t lcb_clx, std::uint32_t ccp_text, bool table_one,
                        std::size_t size = 2048) {
    std::string main(size, '\0');
    put16(main, 0, 0xA5EC);
    put16(main, 10, table_one ? 0x0200 : 0);
    put16(main, 32, 14);
    put16(main, 62, 22);
    put32(main, 76, ccp_text);
    put16(main, 152, 34);
    put32(main, 418, fc_clx);
    put32(main, 422, lcb_clx);
    return main;
}

// The CLX: an optional property block, then the piece table of the given pieces (character
// count, fc).
std::string clx(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pieces, bool with_property = false) {
    std::string plc;
    std::uint32_t cp = 0;
    plc += le32_text(0);
    for (const auto& [count, fc] : pieces) plc += le32_text(cp += count);
    for (const auto& [count, fc] : pieces) plc += std::string(2, '\0') + le32_text(fc) + std::string(2, '\0');
    std::string out;
    if (with_property) out += std::string("\x01\x0A\x00", 3) + std::string(10, 'p');
    return out + "\x02" + le32_text(static_cast<std::uint32_t>(plc.size())) + plc;
}

std::vector<std::string> texts(const Document& document) {
    std::vector<std::string> out;
    for (const Block& block : document.blocks) out.push_back(std::get<Paragraph>(block.value).runs.at(0).text);
    return out;
}

TEST(LegacyDoc, TextThroughThePieceTable) {
    // "Olá\r\nmundo\ncafé" in Windows-1252 then "€x" in UTF-16LE, a cell mark between them.
    const std::string cp1252 = "Ol\xE1\r\nmundo\ncaf\xE9\x07";
    const std::string utf16 = std::string("\xAC\x20x\x00", 4);
    struct Case {
        std::string name;
        int version;
        bool table_one;
        bool with_property;
        std::size_t main_size;
    };
    const std::vector<Case> cases = {
        {"v3 mini stream 0Table", 3, false, false, 2048},
        {"v3 1Table com Prc", 3, true, true, 2048},
        {"v4 setores de 4096", 4, false, false, 8192},
    };
    for (const Case& c : cases) {
        std::string main = main_stream(0, 0, 0, c.table_one, c.main_size);
        main.replace(1024, cp1252.size(), cp1252);
        main.replace(1100, utf16.size(), utf16);
        const std::string table = clx({{static_cast<std::uint32_t>(cp1252.size()), 0x40000000U | 2048}, {0, 0}, {2, 1100}},
                                      c.with_property);
        put32(main, 418, 0);
        put32(main, 422, static_cast<std::uint32_t>(table.size()));
        const std::string file = compound_file(
            {{"WordDocument", main}, {c.table_one ? "1Table" : "0Table", table}}, c.version);
        auto document = import_legacy_doc_text(file);
        ASSERT_TRUE(document.has_value()) << c.name;
        EXPECT_EQ(texts(*document), (std::vector<std::string>{"Olá", "mundo", "café", "€x"})) << c.name;
    }
}

TEST(LegacyDoc, FallsBackOrFailsOnDamagedFiles) {
    std::string main = main_stream(0, 0, 0, false);
    main.replace(600, 23, "texto legivel\x01outro bom");
    const std::string table = clx({{5, 0x40000000U | 2048}});
    struct Case {
        std::string name;
        std::function<std::string()> file;
        std::string error;  // "" when the printable-runs fallback applies
    };
    const std::vector<Case> cases = {
        {"sem 1Table", [&] {
             std::string m = main;
             put16(m, 10, 0x0200);
             put32(m, 422, static_cast<std::uint32_t>(table.size()));
             return compound_file({{"WordDocument", m}, {"0Table", table}});
         }, ""},
        {"fcClx perto de 2^32", [&] {
             std::string m = main;
             put32(m, 418, 0xFFFFFFF0U);
             put32(m, 422, 0x20);
             return compound_file({{"WordDocument", m}, {"0Table", table}});
         }, ""},
        {"wIdent errado", [&] {
             std::string m = main;
             put16(m, 0, 0x1234);
             return compound_file({{"WordDocument", m}});
         }, ""},
        {"ciclo na FAT", [&] {
             std::string f = compound_file({{"WordDocument", std::string(5000, 'a')}});
             put32(f, 512 + 4 * 1, 1);  // the directory's sector points at itself
             return f;
         }, "cadeia de setores em ciclo"},
        {"DIFAT fora do arquivo", [&] {
             // 110 FAT sectors: the 109 of the header, the last one in a DIFAT sector far outside.
             std::string f = compound_file({{"WordDocument", main}}) + std::string(120 * 512, '\0');
             put32(f, 0x2C, 110);
             for (std::size_t i = 1; i < 109; ++i) put32(f, 0x4C + 4 * i, 0);
             put32(f, 0x44, 9999);
             return f;
         }, "cadeia DIFAT fora do arquivo"},
        {"não é CFB", [] { return std::string(600, 'x'); }, "assinatura de Compound File ausente"},
        {"sem WordDocument", [&] { return compound_file({{"Outro", "abc"}}); }, "no-main"},
    };
    for (const Case& c : cases) {
        auto document = import_legacy_doc_text(c.file());
        if (c.error.empty()) {
            ASSERT_TRUE(document.has_value()) << c.name;
            EXPECT_EQ(texts(*document), (std::vector<std::string>{"texto legivel", "outro bom"})) << c.name;
        } else if (c.error == "no-main") {
            ASSERT_FALSE(document.has_value()) << c.name;
            EXPECT_TRUE(std::holds_alternative<NoMainStream>(document.error())) << c.name;
        } else {
            ASSERT_FALSE(document.has_value()) << c.name;
            const auto* bad = std::get_if<NotACompoundFile>(&document.error());
            ASSERT_NE(bad, nullptr) << c.name;
            EXPECT_NE(bad->reason.find(c.error), std::string::npos) << c.name << ": " << bad->reason;
        }
    }
}

TEST(LegacyDoc, TextRoutines) {
    std::string plc = le32_text(0) + le32_text(10) + std::string(2, '\0') + le32_text(0x40000000U) + std::string(2, '\0');
    const std::string stream = std::string("\x80\x81\xE9", 3) + "abcdefg";
    EXPECT_EQ(piece_table_text(stream, plc, 5), std::u32string(U"\u20AC\uFFFD\u00E9ab"));
    EXPECT_EQ(piece_table_text(stream, plc, 0), std::u32string(U"\u20AC\uFFFD\u00E9abcdefg"));
    EXPECT_EQ(piece_table_text(stream, plc.substr(0, 15), 0), std::nullopt);
    EXPECT_EQ(piece_table_text(stream.substr(0, 9), plc, 0), std::nullopt);
    EXPECT_EQ(printable_runs_text(std::string("ab\nabc\0defg", 11)), std::u32string(U"abc\rdefg"));
    std::vector<std::string> paragraphs;
    for (const Block& b : legacy_text_paragraphs(U"a\u000Bb\tc\u0007d\r")) paragraphs.push_back(std::get<Paragraph>(b.value).runs[0].text);
    EXPECT_EQ(paragraphs, (std::vector<std::string>{"ab\tc", "d", ""}));
}

TEST(LegacyDoc, OpenMapsFailuresToItsMessages) {
    const auto dir = std::filesystem::temp_directory_path() / ("ondrel-legacy-doc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto write = [&](std::string_view name, std::string_view bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    };
    auto bad = api::open_docx(write("Memo.DOC", std::string(600, 'x')), nullptr);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message(),
              "arquivo não é um Compound File Binary (CFB/OLE) válido — não parece ser um .doc da suíte de referência "
              "97-2003: assinatura de Compound File ausente");
    auto empty = api::open_docx(write("vazio.doc", compound_file({{"Outro", "abc"}})), nullptr);
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error().message(), ".doc sem o stream principal — arquivo corrompido ou não é um documento de texto");
    std::string main = main_stream(0, 0, 0, false);
    main.replace(600, 9, "uma linha");
    auto opened = api::open_docx(write("ok.doc", compound_file({{"WordDocument", main}})), nullptr);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(texts(*opened), std::vector<std::string>{"uma linha"});
    std::filesystem::remove_all(dir);
}

}  // namespace legacy_doc_test
}  // namespace ondrel::docs::legacy_doc

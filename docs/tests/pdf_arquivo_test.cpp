// Opening PDF files and loading their objects: the header, the cross-reference chain (classic,
// stream, hybrid), its precedence rules and bounds, the rebuild by scanning, stream extents,
// object streams and the nested-load limit. Every fixture is written here with the fault it shows.
#include <gtest/gtest.h>

#include "docs/pdf/tipos.hpp"
#include "docs/tests/pdf_test_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using testing::open_pdf;
using testing::PdfWriter;

// Catalogue 1, page tree 2, one page 3 with content 4.
void write_basic_document(PdfWriter& w, std::string_view content = "BT (Ola) Tj ET") {
    w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    w.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    w.object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
    w.stream(4, "", content);
}

std::string basic_file() {
    PdfWriter w;
    write_basic_document(w);
    return w.finish("/Size 5 /Root 1 0 R");
}

std::string xref_line(std::size_t offset, char kind) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 %c \n", offset, kind);
    return line;
}

SharedObject load(PdfFile& file, std::uint32_t number) {
    auto object = get_object(file, number);
    EXPECT_TRUE(object.has_value()) << number;
    return object ? *object : shared_null();
}

std::string stream_bytes(PdfFile& file, std::uint32_t number) {
    const SharedObject object = load(file, number);
    const PdfStream* stream = object->as_stream();
    EXPECT_NE(stream, nullptr) << number;
    return stream ? stream->data : std::string("(not a stream)");
}

TEST(PdfOpen, HeaderMustLieInTheFirst1024Bytes) {
    const std::string body = basic_file();
    struct Case {
        std::string name;
        std::string bytes;
        bool not_pdf;
    };
    const Case cases[] = {
        {"four bytes", "%PDF", true},
        {"empty", "", true},
        {"header at 1019", std::string(1019, ' ') + body, false},
        {"header at 1020", std::string(1020, ' ') + body, true},
        {"no header", "just text\n", true},
    };
    for (const auto& c : cases) {
        auto file = open_pdf(c.bytes);
        if (c.not_pdf) {
            ASSERT_FALSE(file.has_value()) << c.name;
            EXPECT_EQ(file.error(), PdfError::nao_e_pdf()) << c.name;
        } else {
            // Offsets count from the first byte: the shifted table is wrong and the scan finds all.
            ASSERT_TRUE(file.has_value()) << c.name;
            EXPECT_EQ(stream_bytes(*file, 4), "BT (Ola) Tj ET");
        }
    }
}

TEST(PdfOpen, StartxrefIsTheLastOneInTheFinalWindow) {
    // An update appends a new catalogue 5 with its own section and a second "startxref".
    PdfWriter w;
    write_basic_document(w);
    const std::string first = w.finish("/Size 5 /Root 1 0 R");
    PdfWriter update(first);
    update.object(5, "<< /Type /Catalog /Pages 2 0 R /Marca true >>");
    const std::size_t table = update.size();
    update.raw("xref\n5 1\n" + xref_line(update.offsets().at(5), 'n') + "trailer\n<< /Size 6 /Root 5 0 R /Prev " +
               std::to_string(first.rfind("\nxref\n") + 1) + " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n");
    const std::string updated = update.bytes();
    auto file = open_pdf(updated);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(*file->trailer.get("Root"), PdfObject(ObjRef{5, 0}));
    EXPECT_FALSE(file->scan_index.has_value());
    EXPECT_EQ(file->xref.size(), 5u);  // 1 to 4 from the older section, 5 from the newer

    // 3000 bytes of comment after the last "startxref": it is not seen, and the file is rebuilt.
    const std::string padded = basic_file() + "%" + std::string(3000, 'x') + "\n";
    auto rebuilt = open_pdf(padded);
    ASSERT_TRUE(rebuilt.has_value());
    EXPECT_TRUE(rebuilt->scan_index.has_value());
    EXPECT_EQ(stream_bytes(*rebuilt, 4), "BT (Ola) Tj ET");
}

TEST(PdfOpen, ChainsEndAtLoopsAndAfter512Sections) {
    // A section whose Prev points back at itself ends the chain without an error.
    PdfWriter loop;
    write_basic_document(loop);
    const std::size_t at = loop.xref_table();
    loop.raw("trailer\n<< /Size 5 /Root 1 0 R /Prev " + std::to_string(at) + " >>\nstartxref\n" + std::to_string(at) +
             "\n%%EOF\n");
    const std::string looped = loop.bytes();
    auto file = open_pdf(looped);
    ASSERT_TRUE(file.has_value());
    EXPECT_FALSE(file->scan_index.has_value());

    // 600 sections, section k adding object 100 + k; only the newest 512 are read.
    PdfWriter w;
    write_basic_document(w);
    std::size_t prev = w.xref_table();
    w.raw("trailer\n<< /Size 5 /Root 1 0 R >>\n");
    for (int k = 0; k < 600; ++k) {
        const std::uint32_t number = 100 + static_cast<std::uint32_t>(k);
        const std::size_t object_at = w.object(number, std::to_string(k));
        const std::size_t table = w.size();
        w.raw("xref\n" + std::to_string(number) + " 1\n" + xref_line(object_at, 'n') + "trailer\n<< /Root 1 0 R /Prev " +
              std::to_string(prev) + " >>\n");
        prev = table;
    }
    w.raw("startxref\n" + std::to_string(prev) + "\n%%EOF\n");
    const std::string chained = w.bytes();
    auto long_chain = open_pdf(chained);
    ASSERT_TRUE(long_chain.has_value());
    EXPECT_TRUE(long_chain->xref.contains(699));
    EXPECT_TRUE(long_chain->xref.contains(699 - 511));
    EXPECT_FALSE(long_chain->xref.contains(699 - 512));
    EXPECT_FALSE(long_chain->xref.contains(4));
}

TEST(PdfOpen, EntryPrecedenceAcrossSections) {
    PdfWriter w;
    write_basic_document(w);
    const std::size_t old_seven = w.object(7, "(antigo)");
    const std::size_t base = w.xref_table();
    w.raw("trailer\n<< /Size 8 /Root 1 0 R >>\n");
    // Newer section: object 7 free, object 4 with offset 0 and keyword n, object 6 in use.
    const std::size_t six = w.object(6, "(seis)");
    const std::size_t newer = w.size();
    w.raw("xref\n4 4\n" + xref_line(0, 'n') + xref_line(0, 'f') + xref_line(six, 'n') + xref_line(0, 'f') +
          "trailer\n<< /Size 8 /Root 1 0 R /Prev " + std::to_string(base) + " >>\nstartxref\n" + std::to_string(newer) +
          "\n%%EOF\n");
    const std::string bytes = w.bytes();
    auto file = open_pdf(bytes);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->xref.at(7).offset, old_seven);           // a free entry hides nothing
    EXPECT_EQ(file->xref.at(4).offset, w.offsets().at(4));   // offset 0 with "n" adds nothing
    EXPECT_EQ(*load(*file, 6), testing::string("seis"));
    EXPECT_EQ(*load(*file, 7), testing::string("antigo"));
}

// An indirect cross-reference stream with the given dictionary entries and binary rows.
std::string xref_stream_object(std::uint32_t number, std::string_view entries, std::string_view rows) {
    return std::to_string(number) + " 0 obj\n<< /Type /XRef " + std::string(entries) + " /Length " +
           std::to_string(rows.size()) + " >>\nstream\n" + std::string(rows) + "\nendstream\nendobj\n";
}

std::string row(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

TEST(PdfOpen, CrossReferenceStreamsReadTheirWidthsAndIndex) {
    struct Case {
        std::string name;
        std::string entries;
        std::string rows;
        bool section;
        std::vector<std::pair<std::uint32_t, XrefEntry>> expected;
    };
    using K = XrefEntry::Kind;
    const Case cases[] = {
        {"W [1 2] gives no section", "/W [1 2] /Size 1", row({1, 0, 9}), false, {}},
        {"W [0 3 0]: every entry type 1", "/W [0 3 0] /Size 2", row({0, 0, 9, 0, 1, 0}), true,
         {{0, {K::Offset, 9, 0, 0}}, {1, {K::Offset, 256, 0, 0}}}},
        {"width 12 counts as 8", "/W [1 12 1] /Size 1", row({1, 0, 0, 0, 0, 0, 0, 0, 7, 0}), true,
         {{0, {K::Offset, 7, 0, 0}}}},
        {"Index [0 3 10]", "/W [1 1 1] /Index [0 3 10]",
         row({1, 5, 0, 2, 20, 4, 0, 0, 0, 1, 6, 0}), true,
         {{0, {K::Offset, 5, 0, 0}}, {1, {K::Compressed, 0, 20, 4}}}},
        {"short data skips the rest", "/W [1 1 1] /Size 3", row({1, 5, 0, 1, 6}), true, {{0, {K::Offset, 5, 0, 0}}}},
        {"W [1.9 /x 2]", "/W [1.9 /x 2] /Size 1", row({2, 0, 3}), true, {{0, {K::Compressed, 0, 0, 3}}}},
        {"Index [3.7 2]", "/W [1 1 0] /Index [3.7 2]", row({1, 9, 1, 8}), true,
         {{3, {K::Offset, 9, 0, 0}}, {4, {K::Offset, 8, 0, 0}}}},
        {"widths all zero", "/W [0 0 0] /Size 1", "", false, {}},
    };
    for (const auto& c : cases) {
        const std::string text = "%PDF-1.5\n" + xref_stream_object(9, c.entries, c.rows);
        PdfFile file;
        file.data = text;
        auto section = read_xref_section(file, 9);
        ASSERT_TRUE(section.has_value()) << c.name;
        EXPECT_EQ(section->has_value(), c.section) << c.name;
        EXPECT_EQ(file.xref.size(), c.expected.size()) << c.name;
        for (const auto& [number, entry] : c.expected) {
            ASSERT_TRUE(file.xref.contains(number)) << c.name << " " << number;
            EXPECT_EQ(file.xref.at(number), entry) << c.name << " " << number;
        }
    }
    EXPECT_EQ(collect_xref_widths(*testing::parsed("[1 20 -3]").as_array()), (std::vector<std::uint8_t>{1, 8, 0}));
    EXPECT_EQ(collect_index_numbers(*testing::parsed("[0 /x 5]").as_array()), (std::vector<std::int64_t>{0, 5}));
    EXPECT_TRUE(collect_index_numbers({}).empty());
}

TEST(PdfOpen, HybridTableWinsOverItsStream) {
    PdfWriter w;
    write_basic_document(w);
    const std::size_t table_six = w.object(6, "(tabela)");
    const std::size_t stream_six = w.object(16, "(fluxo)");  // the stream claims object 6 is here
    const std::size_t stm_at = w.size();
    w.raw(xref_stream_object(20, "/W [1 2 0] /Index [6 1 8 1]",
                             row({1, static_cast<int>(stream_six >> 8), static_cast<int>(stream_six & 0xFF), 1, 0,
                                  static_cast<int>(w.offsets().at(1))})));
    const std::size_t table = w.size();
    std::string xref = "xref\n0 1\n" + xref_line(0, 'f') + "1 4\n";
    for (std::uint32_t n = 1; n <= 4; ++n) xref += xref_line(w.offsets().at(n), 'n');
    xref += "6 1\n" + xref_line(table_six, 'n');
    w.raw(xref + "trailer\n<< /Size 21 /Root 1 0 R /XRefStm " + std::to_string(stm_at) + " >>\nstartxref\n" +
          std::to_string(table) + "\n%%EOF\n");
    const std::string bytes = w.bytes();
    auto file = open_pdf(bytes);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->xref.at(6).offset, table_six);
    EXPECT_TRUE(file->xref.contains(8));  // only the stream lists object 8
}

TEST(PdfOpen, RebuildFindsObjectsTrailersAndTheCatalogue) {
    // No cross-reference data at all, two trailers: the later value of each key wins.
    PdfWriter w;
    write_basic_document(w);
    w.raw("trailer\n<< /Root 9 0 R /Info 1 0 R >>\n");
    w.object(5, "<< /Type /Catalog /Pages 2 0 R >>");
    w.raw("trailer\n<< /Root 5 0 R >>\n%%EOF\n");
    const std::string two_trailers = w.bytes();
    auto file = open_pdf(two_trailers);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(*file->trailer.get("Root"), PdfObject(ObjRef{5, 0}));
    EXPECT_EQ(*file->trailer.get("Info"), PdfObject(ObjRef{1, 0}));

    // No trailer with Root: the object of Type Catalog becomes the root.
    PdfWriter no_root;
    write_basic_document(no_root);
    const std::string catalogue_only = no_root.bytes() + "%%EOF\n";
    auto found = open_pdf(catalogue_only);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found->trailer.get("Root"), PdfObject(ObjRef{1, 0}));
    EXPECT_TRUE(found->object_cache.empty());

    // A chain whose stream section names no Root: rebuilt, and what the chain gathered stays.
    PdfWriter gathered;
    write_basic_document(gathered);
    const std::size_t stm = gathered.size();
    gathered.raw(xref_stream_object(9, "/W [1 1 0] /Size 1 /Marca 7", row({1, 9})));
    gathered.raw("startxref\n" + std::to_string(stm) + "\n%%EOF\n");
    const std::string gathered_bytes = gathered.bytes();
    auto kept = open_pdf(gathered_bytes);
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(kept->scan_index.has_value());
    EXPECT_EQ(*kept->trailer.get("Marca"), PdfObject{std::int64_t{7}});
    EXPECT_EQ(*kept->trailer.get("Root"), PdfObject(ObjRef{1, 0}));

    // No catalogue anywhere.
    const std::string nothing = "%PDF-1.4\n1 0 obj\n<< /Type /Pages >>\nendobj\n";
    auto missing = open_pdf(nothing);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(), "PDF malformado: o catálogo do documento não foi encontrado");

    // Every offset of the table is wrong by 7 bytes: the objects still load, through the scan.
    std::string shifted = basic_file();
    shifted.insert(9, "%extra\n");
    auto wrong = open_pdf(shifted);
    ASSERT_TRUE(wrong.has_value());
    EXPECT_EQ(stream_bytes(*wrong, 4), "BT (Ola) Tj ET");
    EXPECT_TRUE(wrong->scan_index.has_value());
}

TEST(PdfOpen, ScanIndexRecognisesOnlyObjectHeaders) {
    const std::string text =
        "%PDF-1.4\n1 0 obj 1 endobj\n(2 0 obj)3 0 obj\nx4 0 obj\n5 0 obj (a) endobj 5 0 obj (b)\n"
        "99999999999 0 obj\n6\n0\nobj\n";
    PdfFile file;
    file.data = text;
    const auto index = scan_object_offsets(file);
    EXPECT_EQ(index.size(), 4u);
    EXPECT_EQ(index.at(1), text.find("1 0 obj"));
    EXPECT_EQ(index.at(3), text.find("3 0 obj"));  // after ")": counts
    EXPECT_FALSE(index.contains(4));               // "x4": not a header
    EXPECT_EQ(index.at(5), text.rfind("5 0 obj"));  // the last header wins
    EXPECT_EQ(index.at(6), text.find("6\n0\nobj"));
    EXPECT_TRUE(file.scan_index.has_value());
}

TEST(PdfLoad, StreamExtentsSurviveWrongLengths) {
    struct Case {
        std::string name;
        std::string object;  // object 5
        std::string expected;
    };
    const std::string eighty(80, 'd');
    const Case cases[] = {
        {"right length", "<< /Length 3 >>\nstream\nabc\nendstream", "abc"},
        {"length names its own object", "<< /Length 5 0 R >>\nstream\nabc\r\nendstream", "abc"},
        {"length 100 for 80 bytes", "<< /Length 100 >>\nstream\n" + eighty + "\r\nendstream", eighty},
        {"indirect length", "<< /Length 6 0 R >>\nstream\nxendstreamy\nendstream", "xendstreamy"},
        {"real length", "<< /Length 3.0 >>\nstream\nabcd\nendstream", "abcd"},
        {"CR LF after the keyword", "<< /Length 3 >>\nstream\r\nabc\nendstream", "abc"},
        {"CR alone", "<< /Length 3 >>\nstream\rabc\nendstream", "abc"},
        {"a space belongs to the data", "<< /Length 4 >>\nstream abc\nendstream", " abc"},
        {"no endstream", "<< >>\nstream\nrest of file", "rest of file\nendobj"},
    };
    for (const auto& c : cases) {
        PdfWriter w;
        write_basic_document(w);
        w.object(5, c.object);
        w.object(6, "11");
        const std::string bytes = c.name == "no endstream"
                                      ? "%PDF-1.4\n" + std::string("5 0 obj\n") + c.object + "\nendobj\n"
                                      : w.finish("/Size 7 /Root 1 0 R");
        PdfFile file;
        file.data = bytes;
        auto read = read_indirect_object(file, bytes.find("5 0 obj"));
        ASSERT_TRUE(read.has_value() && read->has_value()) << c.name;
        const PdfStream* stream = (*read)->value.as_stream();
        ASSERT_NE(stream, nullptr) << c.name;
        EXPECT_EQ(stream->data, c.expected) << c.name;
    }
}

TEST(PdfLoad, WrongOffsetsAndUnknownNumbers) {
    PdfWriter w;
    write_basic_document(w);
    w.object(12, "(doze)");
    w.object(11, "(onze)");
    std::string bytes = w.finish("/Size 13 /Root 1 0 R");
    // Point object 11's entry at object 12's header.
    const std::string eleven = xref_line(w.offsets().at(11), 'n');
    const std::string twelve = xref_line(w.offsets().at(12), 'n');
    bytes.replace(bytes.rfind(eleven), eleven.size(), twelve);
    auto file = open_pdf(bytes);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(*load(*file, 11), testing::string("onze"));
    EXPECT_EQ(*load(*file, 12), testing::string("doze"));

    const SharedObject first = load(*file, 77);
    EXPECT_TRUE(first->is_null());
    EXPECT_TRUE(file->object_cache.contains(77));
    EXPECT_EQ(load(*file, 77).get(), first.get());
}

// An object stream holding `members` (number, text) with the given extra dictionary entries.
std::string object_stream_data(const std::vector<std::pair<std::uint32_t, std::string>>& members, std::string& header) {
    std::string body;
    header.clear();
    for (const auto& [number, text] : members) {
        header += std::to_string(number) + " " + std::to_string(body.size()) + " ";
        body += text + "\n";
    }
    return header + body;
}

TEST(PdfLoad, ObjectStreamsHandOutTheirMembers) {
    std::string header;
    const std::string data = object_stream_data(
        {{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] /Count 0 >>"}, {30, "(trinta)"},
         {41, "(quarenta e um)"}, {40, "(quarenta)"}, {42, std::string(70, '[')}, {43, "(depois)"}},
        header);
    PdfWriter w;
    w.stream(10, "/Type /ObjStm /N 7 /First " + std::to_string(header.size()), data);
    w.stream(11, "/Type /ObjStm /N 1 /First 4", "50 0 (cinquenta)");
    const std::size_t stm = w.size();
    using K = XrefEntry::Kind;
    auto row3 = [](int type, int a, int b) { return row({type, a >> 8, a & 0xFF, b}); };
    const std::string rows = row3(0, 0, 0) + row3(2, 10, 0) + row3(2, 10, 1) + row3(2, 10, 2) + row3(2, 10, 3) +
                             row3(2, 10, 5) + row3(2, 10, 6) + row3(1, static_cast<int>(w.offsets().at(10)), 0) +
                             row3(2, 10, 0) + row3(2, 11, 0);
    // Objects 0..2, 30 (its own index), 40 (listed at index 3, which holds 41), 42, 43; 10; 11 claims
    // to be compressed (so object 50 inside it cannot load).
    w.raw(xref_stream_object(20, "/W [1 2 1] /Index [0 3 30 1 40 1 42 2 10 1 11 1 50 1] /Root 1 0 R /Size 51",
                             rows));
    w.raw("startxref\n" + std::to_string(stm) + "\n%%EOF\n");
    const std::string bytes = w.bytes();
    auto file = open_pdf(bytes);
    ASSERT_TRUE(file.has_value());
    EXPECT_FALSE(file->scan_index.has_value());
    EXPECT_EQ(file->xref.at(40), (XrefEntry{K::Compressed, 0, 10, 3}));
    EXPECT_EQ(*load(*file, 30), testing::string("trinta"));
    EXPECT_EQ(*load(*file, 40), testing::string("quarenta"));
    EXPECT_TRUE(load(*file, 42)->is_null());  // fails to parse: Null, the others load
    EXPECT_EQ(*load(*file, 43), testing::string("depois"));
    EXPECT_TRUE(load(*file, 50)->is_null());
}

TEST(PdfLoad, ObjectStreamHeadersAreBounded) {
    // N 2,000,000 with 1,000,001 pairs in the header: at most 1,000,000 members.
    std::string header;
    for (std::uint32_t i = 0; i < 1'000'001; ++i) header += std::to_string(i + 1) + " 0 ";
    const std::string data = header + "7";
    PdfWriter w;
    write_basic_document(w);
    w.stream(9, "/Type /ObjStm /N 2000000 /First " + std::to_string(header.size()), data);
    w.stream(8, "/Type /ObjStm /N 5 /First 12", "1 0 2 0 x 3 0 (a)");  // header ends early
    const std::string bytes = w.finish("/Size 10 /Root 1 0 R");
    auto file = open_pdf(bytes);
    ASSERT_TRUE(file.has_value());
    auto big = load_object_stream(*file, 9);
    ASSERT_TRUE(big.has_value());
    EXPECT_EQ((*big)->objects.size(), 1'000'000u);
    EXPECT_EQ((*big)->objects.back().first, 1'000'000u);
    auto early = load_object_stream(*file, 8);
    ASSERT_TRUE(early.has_value());
    EXPECT_EQ((*early)->objects.size(), 2u);
}

TEST(PdfLoad, LongLengthChainsStopAtTheLoadDepth) {
    // 100,000 streams, each taking its Length from the next object: no stack overflow, and each
    // stream still finds its data through "endstream".
    PdfWriter w;
    write_basic_document(w);
    const std::uint32_t first = 10, count = 100'000;
    for (std::uint32_t k = 0; k < count; ++k) {
        w.stream(first + k, "", "dados " + std::to_string(k), std::to_string(first + k + 1) + " 0 R");
    }
    const std::string bytes = w.finish("/Size " + std::to_string(first + count) + " /Root 1 0 R");
    auto file = open_pdf(bytes);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(stream_bytes(*file, first), "dados 0");
    EXPECT_EQ(file->load_depth, 0);
    EXPECT_TRUE(file->loading.empty());
    EXPECT_EQ(stream_bytes(*file, first + count - 1), "dados 99999");
}

TEST(PdfLoad, DeadlineAndBudgetsStopLoading) {
    const std::string bytes = basic_file();
    auto late = read_xref_and_trailer(bytes, std::nullopt, Clock::now() - std::chrono::seconds(1));
    ASSERT_TRUE(late.has_value());  // the chain itself reads no objects
    auto object = get_object(*late, 4);
    ASSERT_FALSE(object.has_value());
    EXPECT_EQ(object.error(), PdfError::tempo_esgotado());

    // A damaged file is rebuilt object by object, each checked against the deadline.
    std::string damaged = basic_file();
    damaged.erase(damaged.rfind("startxref"));
    auto rebuilt_late = read_xref_and_trailer(damaged, std::nullopt, Clock::now() - std::chrono::seconds(1));
    ASSERT_FALSE(rebuilt_late.has_value());
    EXPECT_EQ(rebuilt_late.error(), PdfError::tempo_esgotado());

    auto spent = open_pdf(bytes);
    ASSERT_TRUE(spent.has_value());
    spent->budget.exhausted = true;
    auto refused = get_object(*spent, 4);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), PdfError::grande_demais());
}

}  // namespace
}  // namespace ondrel::docs::pdf

// The PDF reader against files and data that independent programs write: LibreOffice and
// `mutool create` make PDFs, qpdf and `mutool clean` rewrite them (object streams, linearized,
// QDF, RC4 and AES encryption of revisions 2 to 6); qpdf's JSON gives the pages, boxes and
// content references, `mutool show -b` the decoded content, and Python encodes LZW and ASCII85
// data. Hostile files run in a child process under a 1 GiB address-space limit.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "docs/pdf/tipos.hpp"
#include "docs/tests/pdf_test_support.hpp"
#include "interop_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using namespace interop;

// Prints what qpdf's JSON says of each page: the page count, then per page the effective box
// (MediaBox, inherited, default Letter, cut by an overlapping CropBox), the rotation and the
// numbers of the content streams.
constexpr std::string_view kQpdfPages = R"PY(
import json, sys
d = json.load(open(sys.argv[1]))
objs = d['qpdf'][1]
def get(v):
    while isinstance(v, str) and v.endswith(' R'):
        o = objs.get('obj:' + v)
        v = None if o is None else o.get('value', o.get('stream', {}).get('dict'))
    return v
def inherited(node, key):
    seen = 0
    while node is not None and seen < 100:
        if key in node:
            return get(node[key])
        node = get(node.get('/Parent'))
        seen += 1
    return None
def rect(v):
    if not isinstance(v, list) or len(v) < 4:
        return None
    a, b, c, e = [float(get(x)) for x in v[:4]]
    return [min(a, c), min(b, e), max(a, c), max(b, e)]
print('paginas', len(d['pages']))
for p in d['pages']:
    node = get(p['object'])
    media = rect(inherited(node, '/MediaBox')) or [0, 0, 612, 792]
    crop = rect(inherited(node, '/CropBox'))
    box = media
    if crop:
        cut = [max(media[0], crop[0]), max(media[1], crop[1]), min(media[2], crop[2]), min(media[3], crop[3])]
        if cut[2] - cut[0] >= 1 and cut[3] - cut[1] >= 1:
            box = cut
    rot = int(inherited(node, '/Rotate') or 0) % 360
    refs = ' '.join(c.split()[0] for c in p['contents'])
    print('%.3f %.3f %.3f %.3f %d [%s]' % (box[0], box[1], box[2], box[3], rot, refs))
)PY";

// The content streams a page names: the numbers of the references under Contents.
std::vector<std::uint32_t> content_refs(PdfFile& file, const PdfPage& page) {
    std::vector<std::uint32_t> refs;
    const PdfObject* stored = page.dict->get("Contents");
    if (!stored) return refs;
    const SharedObject resolved = resolve_object(file, *stored);
    if (const auto* array = resolved->as_array()) {
        for (const auto& element : *array) {
            if (const auto* ref = element.as_ref()) refs.push_back(ref->number);
        }
    } else if (const auto* ref = stored->as_ref()) {
        refs.push_back(ref->number);
    }
    return refs;
}

struct Reading {
    std::string summary;                    // in the form of kQpdfPages
    std::vector<std::string> contents;      // decoded content of each page
    std::vector<std::vector<std::uint32_t>> refs;
    std::vector<bool> is_array;
};

PdfResult<Reading> read_pdf(const std::string& bytes, const std::optional<std::string>& password) {
    auto file = read_xref_and_trailer(bytes, password, Clock::now() + std::chrono::seconds(180));
    if (!file) return std::unexpected(file.error());
    auto pages = collect_pages(*file);
    if (!pages) return std::unexpected(pages.error());
    Reading out;
    out.summary = fmt::format("paginas {}\n", pages->size());
    for (const auto& page : *pages) {
        const auto refs = content_refs(*file, page);
        std::vector<std::string> numbers;
        for (auto n : refs) numbers.push_back(std::to_string(n));
        out.summary += fmt::format("{:.3f} {:.3f} {:.3f} {:.3f} {} [{}]\n", page.page_box.x0, page.page_box.y0,
                                   page.page_box.x1, page.page_box.y1, page.rotate, fmt::join(numbers, " "));
        auto content = page_content_bytes(*file, page);
        if (!content) return std::unexpected(content.error());
        out.contents.push_back(std::move(*content));
        out.refs.push_back(refs);
        const PdfObject* stored = page.dict->get("Contents");
        out.is_array.push_back(stored && resolve_object(*file, *stored)->as_array());
    }
    return out;
}

// Page summary and decoded content equal what qpdf and mutool report.
void expect_matches_peers(const std::filesystem::path& dir, const std::filesystem::path& pdf,
                          const std::optional<std::string>& password) {
    SCOPED_TRACE(pdf.filename().string() + " senha " + password.value_or("(nenhuma)"));
    const std::string bytes = read_file(pdf);
    auto reading = read_pdf(bytes, password);
    ASSERT_TRUE(reading.has_value()) << reading.error().message();

    const std::string pw = password ? " --password=" + quote(*password) : "";
    const auto json = dir / (pdf.stem().string() + ".json");
    const auto qpdf = run("qpdf" + pw + " --json=2 " + quote(pdf.string()) + " > " + quote(json.string()));
    ASSERT_TRUE(qpdf.status == 0 || qpdf.status == 3) << qpdf.output;  // 3: warnings
    const auto pages = run_python(dir, kQpdfPages, {json.string()});
    ASSERT_EQ(pages.status, 0) << pages.output;
    EXPECT_EQ(reading->summary, pages.output);

    const std::string mupw = password ? " -p " + quote(*password) : "";
    for (std::size_t i = 0; i < reading->contents.size(); ++i) {
        std::string expected;
        for (auto n : reading->refs[i]) {
            const auto shown = run("mutool show -b" + mupw + " " + quote(pdf.string()) + " " + std::to_string(n) +
                                   " 2>/dev/null");
            expected += shown.output;
            if (reading->is_array[i]) expected += '\n';
        }
        EXPECT_EQ(reading->contents[i], expected) << "página " << i + 1;
    }
}

struct Variant {
    std::string name;
    std::string command;  // {in} and {out} are replaced
    std::optional<std::string> user;
    std::optional<std::string> owner;
};

const std::vector<Variant>& variants() {
    static const std::vector<Variant> list = {
        {"original", "cp {in} {out}", {}, {}},
        {"objstm", "qpdf --object-streams=generate {in} {out}", {}, {}},
        {"linear", "qpdf --linearize {in} {out}", {}, {}},
        {"qdf", "qpdf --qdf {in} {out}", {}, {}},
        {"rc4-40", "qpdf --allow-weak-crypto --encrypt u o 40 -- {in} {out}", "u", "o"},
        {"rc4-128", "qpdf --allow-weak-crypto --encrypt u o 128 -- {in} {out}", "u", "o"},
        {"aes-128", "qpdf --encrypt u o 128 --use-aes=y -- {in} {out}", "u", "o"},
        {"aes-256", "qpdf --encrypt u o 256 -- {in} {out}", "u", "o"},
        {"aes-256-r5", "qpdf --allow-weak-crypto --encrypt u o 256 --force-R5 -- {in} {out}", "u", "o"},
        {"aes-256-objstm", "qpdf --object-streams=generate --encrypt u o 256 -- {in} {out}", "u", "o"},
        {"rc4-128-empty-user", "qpdf --allow-weak-crypto --encrypt '' o 128 -- {in} {out}", "", "o"},
        {"mutool-clean", "mutool clean {in} {out}", {}, {}},
        {"mutool-clean-ascii", "mutool clean -a -z {in} {out}", {}, {}},
    };
    return list;
}

void check_variants(const std::filesystem::path& dir, const std::filesystem::path& source) {
    for (const auto& v : variants()) {
        const auto out = dir / (source.stem().string() + "-" + v.name + ".pdf");
        std::string command = v.command;
        command.replace(command.find("{in}"), 4, quote(source.string()));
        command.replace(command.find("{out}"), 5, quote(out.string()));
        const auto made = run(command);
        ASSERT_TRUE(made.status == 0 || made.status == 3) << v.name << ": " << made.output;
        if (!v.user) {
            expect_matches_peers(dir, out, std::nullopt);
            continue;
        }
        expect_matches_peers(dir, out, v.user);
        expect_matches_peers(dir, out, v.owner);
        const std::string bytes = read_file(out);
        auto wrong = read_xref_and_trailer(bytes, "errada", Clock::now() + std::chrono::seconds(60));
        ASSERT_FALSE(wrong.has_value()) << v.name;
        EXPECT_EQ(wrong.error(), PdfError::senha_errada()) << v.name;
        auto none = read_xref_and_trailer(bytes, std::nullopt, Clock::now() + std::chrono::seconds(60));
        EXPECT_EQ(none.has_value(), v.user->empty()) << v.name;
        if (!none) {
            EXPECT_EQ(none.error().message(), "o PDF é protegido por senha") << v.name;
        }
    }
}

TEST(PdfReaderInterop, LibreOfficePdfAndItsRewrites) {
    const auto dir = scratch_dir("pdf-libreoffice");
    std::string text;
    for (int i = 0; i < 180; ++i) text += fmt::format("Linha {} do documento de teste, com acentuação: ção, é.\n", i);
    write_file(dir / "texto.txt", text);
    const auto converted = soffice_convert(dir, {dir / "texto.txt"}, "pdf", dir);
    ASSERT_TRUE(std::filesystem::exists(dir / "texto.pdf")) << converted.output;
    check_variants(dir, dir / "texto.pdf");
}

TEST(PdfReaderInterop, MutoolCreatedPagesWithBoxesAndRotation) {
    const auto dir = scratch_dir("pdf-mutool");
    write_file(dir / "p1.txt", "%%MediaBox 0 0 300 400\n%%Font F1 Helvetica\nBT /F1 12 Tf 20 300 Td (Primeira) Tj ET\n");
    write_file(dir / "p2.txt", "%%MediaBox 0 0 842 595\n%%Rotate 90\n%%Font F1 Times-Roman\n"
                               "BT /F1 20 Tf 50 50 Td (Segunda pagina girada) Tj ET\n0 0 m 100 100 l S\n");
    write_file(dir / "p3.txt", "%%Rotate 270\nBT ET\n");
    const auto made = run("cd " + quote(dir.string()) + " && mutool create -o criado.pdf -O compress p1.txt p2.txt p3.txt");
    ASSERT_EQ(made.status, 0) << made.output;
    check_variants(dir, dir / "criado.pdf");
    const auto ascii = run("cd " + quote(dir.string()) + " && mutool create -o ascii.pdf -O compress,ascii p1.txt p2.txt");
    ASSERT_EQ(ascii.status, 0) << ascii.output;
    expect_matches_peers(dir, dir / "ascii.pdf", std::nullopt);
}

// Encoders of the PDF/TIFF LZW (with or without early change) and of ASCII85 (Python's own).
constexpr std::string_view kEncoders = R"PY(
import base64, random
random.seed(7)
words = [b'alfa', b'beta', b'gama', b'delta', b'\x00\xff', b'texto ']
data = b''.join(random.choice(words) for _ in range(60000)) + bytes(random.randrange(256) for _ in range(30000))
def lzw(data, early):
    out = bytearray(); acc = 0; nbits = 0
    def emit(code, nxt):
        nonlocal acc, nbits
        width = 9
        while width < 12 and nxt - 1 + early >= (1 << width):
            width += 1
        acc = (acc << width) | code; nbits += width
        while nbits >= 8:
            nbits -= 8; out.append((acc >> nbits) & 0xFF)
        acc &= (1 << nbits) - 1
    table = {bytes([i]): i for i in range(256)}; nxt = 258
    emit(256, nxt)
    w = b''
    for b in data:
        wc = w + bytes([b])
        if wc in table:
            w = wc; continue
        emit(table[w], nxt)
        table[wc] = nxt; nxt += 1
        w = bytes([b])
        if nxt >= 4094:
            emit(256, nxt)
            table = {bytes([i]): i for i in range(256)}; nxt = 258
    if w:
        emit(table[w], nxt); nxt += 1
    emit(257, nxt)
    if nbits:
        out.append((acc << (8 - nbits)) & 0xFF)
    return bytes(out)
open('plain.bin', 'wb').write(data)
open('early.lzw', 'wb').write(lzw(data, 1))
open('late.lzw', 'wb').write(lzw(data, 0))
open('data.a85', 'wb').write(base64.a85encode(data, adobe=True))
)PY";

TEST(PdfReaderInterop, LzwAndAscii85FromAnIndependentEncoder) {
    const auto dir = scratch_dir("pdf-encoders");
    const auto made = run_python(dir, kEncoders);
    ASSERT_EQ(made.status, 0) << made.output;
    const std::string plain = read_file(dir / "plain.bin");
    struct Case {
        std::string file;
        std::string dict;
        bool equal;
    };
    const Case cases[] = {
        {"early.lzw", "<< /Filter /LZWDecode >>", true},
        {"early.lzw", "<< /Filter /LZW /DecodeParms << /EarlyChange 1 >> >>", true},
        {"late.lzw", "<< /Filter /LZWDecode /DecodeParms << /EarlyChange 0 >> >>", true},
        {"late.lzw", "<< /Filter /LZWDecode >>", false},
        {"data.a85", "<< /Filter /ASCII85Decode >>", true},
    };
    for (const auto& c : cases) {
        const std::string raw = read_file(dir / c.file);
        PdfLexer lx{c.dict, 0, nullptr};
        const auto dict = parse_object(lx, next_token(lx), 0);
        ASSERT_TRUE(dict.has_value());
        auto decoded = decode_stream_filters(*dict->as_dict(), raw);
        ASSERT_TRUE(decoded.has_value()) << c.file;
        EXPECT_EQ(decoded->data == plain, c.equal) << c.file << " " << c.dict;
    }
}

// User and system time of every child waited for so far.
double children_cpu_seconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return secs(usage.ru_utime) + secs(usage.ru_stime);
}

// ---- Hostile files, each opened in a child under `prlimit --as=1073741824` ----------------------

// The child: opens the file named by the environment, lists the pages, decodes every page's
// content, and prints the first error or the page count.
TEST(PdfHostileChild, DISABLED_Open) {
    const char* path = std::getenv("ONDREL_PDF_HOSTIL");
    ASSERT_NE(path, nullptr);
    const std::string bytes = read_file(path);
    const char* password = std::getenv("ONDREL_PDF_SENHA");
    auto file = read_xref_and_trailer(bytes, password ? std::optional<std::string>(password) : std::nullopt,
                                      Clock::now() + std::chrono::seconds(180));
    std::string result;
    if (!file) {
        result = file.error().message();
    } else if (auto pages = collect_pages(*file); !pages) {
        result = pages.error().message();
    } else {
        result = fmt::format("ok {}", pages->size());
        for (const auto& page : *pages) {
            if (auto content = build_page_content(*file, page); !content) {
                result = content.error().message();
                break;
            }
        }
    }
    std::printf("resultado: %s\n", result.c_str());
}

// A one-page file whose page has the given entries; `extra` objects are appended as written.
std::string hostile_file(std::string_view page_entries, const std::vector<std::string>& extra) {
    std::string out = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page " + std::string(page_entries) + " >>");
    for (const auto& body : extra) object(body);
    const std::size_t xref = out.size();
    out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", offsets.size() + 1);
    for (auto at : offsets) out += fmt::format("{:010} 00000 n \n", at);
    out += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", offsets.size() + 1, xref);
    return out;
}

std::string stream_body(std::string_view entries, std::string_view data) {
    return fmt::format("<< {} /Length {} >>\nstream\n", entries, data.size()) + std::string(data) + "\nendstream";
}

std::string zeros_deflated(std::size_t megabytes) {
    // Python's zlib writes the bomb (level 9 keeps it near 300 KB).
    const auto dir = scratch_dir("pdf-bomb-maker");
    const auto made = run_python(dir, fmt::format(R"PY(
import zlib
c = zlib.compressobj(9)
out = b''.join(c.compress(bytes(1 << 20)) for _ in range({})) + c.flush()
open('bomb.z', 'wb').write(out)
)PY", megabytes));
    EXPECT_EQ(made.status, 0) << made.output;
    return read_file(dir / "bomb.z");
}

TEST(PdfReaderInterop, HostileFilesEndQuicklyUnderAMemoryLimit) {
    const auto dir = scratch_dir("pdf-hostile");
    const std::string too_large = "o PDF passa do tamanho que o Ondrel converte";

    std::vector<std::string> chain;
    for (int k = 0; k < 100'000; ++k) {
        chain.push_back(fmt::format("<< /Length {} 0 R >>\nstream\nq Q\nendstream", k + 5));
    }
    std::string zeros_array = "[";
    zeros_array.reserve(100'000'000);
    while (zeros_array.size() < 100'000'000) zeros_array += "0 0 0 0 0 0 0 0 0 0 ";
    zeros_array += "]";
    const std::string bomb = zeros_deflated(300);
    std::string hundred_refs = "/Contents [";
    for (int i = 0; i < 100; ++i) hundred_refs += "4 0 R ";
    hundred_refs += "]";

    struct Case {
        std::string name;
        std::string bytes;
        std::optional<std::string> password;
        std::string expected;
    };
    std::vector<Case> cases;
    cases.push_back({"length chain", hostile_file("/Contents 4 0 R", chain), {}, "ok 1"});
    cases.push_back({"predictor bomb",
                     hostile_file("/Contents 4 0 R",
                                  {stream_body("/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 16777216 "
                                               "/Colors 32 /BitsPerComponent 16 >>",
                                               std::string("x\x9c\x63\x04\x00\x00\x02\x00\x02", 9))}),
                     {},
                     too_large});
    cases.push_back({"100 references to a deflate bomb",
                     hostile_file(hundred_refs, {stream_body("/Filter /FlateDecode", bomb)}), {}, too_large});
    cases.push_back({"huge array of zeros", hostile_file("/Contents 4 0 R", {zeros_array}), {}, too_large});
    {
        // A form of 1000 glyphs drawn 20,000 times: 20 million glyph items, stopped by the budget.
        std::string draws;
        for (int i = 0; i < 20'000; ++i) draws += "/Fm Do ";
        const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
        cases.push_back({"glyph flood through a form",
                         hostile_file("/Resources << /XObject << /Fm 5 0 R >> >> /Contents 4 0 R",
                                      {stream_body("", draws),
                                       stream_body("/Subtype /Form /Resources << /Font << /F 6 0 R >> >>",
                                                   "BT /F 1 Tf (" + std::string(1000, 'A') + ") Tj ET"),
                                       font}),
                         {},
                         too_large});
        // ToUnicode ranges of 65,536 codes each, 30,000 of them: the CMap stops at a million codes.
        std::string ranges = "beginbfrange\n";
        for (int i = 0; i < 30'000; ++i) ranges += fmt::format("<{:04X}0000> <{:04X}FFFF> <0041>\n", i, i);
        ranges += "endbfrange";
        cases.push_back({"ToUnicode range flood",
                         hostile_file("/Resources << /Font << /F 5 0 R >> >> /Contents 4 0 R",
                                      {stream_body("", "BT /F 12 Tf (A) Tj ET"),
                                       "<< /Type /Font /Subtype /Type1 /ToUnicode 6 0 R >>",
                                       stream_body("/Filter /FlateDecode", testing::zlib_compress(ranges))}),
                         {},
                         "ok 1"});
        // Two Indexed spaces naming each other as base.
        cases.push_back({"Indexed colour spaces in a cycle",
                         hostile_file("/Resources << /XObject << /Im 5 0 R >> >> /Contents 4 0 R",
                                      {stream_body("", "q 100 0 0 100 0 0 cm /Im Do Q"),
                                       stream_body("/Subtype /Image /Width 1 /Height 1 /ColorSpace 6 0 R", "x"),
                                       "[/Indexed 7 0 R 1 <0001>]", "[/Indexed 6 0 R 1 <0001>]"}),
                         {},
                         "ok 1"});
    }
    {
        write_file(dir / "p.txt", "BT ET\n");
        ASSERT_EQ(run("cd " + quote(dir.string()) + " && mutool create -o base.pdf p.txt && qpdf --encrypt u o 256 "
                      "-- base.pdf enc.pdf").status,
                  0);
        cases.push_back({"encrypted without password", read_file(dir / "enc.pdf"), {}, "o PDF é protegido por senha"});
    }

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const auto path = dir / fmt::format("hostil-{}.pdf", i);
        write_file(path, c.bytes);
        // CPU time of the child rather than wall time: "ends quickly" is about the work the reader
        // does, and wall time grows with whatever else the machine runs beside the tests.
        const double before = children_cpu_seconds();
        const auto child = run("ONDREL_PDF_HOSTIL=" + quote(path.string()) + " prlimit --as=1073741824 /proc/" +
                               std::to_string(::getpid()) +
                               "/exe --gtest_also_run_disabled_tests --gtest_filter=PdfHostileChild.DISABLED_Open");
        const double seconds = children_cpu_seconds() - before;
        EXPECT_EQ(child.status, 0) << c.name << ": " << child.output;
        EXPECT_NE(child.output.find("resultado: " + c.expected + "\n"), std::string::npos) << c.name << ": " << child.output;
        EXPECT_LT(seconds, 5.0) << c.name;
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace ondrel::docs::pdf

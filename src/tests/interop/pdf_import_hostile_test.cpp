// Hostile PDF files through `lumaro invoke document_import_pdf`, each under 10 seconds and 1 GiB of
// address space: encrypted files of revisions 2 to 6 without, with a wrong and with the right
// password (encrypted by qpdf), a damaged cross-reference table, deep nesting, decompression
// bombs, a colour space that names itself, a CMap range bomb, an oversized file and a scan. Each
// ends with its coded error or imports what it can.
#include <gtest/gtest.h>

#include "serde/json.hpp"
#include "src/tests/app_process.hpp"
#include "docs/tests/interop/interop_support.hpp"
#include "docs/tests/pdf_test_support.hpp"

namespace ondrel::app {
namespace {

using namespace docs::interop;
using docs::pdf::testing::half_em_font;
using docs::pdf::testing::one_page_pdf;
using docs::pdf::testing::PdfWriter;
using docs::pdf::testing::stream_body;
using docs::pdf::testing::zlib_compress;
using docs::pdf::testing::zlib_zeros;

constexpr std::string_view kText = "BT /F1 12 Tf 72 700 Td (Um texto legivel de teste) Tj ET";
constexpr std::string_view kFontResources = "<< /Font << /F1 5 0 R >> >>";

std::string text_page_pdf(std::string_view extra_content = {}, std::string_view resources = kFontResources,
                          std::vector<std::pair<std::uint32_t, std::string>> objects = {}) {
    objects.insert(objects.begin(), {5, half_em_font()});
    return one_page_pdf(std::string(kText) + "\n" + std::string(extra_content), resources, objects);
}

struct Outcome {
    int status = 0;
    std::string output;
};

// The import under the limits; the answer (a document or an error text) on standard output.
Outcome import_limited(const std::filesystem::path& dir, const std::filesystem::path& pdf,
                       std::optional<std::string> password = std::nullopt) {
    serde::Json args = serde::Json::object({{"path", pdf.string()}});
    if (password) args = serde::Json::object({{"path", pdf.string()}, {"password", *password}});
    // The limit is on address space, and glibc reserves 64 MiB of it for each malloc arena, one per
    // thread that allocates while another does: uncapped, the limit would count threads started
    // at the same moment instead of what the import holds, and fail thread creation at random.
    const std::string home = "XDG_DATA_HOME=" + (dir / "data").string() + " XDG_STATE_HOME=" +
                             (dir / "state").string() + " HOME=" + (dir / "home").string() + " MALLOC_ARENA_MAX=2";
    const auto result = run(home + " prlimit --as=1073741824 timeout 10 " + quote(testing::lumaro_path().string()) +
                            " invoke document_import_pdf " + quote(serde::to_json_text(args)));
    return {result.status, result.output};
}

bool imported(const Outcome& o) { return o.output.starts_with("{\"document\""); }

TEST(PdfImportHostile, EncryptedFilesOfEveryRevision) {
    const auto dir = scratch_dir("pdf-import-hostile-crypt");
    write_file(dir / "claro.pdf", text_page_pdf());
    const std::pair<std::string, std::string> revisions[] = {
        {"r2", "40"}, {"r3", "128 --use-aes=n"}, {"r4", "128 --use-aes=y"}, {"r5", "256 --force-R5"}, {"r6", "256"}};
    for (const auto& [name, options] : revisions) {
        const auto pdf = dir / (name + ".pdf");
        const auto made = run("qpdf --allow-weak-crypto --encrypt segredo dono " + options + " -- " +
                              quote((dir / "claro.pdf").string()) + " " + quote(pdf.string()));
        ASSERT_TRUE(std::filesystem::exists(pdf)) << name << ": " << made.output;
        EXPECT_TRUE(import_limited(dir, pdf).output.starts_with("PDF_SENHA: ")) << name;
        EXPECT_TRUE(import_limited(dir, pdf, "errada").output.starts_with("PDF_SENHA_ERRADA: ")) << name;
        const Outcome right = import_limited(dir, pdf, "segredo");
        EXPECT_TRUE(imported(right)) << name << ": " << right.output.substr(0, 300);
        EXPECT_NE(right.output.find("Um texto legivel de teste"), std::string::npos) << name;
    }
}

TEST(PdfImportHostile, DamagedAndHostileFiles) {
    const auto dir = scratch_dir("pdf-import-hostile");
    std::string broken_xref = text_page_pdf();
    broken_xref.replace(broken_xref.rfind("startxref\n") + 10, 1, "9");  // the table's offset is wrong

    std::string nested(100, '[');
    nested += std::string(100, ']');

    const std::string bomb_content = zlib_zeros(std::uint64_t{4} << 30);
    const std::string deflate_bomb = text_page_pdf(
        "/Fm1 Do", "<< /Font << /F1 5 0 R >> /XObject << /Fm1 6 0 R >> >>",
        {{6, stream_body("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Filter /FlateDecode /Length " +
                             std::to_string(bomb_content.size()),
                         bomb_content)}});

    const std::string predictor_data = zlib_compress(std::string(64, '\x02'));
    const std::string predictor_bomb = text_page_pdf(
        "/Fm1 Do", "<< /Font << /F1 5 0 R >> /XObject << /Fm1 6 0 R >> >>",
        {{6, stream_body("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Filter /FlateDecode "
                         "/DecodeParms << /Predictor 12 /Columns 2000000000 /Colors 4 >> /Length " +
                             std::to_string(predictor_data.size()),
                         predictor_data)}});

    const std::string indexed_self = text_page_pdf(
        "q 100 0 0 100 72 72 cm /Im1 Do Q", "<< /Font << /F1 5 0 R >> /XObject << /Im1 6 0 R >> >>",
        {{6, stream_body("/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace 7 0 R "
                         "/Length 4",
                         std::string(4, '\x01'))},
         {7, "[/Indexed 7 0 R 1 <000000FFFFFF>]"}});

    std::string ranges = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n1 begincodespacerange <0000> <FFFF> "
                         "endcodespacerange\n";
    for (int block = 0; block < 200; ++block) {
        ranges += "100 begincidrange\n";
        for (int i = 0; i < 100; ++i) ranges += "<0000> <FFFF> 0\n";
        ranges += "endcidrange\n";
    }
    ranges += "endcmap CMapName currentdict /CMap defineresource pop end end\n";
    const std::string cmap_bomb = one_page_pdf(
        std::string(kText) + "\nBT /F2 12 Tf 72 600 Td <00410042> Tj ET", "<< /Font << /F1 5 0 R /F2 6 0 R >> >>",
        {{5, half_em_font()},
         {6, "<< /Type /Font /Subtype /Type0 /BaseFont /Bomba /Encoding 7 0 R /DescendantFonts [8 0 R] >>"},
         {7, stream_body("/Type /CMap", ranges)},
         {8, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Bomba /CIDSystemInfo << /Registry (Adobe) /Ordering "
             "(Identity) /Supplement 0 >> /DW 500 >>"}});

    const std::string scan = one_page_pdf("q 500 0 0 700 50 50 cm /Im1 Do Q", "<< /XObject << /Im1 5 0 R >> >>",
                                          {{5, stream_body("/Type /XObject /Subtype /Image /Width 2 /Height 2 "
                                                           "/BitsPerComponent 8 /ColorSpace /DeviceGray /Length 4",
                                                           std::string(4, '\x80'))}});

    struct Case {
        std::string name;
        std::string bytes;
        std::string code;  // empty: the file imports
    };
    const std::vector<Case> cases = {
        {"a cross-reference table at the wrong offset", broken_xref, ""},
        {"arrays nested 100 deep", text_page_pdf(nested + " pop"), ""},
        // The bomb fails its page, the file's only one, so nothing readable is left.
        {"a deflate bomb", deflate_bomb, "PDF_SEM_TEXTO"},
        {"a predictor bomb", predictor_bomb, ""},
        {"an Indexed space that is its own base", indexed_self, ""},
        {"a CMap range bomb", cmap_bomb, ""},
        {"an image-only scan", scan, "PDF_SEM_TEXTO"},
    };
    for (const Case& c : cases) {
        const auto pdf = dir / "hostil.pdf";
        write_file(pdf, c.bytes);
        const Outcome o = import_limited(dir, pdf);
        if (c.code.empty()) {
            EXPECT_TRUE(imported(o)) << c.name << ": " << o.output.substr(0, 300);
        } else {
            EXPECT_TRUE(o.output.starts_with(c.code + ": ")) << c.name << ": " << o.output.substr(0, 300);
        }
    }

    const auto large = dir / "grande.pdf";
    write_file(large, text_page_pdf());
    std::filesystem::resize_file(large, std::uintmax_t{301} << 20);
    EXPECT_TRUE(import_limited(dir, large).output.starts_with("PDF_GRANDE_DEMAIS: "));
}

}  // namespace
}  // namespace ondrel::app

// Page content of the PDF reader against independent extractors: on every upright page the words
// of our runs, in drawing order, equal the words of `pdftotext -raw`, and the images we convert
// have the count and pixel sizes that `pdfimages -list` gives. The files come from LibreOffice
// (TrueType subsets with ToUnicode, accents, a table, a list, PNG and JPEG pictures), `mutool
// create` (base-14 fonts in WinAnsiEncoding, pictures), Ghostscript (a Type3 font, an embedded
// Type1C subset, base-14 fonts) and a small file of our own with a Differences encoding that
// `mutool clean` rewrites.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "docs/pdf/tipos.hpp"
#include "docs/tests/pdf_test_support.hpp"
#include "interop_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using namespace interop;

std::vector<std::string> split_words(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

struct ReadPage {
    bool upright = true;
    std::vector<std::string> words;
    std::multiset<std::pair<std::uint32_t, std::uint32_t>> images;  // pixel sizes
};

std::vector<ReadPage> read_with_our_reader(const std::filesystem::path& path) {
    const std::string bytes = read_file(path);
    auto file = read_xref_and_trailer(bytes, std::nullopt, Clock::now() + std::chrono::seconds(180));
    EXPECT_TRUE(file.has_value()) << path;
    if (!file) return {};
    auto pages = collect_pages(*file);
    EXPECT_TRUE(pages.has_value()) << path;
    if (!pages) return {};
    std::vector<ReadPage> out;
    for (const PdfPage& page : *pages) {
        ReadPage read;
        read.upright = page.rotate == 0;
        auto built = build_page_content(*file, page);
        EXPECT_TRUE(built.has_value()) << path;
        if (built) {
            std::string text;
            for (const PdfTextRun& run : built->content.runs) text += run.text + " ";
            read.words = split_words(text);
            for (const PageImage& image : built->content.images) read.images.emplace(image.image->width_px, image.image->height_px);
        }
        out.push_back(std::move(read));
    }
    return out;
}

// pdftotext separates pages with a form feed.
std::vector<std::vector<std::string>> pdftotext_words(const std::filesystem::path& path) {
    const auto result = run("pdftotext -raw -enc UTF-8 " + quote(path.string()) + " - 2>/dev/null");
    EXPECT_EQ(result.status, 0) << result.output;
    std::vector<std::vector<std::string>> pages;
    std::size_t start = 0;
    while (true) {
        const std::size_t feed = result.output.find('\f', start);
        if (feed == std::string::npos) break;
        pages.push_back(split_words(std::string_view(result.output).substr(start, feed - start)));
        start = feed + 1;
    }
    return pages;
}

// The images `pdfimages -list` names per page (1-based), smasks left out.
std::map<int, std::multiset<std::pair<std::uint32_t, std::uint32_t>>> pdfimages_list(const std::filesystem::path& path) {
    const auto result = run("pdfimages -list " + quote(path.string()) + " 2>/dev/null");
    EXPECT_EQ(result.status, 0) << result.output;
    std::map<int, std::multiset<std::pair<std::uint32_t, std::uint32_t>>> images;
    std::istringstream in(result.output);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int page = 0, number = 0;
        std::string type;
        std::uint32_t width = 0, height = 0;
        if (!(fields >> page >> number >> type >> width >> height) || type != "image") continue;
        images[page].emplace(width, height);
    }
    return images;
}

// Returns the number of upright pages compared.
std::size_t expect_matches_extractors(const std::filesystem::path& path) {
    const auto ours = read_with_our_reader(path);
    const auto theirs = pdftotext_words(path);
    const auto listed = pdfimages_list(path);
    EXPECT_EQ(ours.size(), theirs.size()) << path;
    std::size_t compared = 0;
    for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
        const auto images = listed.find(static_cast<int>(i + 1));
        EXPECT_EQ(ours[i].images, images == listed.end() ? decltype(ours[i].images){} : images->second)
            << path << " página " << i + 1;
        if (!ours[i].upright) continue;
        ++compared;
        EXPECT_EQ(ours[i].words, theirs[i]) << path << " página " << i + 1;
    }
    return compared;
}

// A 40 x 30 JPEG drawn by Ghostscript, and the 8 x 8 PNG of the support scripts.
void write_pictures(const std::filesystem::path& dir) {
    ASSERT_EQ(run_python(dir, kPixelPngScript).status, 0);
    write_file(dir / "foto.ps", "%!PS\n0.2 0.5 0.8 setrgbcolor 0 0 40 30 rectfill 1 0 0 setrgbcolor 5 5 10 10 rectfill showpage\n");
    const auto made = run("cd " + quote(dir.string()) + " && gs -q -dNOPAUSE -dBATCH -sDEVICE=jpeg -g40x30 -r72 -o foto.jpg foto.ps");
    ASSERT_EQ(made.status, 0) << made.output;
}

TEST(PdfContentInterop, LibreOfficePdfsMatchPdftotextAndPdfimages) {
    const auto dir = scratch_dir("pdf-content-libreoffice");
    write_pictures(dir);
    write_file(dir / "documento.html",
               "<html><body><h1>Relatório de ação</h1>"
               "<p>Olá, coração! Informações sobre a criança e o pão. Ações à vista: ÀÉÎÕÜ ç ñ ß, “aspas” — travessão.</p>"
               "<table border=\"1\"><tr><td>Célula um</td><td>Célula dois</td></tr><tr><td>Três</td><td>4,50</td></tr></table>"
               "<ul><li>Primeiro item</li><li>Segundo item</li></ul>"
               "<p><b>Negrito</b> e <i>itálico</i> e <span style=\"color:#c00000\">vermelho</span>.</p>"
               "<p><img src=\"pixel.png\" width=\"64\" height=\"64\"> <img src=\"foto.jpg\" width=\"120\" height=\"90\"></p>"
               "</body></html>");
    // A DOCX with a picture and text outside WinAnsi (Greek, Cyrillic, Polish letters).
    const auto docx = run_python(dir, R"PY(
import docx
from docx.shared import Pt
d = docx.Document()
d.add_paragraph('Fotografia da reunião: Ελληνικά, Русский, Łódź.')
d.add_picture('foto.jpg')
d.add_paragraph('Depois da figura, çedilha.')
d.save('figura.docx')
)PY");
    ASSERT_EQ(docx.status, 0) << docx.output;
    std::string text;
    for (int i = 0; i < 150; ++i) text += fmt::format("Parágrafo {} do texto longo, com acentuação: ação, pão, avó.\n", i);
    write_file(dir / "longo.txt", text);
    const auto converted = soffice_convert(dir, {dir / "documento.html", dir / "longo.txt", dir / "figura.docx"},
                                           "pdf:writer_pdf_Export", dir);
    ASSERT_TRUE(std::filesystem::exists(dir / "documento.pdf")) << converted.output;
    ASSERT_TRUE(std::filesystem::exists(dir / "longo.pdf")) << converted.output;
    EXPECT_GE(expect_matches_extractors(dir / "documento.pdf"), 1u);
    EXPECT_GE(expect_matches_extractors(dir / "longo.pdf"), 3u);
    ASSERT_TRUE(std::filesystem::exists(dir / "figura.pdf")) << converted.output;
    EXPECT_EQ(expect_matches_extractors(dir / "figura.pdf"), 1u);
    const auto images = pdfimages_list(dir / "documento.pdf");
    std::size_t total = 0;
    for (const auto& [page, sizes] : images) total += sizes.size();
    EXPECT_EQ(total, 2u);  // both pictures reached the file and were compared above
}

TEST(PdfContentInterop, MutoolPagesWithBase14FontsAndPictures) {
    const auto dir = scratch_dir("pdf-content-mutool");
    write_pictures(dir);
    // WinAnsi bytes: \347 c-cedilla, \343 a-tilde, \351 e-acute, \200 euro, \226 en dash.
    write_file(dir / "p1.txt", "%%MediaBox 0 0 400 300\n%%Font H Helvetica\n%%Font T Times-Roman\n%%Font C Courier-Bold\n"
                               "BT /H 12 Tf 20 260 Td (Cora\\347\\343o de Helvetica) Tj ET\n"
                               "BT /T 14 Tf 20 230 Td [(Caf) -20 (\\351 com) -250 (Times) ] TJ ET\n"
                               "BT /C 10 Tf 20 200 Td (Pre\\347o: 5 \\200 \\226 fim) Tj ET\n");
    write_file(dir / "p2.txt", "%%MediaBox 0 0 300 300\n%%Font H Helvetica-Oblique\n%%Image P pixel.png\n%%Image J foto.jpg\n"
                               "BT /H 11 Tf 20 270 Td (Figuras abaixo) Tj ET\n"
                               "q 64 0 0 64 20 150 cm /P Do Q q 120 0 0 90 100 150 cm /J Do Q\n");
    const auto made = run("cd " + quote(dir.string()) + " && mutool create -o criado.pdf -O compress p1.txt p2.txt");
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_EQ(expect_matches_extractors(dir / "criado.pdf"), 2u);
    EXPECT_EQ(pdfimages_list(dir / "criado.pdf").at(2).size(), 2u);
}

// A Type 3 font of boxes, Times-Roman re-encoded to Latin-1 (embedded as a Type1C subset) and
// Helvetica-Bold, written by Ghostscript's pdfwrite.
constexpr std::string_view kGhostscriptPage = R"PS(%!PS
/reencode { findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall
  /Encoding ISOLatin1Encoding def currentdict end definefont pop } def
/TimesLatin /Times-Roman reencode
/TimesLatin findfont 14 scalefont setfont
72 700 moveto (Texto em Times com acentos: a\347\343o, cora\347\343o, \351poca.) show
/Helvetica-Bold findfont 12 scalefont setfont
72 680 moveto (Negrito Helvetica, segunda linha.) show
8 dict begin
/FontType 3 def
/FontMatrix [0.001 0 0 0.001 0 0] def
/FontBBox [0 0 1000 1000] def
/Encoding 256 array def
0 1 255 { Encoding exch /.notdef put } for
Encoding 65 /A put Encoding 66 /B put Encoding 67 /C put Encoding 32 /space put
/CharProcs 5 dict def
CharProcs begin
/.notdef { } def
/space { } def
/A { 0 0 moveto 500 0 lineto 500 700 lineto closepath fill } def
/B { 0 0 moveto 500 700 lineto 0 700 lineto closepath fill } def
/C { 100 100 moveto 400 100 lineto 400 600 lineto 100 600 lineto closepath fill } def
end
/BuildGlyph { 600 0 0 0 500 700 setcachedevice exch /CharProcs get exch 2 copy known not { pop /.notdef } if get exec } def
/BuildChar { 1 index /Encoding get exch get 1 index /BuildGlyph get exec } def
currentdict end
/Caixas exch definefont pop
/Caixas findfont 20 scalefont setfont
72 640 moveto (ABC CBA BBA) show
showpage
/TimesLatin findfont 11 scalefont setfont
72 700 moveto (Segunda p\341gina do Ghostscript.) show
showpage
)PS";

TEST(PdfContentInterop, GhostscriptType3AndType1CFonts) {
    const auto dir = scratch_dir("pdf-content-ghostscript");
    write_file(dir / "pagina.ps", kGhostscriptPage);
    const auto made = run("cd " + quote(dir.string()) +
                          " && gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -dEmbedAllFonts=true -o gs.pdf pagina.ps");
    ASSERT_EQ(made.status, 0) << made.output;
    const auto fonts = run("pdffonts " + quote((dir / "gs.pdf").string()));
    ASSERT_NE(fonts.output.find("Type 3"), std::string::npos) << fonts.output;
    ASSERT_NE(fonts.output.find("Type 1C"), std::string::npos) << fonts.output;
    EXPECT_EQ(expect_matches_extractors(dir / "gs.pdf"), 2u);
}

// Files of our own that pdftotext reads too, each also rewritten by `mutool clean`: a Differences
// encoding, and a Type0 font with Identity-H codes, a W array and a ToUnicode CMap (bfranges with a
// string and an array, a bfchar).
TEST(PdfContentInterop, DifferencesAndIdentityHFilesOfOurOwnAndTheirRewrites) {
    const auto dir = scratch_dir("pdf-content-own");
    struct Case {
        std::string name;
        std::string content;
        std::vector<std::string> font_objects;  // object 5 and on
        std::vector<std::string> words;
    };
    const std::string to_unicode = "begincodespacerange <0000> <FFFF> endcodespacerange "
                                   "beginbfrange <0010> <0012> <0061> <0020> <0021> [<00E7> <00E3>] endbfrange "
                                   "beginbfchar <0003> <0020> endbfchar";
    const Case cases[] = {
        {"diferencas", "BT /F1 14 Tf 20 150 Td <0102030405> Tj ( ) Tj <060708> Tj 0 -20 Td (Plain) Tj ET",
         {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding /WinAnsiEncoding "
          "/Differences [1 /C /ccedilla /atilde /o /exclam 6 /eacute /uni00E7 /a] >> >>"},
         {"Cção!", "éça", "Plain"}},
        {"identidade", "BT /F1 14 Tf 20 150 Td <001000110012002000210003001100100003> Tj ET",
         {"<< /Type /Font /Subtype /Type0 /BaseFont /Helvetica /Encoding /Identity-H /DescendantFonts [6 0 R] "
          "/ToUnicode 7 0 R >>",
          "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Helvetica /CIDSystemInfo << /Registry (Adobe) "
          "/Ordering (Identity) /Supplement 0 >> /DW 600 /W [16 [500 550 600] 32 33 450] /FontDescriptor 8 0 R >>",
          "<< /Length " + std::to_string(to_unicode.size()) + " >>\nstream\n" + to_unicode + "\nendstream",
          "<< /Type /FontDescriptor /FontName /Helvetica /Flags 32 /FontBBox [0 -200 1000 900] /ItalicAngle 0 "
          "/Ascent 718 /Descent -207 /CapHeight 718 /StemV 88 >>"},
         {"abcçã", "ba"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::PdfWriter w;
        w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        w.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        w.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Resources << /Font << /F1 5 0 R >> >> "
                    "/Contents 4 0 R >>");
        w.stream(4, "", c.content);
        std::uint32_t number = 5;
        for (const std::string& body : c.font_objects) w.object(number++, body);
        const std::string file = c.name + ".pdf";
        write_file(dir / file, w.finish("/Size " + std::to_string(number) + " /Root 1 0 R"));
        const auto cleaned = run("cd " + quote(dir.string()) + " && mutool clean -gg " + file + " limpo-" + file);
        ASSERT_EQ(cleaned.status, 0) << cleaned.output;
        for (const std::string& name : {file, "limpo-" + file}) {
            EXPECT_EQ(expect_matches_extractors(dir / name), 1u) << name;
            const auto ours = read_with_our_reader(dir / name);
            ASSERT_EQ(ours.size(), 1u);
            EXPECT_EQ(ours[0].words, c.words) << name;
        }
    }
}

}  // namespace
}  // namespace ondrel::docs::pdf

// Settings and the final section as other programs see our saves: LibreOffice lays the document
// out in two columns with left-page headers, on a landscape page with the page colour, and reads
// the watermark as a rotated text shape behind the page (its PDF draws that shape as curves, so
// the text is checked in the flat ODF export); every part passes xmllint. The protection hash
// agrees with the same algorithm written with Python's hashlib.
#include <gtest/gtest.h>

#include <chrono>

#include "core/text/base64.hpp"
#include "docs/api/embedded_fonts.hpp"
#include "docs/api/open_docx.hpp"
#include "docs/package/font_provider.hpp"
#include "docs/api/save_docx.hpp"
#include "docs/protection/password.hpp"
#include "docs/tests/sample_documents.hpp"
#include "interop_support.hpp"

namespace ondrel::docs::api {
namespace {

using namespace interop;
using docs::testing::text_paragraph;

Document settings_document() {
    Document document;
    for (int i = 0; i < 60; ++i) {
        document.blocks.push_back(text_paragraph("Parágrafo " + std::to_string(i) +
                                                 " com texto bastante para encher as duas colunas da página."));
    }
    document.headers = {text_paragraph("Cabeçalho da página")};
    document.even_and_odd_headers = true;
    document.columns = 2;
    document.watermark = "CONFIDENCIAL";
    document.page_background = "#FFCC00";
    document.hyphenation = DocumentHyphenation{true, 357, false, true, false};
    document.protection = DocumentProtection{.edit = ProtectionEdit::ReadOnly, .enforced = true, .raw_attrs = "",
                                             .set_password = "segredo"};
    Section last;
    last.properties.page_size = {16838, 11906};
    last.properties.orientation = PageOrientation::Landscape;
    last.properties.columns = 2;
    last.properties.title_pg = false;
    document.sections = {last};
    return document;
}

constexpr std::string_view kFodtCheck = R"PY(
import sys, re
text = open(sys.argv[1], encoding='utf-8').read()
print('columns', sorted(set(re.findall(r'fo:column-count="(\d+)"', text))))
print('left_header', '<style:header-left' in text)
shape = re.search(r'<draw:custom-shape[^>]*draw:name="WordPictureWatermark"[^>]*>(.*?)</draw:custom-shape>', text, re.S)
print('watermark', re.findall(r'<text:p[^>]*>([^<]*)</text:p>', shape.group(1)) if shape else None,
      'rotate' in shape.group(0) if shape else None)
)PY";

constexpr std::string_view kPdfCheck = R"PY(
import sys, subprocess
pdf = sys.argv[1]
info = subprocess.run(['pdfinfo', pdf], capture_output=True, text=True).stdout
size = [l for l in info.splitlines() if l.startswith('Page size')][0].split()
print('landscape', float(size[2]) > float(size[4]))
text = subprocess.run(['pdftotext', pdf, '-'], capture_output=True, text=True).stdout
print('header', 'Cabeçalho da página' in text)
subprocess.run(['pdftoppm', '-r', '20', '-f', '1', '-l', '1', pdf, 'page'], check=True)
import glob
data = open(sorted(glob.glob('page*.ppm'))[0], 'rb').read()
# P6 header: magic, width, height, maxval, each followed by one blank.
fields = data.split(maxsplit=4)
width = int(fields[1])
pixels = fields[4]
corner = pixels[(2 * width + 2) * 3:(2 * width + 2) * 3 + 3]
print('corner', corner.hex())
)PY";

TEST(DocumentSettingsInterop, SavedSettingsShowInLibreOffice) {
    const auto dir = scratch_dir("document_settings");
    auto saved = save_docx(dir / "ajustes.docx", std::nullopt, settings_document(), nullptr, std::nullopt);
    ASSERT_TRUE(saved) << saved.error().message();

    const auto linted = run_python(dir, std::string(kLintPartsScript) + "print(lint.returncode, lint.stderr.strip())\n",
                                   {"ajustes.docx"});
    ASSERT_EQ(linted.status, 0) << linted.output;
    EXPECT_EQ(linted.output, "0 \n");

    const auto fodt = soffice_convert(dir, {dir / "ajustes.docx"}, "fodt", dir / "fodt");
    ASSERT_EQ(fodt.status, 0) << fodt.output;
    const auto layout = run_python(dir, kFodtCheck, {(dir / "fodt" / "ajustes.fodt").string()});
    ASSERT_EQ(layout.status, 0) << layout.output;
    EXPECT_EQ(layout.output, "columns ['2']\nleft_header True\nwatermark ['CONFIDENCIAL'] True\n");

    const auto pdf = soffice_convert(dir, {dir / "ajustes.docx"}, "pdf", dir / "pdf");
    ASSERT_EQ(pdf.status, 0) << pdf.output;
    const auto page = run_python(dir, kPdfCheck, {(dir / "pdf" / "ajustes.pdf").string()});
    ASSERT_EQ(page.status, 0) << page.output;
    EXPECT_EQ(page.output, "landscape True\nheader True\ncorner ffcc00\n");

    // LibreOffice's own save of the file reads back with the same settings.
    const auto resaved = soffice_convert(dir, {dir / "ajustes.docx"}, "docx:MS Word 2007 XML", dir / "lo");
    ASSERT_EQ(resaved.status, 0) << resaved.output;
    auto theirs = open_docx(dir / "lo" / "ajustes.docx", nullptr);
    ASSERT_TRUE(theirs) << theirs.error().message();
    EXPECT_EQ(theirs->columns, 2U);
    EXPECT_TRUE(theirs->even_and_odd_headers);
    EXPECT_EQ(theirs->watermark, "CONFIDENCIAL");
    EXPECT_EQ(theirs->page_background, "FFCC00");
    EXPECT_TRUE(theirs->hyphenation && theirs->hyphenation->auto_hyphenation);
    ASSERT_TRUE(theirs->protection);
    EXPECT_TRUE(theirs->protection->enforced);

    // Our own reader sees what was written, the new password included.
    auto reopened = open_docx(dir / "ajustes.docx", nullptr);
    ASSERT_TRUE(reopened) << reopened.error().message();
    EXPECT_EQ(reopened->columns, 2U);
    EXPECT_TRUE(reopened->even_and_odd_headers);
    EXPECT_EQ(reopened->watermark, "CONFIDENCIAL");
    EXPECT_EQ(reopened->page_background, "FFCC00");
    EXPECT_EQ(reopened->hyphenation, (DocumentHyphenation{true, 357, false, true, false}));
    ASSERT_TRUE(reopened->protection);
    EXPECT_EQ(protection::verify_protection_password(*reopened->protection, "segredo"), protection::PasswordVerdict::Right);
}

constexpr std::string_view kHashScript = R"PY(
import sys, hashlib, base64
salt = base64.b64decode(sys.argv[1])
spin = int(sys.argv[2])
for password in sys.argv[3:]:
    h = hashlib.sha512(salt + password.encode('utf-16-le')).digest()
    for i in range(spin):
        h = hashlib.sha512(h + i.to_bytes(4, 'little')).digest()
    print(base64.b64encode(h).decode())
)PY";

TEST(DocumentSettingsInterop, PasswordHashAgreesWithHashlib) {
    const auto dir = scratch_dir("protection_hash");
    const std::string salt = "\x01\x23\x45\x67\x89\xab\xcd\xef\xfe\xdc\xba\x98\x76\x54\x32\x10";
    const std::vector<std::string> passwords = {"", "segredo", "çãõ é ü", "senha com espaços", "\xF0\x9F\x94\x91"};
    for (const std::uint32_t spin : {0U, 1U, 1000U}) {
        std::vector<std::string> arguments = {text::base64_encode(salt), std::to_string(spin)};
        arguments.insert(arguments.end(), passwords.begin(), passwords.end());
        const auto python = run_python(dir, kHashScript, arguments);
        ASSERT_EQ(python.status, 0) << python.output;
        std::string ours;
        for (const std::string& password : passwords) {
            ours += protection::protection_password_hash(password, salt, spin) + "\n";
        }
        EXPECT_EQ(ours, python.output) << spin;
    }

    // A file asking for four billion rounds is answered at once, not after hours of hashing.
    const DocumentProtection greedy{.edit = ProtectionEdit::ReadOnly, .enforced = true,
                                    .raw_attrs = "w:cryptAlgorithmSid=\"14\" w:cryptSpinCount=\"4000000000\" "
                                                 "w:hash=\"AAAA\" w:salt=\"" + text::base64_encode(salt) + "\"",
                                    .set_password = {}};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(protection::verify_protection_password(greedy, "x"), protection::PasswordVerdict::Unverifiable);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

constexpr std::string_view kFontCheck = R"PY(
import sys, logging
from fontTools.ttLib import TTFont
logging.disable(logging.WARNING)  # the source font's old creation date is no concern here
for path in sys.argv[1:]:
    f = TTFont(path, checkChecksums=2, lazy=False)
    for tag in f.keys(): f[tag]
    print(''.join(sorted(chr(c) for c in f.getBestCmap())))
)PY";

// Subset fonts embedded by a save load in fontTools and map exactly the characters the text uses
// in that family, whatever the style.
TEST(DocumentSettingsInterop, EmbeddedSubsetFontsCoverTheTextUsed) {
    ASSERT_TRUE(register_font_lookup([](std::string_view family, bool bold, bool) -> std::optional<std::string> {
        if (family != "Carlito") return std::nullopt;
        const std::string path = bold ? "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf"
                                      : "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf";
        std::string bytes = read_file(path);
        return bytes.empty() ? std::nullopt : std::optional<std::string>(std::move(bytes));
    }));
    const auto dir = scratch_dir("embedded_fonts");
    Document document;
    docs::Run plain{.text = "Olá, ação"};
    plain.font_family = "Carlito";
    docs::Run bold{.text = "Zé!"};
    bold.font_family = "Carlito";
    bold.bold = true;
    document.blocks = {Block{Paragraph{.runs = {plain, bold}}}};
    auto saved = save_docx(dir / "fontes.docx", std::nullopt, document, nullptr, EmbedFonts{true, true});
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(read_embed_fonts_flags_of_file(dir / "fontes.docx"), (EmbedFonts{true, true}));

    auto fonts = read_docx_embedded_fonts(dir / "fontes.docx");
    ASSERT_TRUE(fonts) << fonts.error();
    ASSERT_EQ(fonts->size(), 2U);
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < fonts->size(); ++i) {
        EXPECT_EQ((*fonts)[i].name, "Carlito");
        const std::string name = "face" + std::to_string(i) + ".ttf";
        write_file(dir / name, (*fonts)[i].data);
        arguments.push_back(name);
    }
    EXPECT_EQ((*fonts)[0].variant, "regular");
    EXPECT_EQ((*fonts)[1].variant, "bold");
    const auto checked = run_python(dir, kFontCheck, arguments);
    ASSERT_EQ(checked.status, 0) << checked.output;
    EXPECT_EQ(checked.output, " !,OZaloáãçé\n !,OZaloáãçé\n");

    const auto refused = read_docx_embedded_fonts(dir / "nao_existe.docx");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("abrir .docx ")) << refused.error();
}

}  // namespace
}  // namespace ondrel::docs::api

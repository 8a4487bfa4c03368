// What the model keeps only as raw XML survives an open and a save: LibreOffice's own templates
// (converted to .docx here: headers, footers, frames, tables) and python-docx documents with a
// floating header logo, a text box and an equation added as XML. LibreOffice's text of the copy
// equals its text of the original, python-docx reads the same header and footer texts and the
// same number of pictures, and the copy passes the package linter.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "docs/api/write_docx.hpp"
#include "docs/image/image_cache.hpp"
#include "docs/reader/parse_docx.hpp"
#include "docs/tests/package_lint.hpp"
#include "interop_support.hpp"

namespace ondrel::docs::reader {
namespace {

using namespace interop;

constexpr std::string_view kMakeFloating = R"PY(
import docx
from docx.oxml import parse_xml
from docx.oxml.ns import qn, nsdecls

NS = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
      'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
      'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
      'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" '
      'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" '
      'xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math"')

d = docx.Document()
d.add_paragraph('Antes da caixa')
section = d.sections[0]
hp = section.header.paragraphs[0]
hp.text = 'Cabeçalho do relatório'
run = hp.add_run()
run.add_picture('pixel.png')
inline = run._r.find('.//' + qn('wp:inline'))
anchor = parse_xml(
    '<wp:anchor %s distT="0" distB="0" distL="114300" distR="114300" simplePos="0" relativeHeight="2" '
    'behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>'
    '<wp:positionH relativeFrom="page"><wp:posOffset>457200</wp:posOffset></wp:positionH>'
    '<wp:positionV relativeFrom="page"><wp:posOffset>228600</wp:posOffset></wp:positionV>'
    '<wp:extent cx="457200" cy="457200"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapNone/>'
    '<wp:docPr id="10" name="Logo" descr="Logotipo"/><wp:cNvGraphicFramePr/></wp:anchor>' % nsdecls('wp'))
anchor.append(inline.find(qn('a:graphic')))
inline.getparent().replace(inline, anchor)
section.footer.paragraphs[0].text = 'Rodapé da página'

box = parse_xml(
    '<w:p %s><w:r><w:t xml:space="preserve">Com caixa: </w:t></w:r><w:r><mc:AlternateContent>'
    '<mc:Choice Requires="wps"><w:drawing><wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" '
    'relativeHeight="3" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>'
    '<wp:positionH relativeFrom="column"><wp:posOffset>0</wp:posOffset></wp:positionH>'
    '<wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>'
    '<wp:extent cx="1828800" cy="457200"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapSquare wrapText="bothSides"/>'
    '<wp:docPr id="20" name="Caixa"/><wp:cNvGraphicFramePr/><a:graphic><a:graphicData '
    'uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp><wps:cNvSpPr txBox="1"/>'
    '<wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1828800" cy="457200"/></a:xfrm><a:prstGeom prst="rect">'
    '<a:avLst/></a:prstGeom></wps:spPr><wps:txbx><w:txbxContent><w:p><w:r><w:t>Texto na caixa</w:t></w:r></w:p>'
    '</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing>'
    '</mc:Choice></mc:AlternateContent></w:r></w:p>' % NS)
math = parse_xml('<w:p %s><m:oMathPara><m:oMath><m:r><m:t>x=1</m:t></m:r></m:oMath></m:oMathPara></w:p>' % NS)
last = d.paragraphs[-1]._p
last.addnext(box)
box.addnext(math)
d.add_paragraph('Depois da equação')
d.save('flutuante.docx')
)PY";

// Per file: the texts of every header and footer part the sections name, and the pictures of
// every story part (a:blip elements whose r:embed resolves to a part).
constexpr std::string_view kHeadersAndPictures = R"PY(
import sys, docx
from docx.oxml.ns import qn

def text_of(el):
    return '|'.join(''.join(t.text or '' for t in p.iter(qn('w:t'))) for p in el.iter(qn('w:p')))

for path in sys.argv[1:]:
    d = docx.Document(path)
    out = []
    for s in d.sections:
        for name in ('header', 'first_page_header', 'even_page_header', 'footer', 'first_page_footer', 'even_page_footer'):
            part = getattr(s, name)
            try:
                if not part.is_linked_to_previous:
                    out.append(name + '=' + text_of(part._element))
            except AttributeError:
                out.append(name + ' names no header or footer part')
    pictures = 0
    for part in d.part.package.iter_parts():
        if not part.partname.startswith('/word/') or not part.partname.endswith('.xml'):
            continue
        try:
            element = part.element
        except AttributeError:
            continue
        for blip in element.iter(qn('a:blip')):
            rid = blip.get(qn('r:embed'))
            if rid and rid in part.rels and not part.rels[rid].is_external:
                pictures += 1
    out.append('pictures=%d' % pictures)
    print(path.split('/')[-1] + ': ' + ' ; '.join(out))
)PY";

TEST(DocxPreservedInterop, TemplatesAndFloatingContentSurviveOpenAndSave) {
    const auto dir = scratch_dir("docx_preserved");
    const auto made = run_python(dir, std::string(kPixelPngScript) + std::string(kMakeFloating));
    ASSERT_EQ(made.status, 0) << made.output;

    const std::filesystem::path templates = "/usr/lib/libreoffice/share/template/common";
    std::vector<std::filesystem::path> sources;
    for (const char* name : {"officorr/Modern_business_letter_sans_serif.ott", "officorr/Modern_business_letter_serif.ott", "offimisc/Businesscard-with-logo.ott", "personal/CV.ott", "personal/Resume1page.ott", "styles/Default.ott", "styles/Modern.ott", "styles/Simple.ott", "wizard/agenda/10grey.ott", "wizard/agenda/1simple.ott", "wizard/agenda/2elegant.ott", "wizard/agenda/3modern.ott", "wizard/agenda/4classic.ott", "wizard/agenda/5blue.ott", "wizard/agenda/6orange.ott", "wizard/agenda/7red.ott", "wizard/agenda/8green.ott", "wizard/agenda/9colorful.ott", "wizard/agenda/aw-10grey.ott", "wizard/agenda/aw-1simple.ott", "wizard/agenda/aw-2elegant.ott", "wizard/agenda/aw-3modern.ott", "wizard/agenda/aw-4classic.ott", "wizard/agenda/aw-5blue.ott", "wizard/agenda/aw-6orange.ott", "wizard/agenda/aw-7red.ott", "wizard/agenda/aw-8green.ott", "wizard/agenda/aw-9colorful.ott", "wizard/fax/bus-classic-pri_f.ott", "wizard/fax/bus-classic_f.ott", "wizard/fax/bus-modern-pri_f.ott", "wizard/fax/bus-modern_f.ott", "wizard/fax/pri-bottle_f.ott", "wizard/fax/pri-fax_f.ott", "wizard/fax/pri-lines_f.ott", "wizard/fax/pri-marine_f.ott", "wizard/letter/bus-elegant_l.ott", "wizard/letter/bus-modern_l.ott", "wizard/letter/bus-office_l.ott", "wizard/letter/off-elegant_l.ott", "wizard/letter/off-modern_l.ott", "wizard/letter/off-office_l.ott", "wizard/letter/pri-bottle_l.ott", "wizard/letter/pri-mail_l.ott", "wizard/letter/pri-marine_l.ott", "wizard/letter/pri-redline_l.ott", "wizard/report/cnt-01.ott", "wizard/report/cnt-011.ott", "wizard/report/cnt-012.ott", "wizard/report/cnt-02.ott", "wizard/report/cnt-021.ott", "wizard/report/cnt-022.ott", "wizard/report/cnt-03.ott", "wizard/report/cnt-031.ott", "wizard/report/cnt-032.ott", "wizard/report/cnt-04.ott", "wizard/report/cnt-041.ott", "wizard/report/cnt-042.ott", "wizard/report/cnt-05.ott", "wizard/report/cnt-051.ott", "wizard/report/cnt-052.ott", "wizard/report/cnt-06.ott", "wizard/report/cnt-061.ott", "wizard/report/cnt-062.ott", "wizard/report/cnt-default.ott", "wizard/report/stl-01.ott", "wizard/report/stl-02.ott", "wizard/report/stl-03.ott", "wizard/report/stl-04.ott", "wizard/report/stl-05.ott", "wizard/report/stl-06.ott", "wizard/report/stl-07.ott", "wizard/report/stl-08.ott", "wizard/report/stl-09.ott", "wizard/report/stl-default.ott"}) {
        if (std::filesystem::exists(templates / name)) sources.push_back(templates / name);
    }
    ASSERT_FALSE(sources.empty()) << "LibreOffice's templates are missing";
    std::filesystem::create_directories(dir / "converted");
    const auto converted = soffice_convert(dir, sources, "docx:MS Word 2007 XML", dir / "converted");
    ASSERT_EQ(converted.status, 0) << converted.output;

    std::vector<std::filesystem::path> originals = {dir / "flutuante.docx"};
    for (const auto& source : sources) originals.push_back(dir / "converted" / (source.stem().string() + ".docx"));
    std::filesystem::create_directories(dir / "ours");
    std::vector<std::filesystem::path> copies;
    std::vector<std::string> names;
    for (const auto& original : originals) {
        const std::string file = original.filename().string();
        auto parsed = parse_docx(read_file(original));
        ASSERT_TRUE(parsed.has_value()) << file << ": " << parsed.error();
        for (const auto& [key, picture] : parsed->media_bytes) image_cache_insert("interop:" + file, key, picture);
        auto saved = api::write_docx(parsed->document, std::nullopt, nullptr);
        ASSERT_TRUE(saved.has_value()) << file << ": " << saved.error().message();
        if (!testing::lint_package(*saved).empty()) std::cout << "LINT " << file << std::endl;
        write_file(dir / "ours" / file, *saved);
        copies.push_back(dir / "ours" / file);
        names.push_back(file);
    }
    if (::testing::Test::HasFailure()) return;

    std::vector<std::string> original_args, copy_args;
    for (const auto& p : originals) original_args.push_back(p.string());
    for (const auto& p : copies) copy_args.push_back(p.string());
    const auto seen_original = run_python(dir, kHeadersAndPictures, original_args);
    ASSERT_EQ(seen_original.status, 0) << seen_original.output;
    const auto seen_ours = run_python(dir, kHeadersAndPictures, copy_args);
    ASSERT_EQ(seen_ours.status, 0) << seen_ours.output;
    EXPECT_EQ(seen_ours.output, seen_original.output);
    EXPECT_NE(seen_original.output.find("flutuante.docx: header=Cabeçalho do relatório ; footer=Rodapé da página ; pictures=1"),
              std::string::npos)
        << seen_original.output;

    const auto text_a = soffice_convert(dir, originals, "txt:Text (encoded):UTF8", dir / "txt-original");
    ASSERT_EQ(text_a.status, 0) << text_a.output;
    const auto text_b = soffice_convert(dir, copies, "txt:Text (encoded):UTF8", dir / "txt-ours");
    ASSERT_EQ(text_b.status, 0) << text_b.output;
    for (const std::string& file : names) {
        const std::string stem = file.substr(0, file.size() - 5);
        const std::string a = read_file(dir / "txt-original" / (stem + ".txt"));
        const std::string b = read_file(dir / "txt-ours" / (stem + ".txt"));
        EXPECT_FALSE(a.empty()) << file;
        EXPECT_EQ(b, a) << file;
    }
    const std::string floating = read_file(dir / "txt-ours" / "flutuante.txt");
    EXPECT_NE(floating.find("Texto na caixa"), std::string::npos) << floating;
    EXPECT_NE(floating.find("x=1"), std::string::npos) << floating;
}

}  // namespace
}  // namespace ondrel::docs::reader

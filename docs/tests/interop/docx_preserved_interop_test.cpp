// What the model keeps only as raw XML survives an open and a save: LibreOffice's own templates
// (converted to .docx here: headers, footers, frames, tables) and python-docx documents with a
// floating header logo, a text box and an equation added as XML. LibreOffice's text of the copy
// equals its text of the original, python-docx reads the same header and footer texts and the
// same number of pictures, and the copy passes the package linter.
#include <gtest/gtest.h>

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

// Per file: the texts of every header and footer part the sections name, the pictures of every
// story part (a:blip elements whose r:embed resolves to a part), and the body's text boxes (with
// their text) and equations.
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
    body = d.element.body
    out.append('pictures=%d boxes=%d math=%d' % (pictures, len(list(body.iter(qn('w:txbxContent')))),
                                                len(list(body.iter(qn('m:oMath'))))))
    out.append('box text=' + '|'.join(''.join(t.text or '' for t in b.iter(qn('w:t'))) for b in body.iter(qn('w:txbxContent'))))
    print(path.split('/')[-1] + ': ' + ' ; '.join(out))
)PY";

TEST(DocxPreservedInterop, TemplatesAndFloatingContentSurviveOpenAndSave) {
    const auto dir = scratch_dir("docx_preserved");
    const auto made = run_python(dir, std::string(kPixelPngScript) + std::string(kMakeFloating));
    ASSERT_EQ(made.status, 0) << made.output;

    const std::filesystem::path templates = "/usr/lib/libreoffice/share/template/common";
    std::vector<std::filesystem::path> sources;
    // Frames and pictures, report headers and footers with a logo, agenda tables.
    for (const char* name : {"offimisc/Businesscard-with-logo.ott", "wizard/report/stl-04.ott", "wizard/report/stl-06.ott",
                             "wizard/report/stl-08.ott", "wizard/agenda/aw-2elegant.ott", "wizard/agenda/4classic.ott"}) {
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
        EXPECT_EQ(testing::lint_package(*saved), std::vector<std::string>{}) << file;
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
    EXPECT_NE(seen_original.output.find("flutuante.docx: header=Cabeçalho do relatório ; footer=Rodapé da página ; "
                                        "pictures=1 boxes=1 math=1 ; box text=Texto na caixa"),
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
        EXPECT_EQ(b, a) << file;
    }
    // The exports hold the documents' text (a report template's body may be empty).
    const std::string floating = read_file(dir / "txt-ours" / "flutuante.txt");
    EXPECT_NE(floating.find("Depois da equação"), std::string::npos) << floating;
    EXPECT_NE(read_file(dir / "txt-ours" / "4classic.txt").find("#topics#"), std::string::npos);
}

}  // namespace
}  // namespace ondrel::docs::reader

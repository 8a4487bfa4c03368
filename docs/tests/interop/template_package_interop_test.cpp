// Template packages made by python-docx (a .dotx, and a .dotm with a macro project) convert into
// document packages that python-docx and LibreOffice open.
#include <gtest/gtest.h>

#include "docs/template_package.hpp"
#include "interop_support.hpp"

namespace ondrel::docs {
namespace {

using namespace interop;

// Writes model.docx with python-docx, then carta.dotx and carta.dotm from it by changing the
// main part's content type (and, for the .dotm, adding a macro project).
constexpr std::string_view kMakeTemplates = R"PY(
import zipfile, docx
d = docx.Document()
d.add_paragraph('Modelo de carta: prezado cliente')
t = d.add_table(rows=1, cols=2)
t.cell(0, 0).text = 'nome'
t.cell(0, 1).text = 'data'
d.save('model.docx')
DOC = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml'
TPL = 'application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml'
MTPL = 'application/vnd.ms-word.template.macroEnabledTemplate.main+xml'
VBA = bytes(range(256)) * 4
def rewrite(target, main_type, macro):
    with zipfile.ZipFile('model.docx') as src, zipfile.ZipFile(target, 'w', zipfile.ZIP_DEFLATED) as out:
        for item in src.infolist():
            data = src.read(item.filename)
            if item.filename == '[Content_Types].xml':
                text = data.decode('utf-8').replace(DOC, main_type)
                if macro:
                    text = text.replace('</Types>', '<Override PartName="/word/vbaProject.bin" '
                        'ContentType="application/vnd.ms-office.vbaProject"/></Types>')
                data = text.encode('utf-8')
            if macro and item.filename == 'word/_rels/document.xml.rels':
                data = data.decode('utf-8').replace('</Relationships>', '<Relationship Id="rIdVba" '
                    'Type="http://schemas.microsoft.com/office/2006/relationships/vbaProject" '
                    'Target="vbaProject.bin"/></Relationships>').encode('utf-8')
            out.writestr(item.filename, data)
        if macro:
            out.writestr('word/vbaProject.bin', VBA)
rewrite('carta.dotx', TPL, False)
rewrite('carta.dotm', MTPL, True)
)PY";

// Checks the converted packages with python-docx; prints one line per finding.
constexpr std::string_view kCheck = R"PY(
import docx
from docx.opc.package import OpcPackage
try:
    docx.Document('carta.dotx')
    print('template opened as a document')
except ValueError:
    print('template refused')
d = docx.Document('carta.docx')
print('docx:', d.paragraphs[0].text, '|', d.tables[0].cell(0, 0).text, d.tables[0].cell(0, 1).text)
pkg = OpcPackage.open("carta-macro.docm")
main = pkg.main_document_part
print('docm main:', main.content_type)
vba = [p for p in pkg.iter_parts() if p.partname == '/word/vbaProject.bin']
print('docm macro project:', len(vba), vba[0].blob == bytes(range(256)) * 4 if vba else None)
)PY";

TEST(TemplatePackageInterop, ConvertedTemplatesOpenInPythonDocxAndLibreOffice) {
    const auto dir = scratch_dir("template_package");
    const auto made = run_python(dir, kMakeTemplates);
    ASSERT_EQ(made.status, 0) << made.output;

    for (const auto& [from, to, is_template] :
         {std::tuple{"carta.dotx", "carta.docx", true}, std::tuple{"carta.dotm", "carta-macro.docm", true},
          std::tuple{"model.docx", "model-again.docx", false}}) {
        const std::string input = read_file(dir / from);
        const auto kind = detect_main_part_kind(input);
        ASSERT_TRUE(kind.has_value()) << from << ": " << kind.error().message();
        EXPECT_EQ(*kind, is_template) << from;
        const auto converted = template_package_to_document(input);
        ASSERT_TRUE(converted.has_value()) << from << ": " << converted.error().message();
        write_file(dir / to, *converted);
    }

    const auto checked = run_python(dir, kCheck);
    ASSERT_EQ(checked.status, 0) << checked.output;
    EXPECT_EQ(checked.output,
              "template refused\n"
              "docx: Modelo de carta: prezado cliente | nome data\n"
              "docm main: application/vnd.ms-word.document.macroEnabled.main+xml\n"
              "docm macro project: 1 True\n");

    const auto converted = soffice_convert(dir, {dir / "carta.docx", dir / "carta-macro.docm"}, "txt:Text", dir / "txt");
    ASSERT_EQ(converted.status, 0) << converted.output;
    for (const char* name : {"carta.txt", "carta-macro.txt"}) {
        const std::string text = read_file(dir / "txt" / name);
        EXPECT_NE(text.find("Modelo de carta: prezado cliente"), std::string::npos) << name << ": " << text;
    }
}

}  // namespace
}  // namespace ondrel::docs

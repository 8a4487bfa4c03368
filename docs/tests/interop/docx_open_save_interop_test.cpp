// The entries kept at open come back on save: python-docx's own template document, a
// LibreOffice-made document, and a python-docx document with a custom XML part and an embedded
// object added. After open_docx and a save from the opened path, every kept entry is in the copy
// with its bytes (but the parts a save rewrites), every relationship resolves, and LibreOffice
// and python-docx open the copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/zip/archive.hpp"
#include "docs/api/open_docx.hpp"
#include "docs/api/write_docx.hpp"
#include "docs/caches/document_caches.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/tests/package_lint.hpp"
#include "interop_support.hpp"

namespace ondrel::docs::api {
namespace {

using namespace interop;

constexpr std::string_view kMakeDocuments = R"PY(
import docx
from docx.opc.part import Part
from docx.opc.packuri import PackURI
d = docx.Document()
d.save('modelo.docx')
d = docx.Document()
d.add_paragraph('Com XML próprio e objeto')
package = d.part.package
custom = Part(PackURI('/customXml/item9.xml'), 'application/xml', b'<dados><cliente>Ana</cliente></dados>', package)
d.part.relate_to(custom, 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml')
ole = Part(PackURI('/word/embeddings/oleObject1.bin'), 'application/vnd.openxmlformats-officedocument.oleObject',
           b'\xd0\xcf\x11\xe0objeto', package)
d.part.relate_to(ole, 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject')
d.save('extras.docx')
open('lo.txt', 'w').write('Documento do LibreOffice\nSegunda linha\n')
)PY";

constexpr std::string_view kOpenWithPythonDocx = R"PY(
import sys, docx
for path in sys.argv[1:]:
    d = docx.Document(path)
    print(path.split('/')[-1], len(d.paragraphs))
)PY";

// Parts a save writes from the model or merges, and the document properties every save stamps:
// their bytes may differ.
bool rewritten_by_save(const std::string& name) {
    return name == "[Content_Types].xml" || name == "_rels/.rels" || name == "word/_rels/document.xml.rels" ||
           name == "word/numbering.xml" || name == "docProps/core.xml" || name == "docProps/app.xml" ||
           name.starts_with("word/header") || name.starts_with("word/footer") ||
           name.starts_with("word/_rels/header") || name.starts_with("word/_rels/footer");
}

TEST(DocxOpenSaveInterop, KeptEntriesComeBackAndPeersOpenTheCopy) {
    const auto dir = scratch_dir("docx_open_save");
    const auto made = run_python(dir, kMakeDocuments);
    ASSERT_EQ(made.status, 0) << made.output;
    const auto converted = soffice_convert(dir, {dir / "lo.txt"}, "docx:MS Word 2007 XML", dir);
    ASSERT_EQ(converted.status, 0) << converted.output;

    std::vector<std::string> copies;
    for (std::string_view name : {"modelo.docx", "extras.docx", "lo.docx"}) {
        const auto path = dir / name;
        caches::clear_document_caches();
        auto opened = open_docx(path, nullptr);
        ASSERT_TRUE(opened.has_value()) << name << ": " << opened.error().message();
        const auto kept = caches::lookup_preserved(caches::document_key(path)).value();
        auto saved = write_docx(*opened, caches::document_key(path), nullptr);
        ASSERT_TRUE(saved.has_value()) << name;
        EXPECT_EQ(testing::lint_package(*saved), std::vector<std::string>{}) << name;
        auto archive = zip::Archive::open_view(*saved).value();
        for (const auto& [entry, bytes] : kept) {
            auto copy = read_docx_entry(archive, entry);
            ASSERT_TRUE(copy.has_value()) << name << ": " << entry;
            if (!rewritten_by_save(entry)) {
                EXPECT_EQ(*copy, bytes) << name << ": " << entry;
            }
        }
        if (name == "extras.docx") {
            const std::string rels = read_docx_entry(archive, "word/_rels/document.xml.rels").value_or("");
            EXPECT_NE(rels.find("embeddings/oleObject1.bin"), std::string::npos) << rels;
            EXPECT_NE(rels.find("customXml/item9.xml"), std::string::npos) << rels;
        }
        write_file(dir / ("copia-" + std::string(name)), *saved);
        copies.push_back((dir / ("copia-" + std::string(name))).string());
    }
    caches::clear_document_caches();
    const auto read = run_python(dir, kOpenWithPythonDocx, copies);
    EXPECT_EQ(read.status, 0) << read.output;
    std::vector<std::filesystem::path> copy_paths(copies.begin(), copies.end());
    const auto text = soffice_convert(dir, copy_paths, "txt:Text (encoded):UTF8", dir / "txt");
    ASSERT_EQ(text.status, 0) << text.output;
    EXPECT_NE(read_file(dir / "txt" / "copia-extras.txt").find("Com XML próprio e objeto"), std::string::npos);
    EXPECT_NE(read_file(dir / "txt" / "copia-lo.txt").find("Segunda linha"), std::string::npos);
}

}  // namespace
}  // namespace ondrel::docs::api

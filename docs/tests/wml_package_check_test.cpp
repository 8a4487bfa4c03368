// The relationship check over hand-made packages: what resolves passes, and each kind of
// dangling or doubled reference is named.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "docs/wml/package_check.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs::wml {
namespace {

using testing::document_xml;
using testing::relationship;
using testing::relationships;

TEST(WmlPackageCheck, EveryReferenceMustResolve) {
    const std::string root = relationships(relationship("rId1", "officeDocument", "word/document.xml"));
    const std::string header = "<w:headerReference w:type=\"default\" r:id=\"rId7\"/>";
    const std::string header_rel = relationship("rId7", "header", "header1.xml");
    const std::string link = "<w:p><w:hyperlink r:id=\"rId8\"/></w:p>";
    const std::string link_rel = relationship("rId8", "hyperlink", "https://exemplo.com", true);
    const std::string header_part = "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>";
    struct Case {
        std::string what;
        std::string body;
        std::string document_rels;  // absent: no relationships part for the document
        bool with_header_part;
        std::optional<std::string> error;
    };
    const std::vector<Case> cases = {
        {"references that resolve", link + "<w:sectPr>" + header + "</w:sectPr>", header_rel + link_rel, true,
         std::nullopt},
        {"a section naming a relationship the part lacks", "<w:sectPr>" + header + "</w:sectPr>", link_rel, true,
         "a relação rId7 citada em word/document.xml não existe nas relações da part"},
        {"a picture naming one, any prefix bound to the namespace",
         "<w:p><x:blip xmlns:x=\"urn:x\" xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/"
         "relationships\" rel:embed=\"rIdImage1\"/></w:p>",
         link_rel, false, "a relação rIdImage1 citada em word/document.xml não existe nas relações da part"},
        {"a reference in a part without relationships", link, "", false,
         "a relação rId8 citada em word/document.xml não existe nas relações da part"},
        {"an id given twice", "", header_rel + relationship("rId7", "footer", "header1.xml"), true,
         "a relação rId7 aparece duas vezes em word/_rels/document.xml.rels"},
        {"an internal target that is no part", "<w:sectPr>" + header + "</w:sectPr>", header_rel, false,
         "a relação rId7 de word/_rels/document.xml.rels aponta para header1.xml, que não está no pacote"},
        {"an attribute of another namespace named id is no reference", "<w:p><w:bookmarkStart w:id=\"rId99\"/></w:p>",
         "", false, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<PackagePart> parts = {{"_rels/.rels", root}, {"word/document.xml", document_xml(c.body)}};
        if (!c.document_rels.empty()) parts.push_back({"word/_rels/document.xml.rels", relationships(c.document_rels)});
        if (c.with_header_part) parts.push_back({"word/header1.xml", header_part});
        const auto checked = check_relationships(parts);
        if (c.error) {
            ASSERT_FALSE(checked.has_value()) << c.what;
            EXPECT_EQ(checked.error().message(), *c.error) << c.what;
        } else {
            EXPECT_TRUE(checked.has_value()) << c.what << ": " << checked.error().message();
        }
        // The packed form is checked alike.
        testing::Parts zipped;
        for (const PackagePart& part : parts) zipped.emplace_back(part.name, part.bytes);
        EXPECT_EQ(check_relationships(testing::zip_of(zipped)).has_value(), !c.error.has_value()) << c.what;
    }

    const auto broken = check_relationships(std::vector<PackagePart>{{"word/document.xml", "<w:document>"}});
    ASSERT_FALSE(broken.has_value());
    EXPECT_TRUE(broken.error().message().starts_with("word/document.xml não é XML bem-formado: "))
        << broken.error().message();
    EXPECT_FALSE(check_relationships(std::string_view("not a zip")).has_value());
}

}  // namespace
}  // namespace ondrel::docs::wml

#include "core/xml/writer.hpp"

#include <gtest/gtest.h>

namespace ondrel::xml {
namespace {

TEST(XmlWriter, WritesNestedElementsWithEscapedContent) {
    std::string out = "prefix:";
    Writer w(out);
    w.declaration();
    w.start("cp:coreProperties");
    w.attribute("xmlns:cp", "urn:cp");
    w.attribute("note", "a \"b\" <c>\n");
    w.element("dc:title", "Lucros & perdas <2024>");
    w.element("dc:subject", "");
    w.start("dc:creator");
    w.end();
    w.start("x");
    w.raw("<y/>");
    w.end();
    EXPECT_EQ(w.depth(), 1u);
    w.end();
    w.end();  // nothing left open: no effect
    EXPECT_EQ(out,
              "prefix:<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<cp:coreProperties xmlns:cp=\"urn:cp\" note=\"a &quot;b&quot; &lt;c&gt;&#10;\">"
              "<dc:title>Lucros &amp; perdas &lt;2024&gt;</dc:title><dc:subject/><dc:creator/><x><y/></x>"
              "</cp:coreProperties>");
}

}  // namespace
}  // namespace ondrel::xml

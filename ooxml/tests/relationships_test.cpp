#include "ooxml/relationships.hpp"

#include <gtest/gtest.h>

namespace ondrel::ooxml {
namespace {

std::vector<std::string> describe(const Relationships& rels) {
    std::vector<std::string> out;
    for (const Relationship& r : rels.entries) {
        out.push_back(r.id + "|" + r.rel_type + "|" + r.target + (r.external ? "|external" : ""));
        EXPECT_EQ(rels.find(r.id), &r);
    }
    return out;
}

TEST(Relationships, ParsesWhatCanBeRead) {
    const std::string head = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    struct Case {
        std::string what;
        std::string xml;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"empty input", "", {}},
        {"no relationship", head + "</Relationships>", {}},
        {"duplicate id: the first wins",
         head + "<Relationship Id=\"rId1\" Type=\"t\" Target=\"a.xml\"/><Relationship Id=\"rId1\" Type=\"t\" Target=\"b.xml\"/></Relationships>",
         {"rId1|t|a.xml"}},
        {"no Type", head + "<Relationship Id=\"r\" Target=\"a.xml\"/></Relationships>", {"r||a.xml"}},
        {"no Id or no Target",
         head + "<Relationship Type=\"t\" Target=\"a.xml\"/><Relationship Id=\"r\" Type=\"t\"/></Relationships>", {}},
        {"target mode in any case",
         head + "<Relationship Id=\"a\" Target=\"http://x\" TargetMode=\"EXTERNAL\"/>"
                "<Relationship Id=\"b\" Target=\"http://y\" TargetMode=\"external\"/>"
                "<Relationship Id=\"c\" Target=\"c.xml\" TargetMode=\"Internal\"/></Relationships>",
         {"a||http://x|external", "b||http://y|external", "c||c.xml"}},
        {"target kept verbatim", head + "<Relationship Id=\"r\" Target=\"a?x=1&amp;y=%20#frag\"/></Relationships>",
         {"r||a?x=1&amp;y=%20#frag"}},
        {"malformed after two", head + "<Relationship Id=\"1\" Target=\"a\"/><Relationship Id=\"2\" Target=\"b\"/></Wrong>"
                                       "<Relationship Id=\"3\" Target=\"c\"/>",
         {"1||a", "2||b"}},
        {"any prefix, any depth", "<r:Relationships xmlns:r=\"u\"><x><r:Relationship r:Id=\"p\" Target=\"t\"/></x></r:Relationships>",
         {"p||t"}},
        {"malformed attribute skipped", head + "<Relationship Id=\"r\" bogus Target=\"t\"/></Relationships>", {"r||t"}},
        {"value that is not UTF-8 skipped", head + "<Relationship Id=\"r\" Target=\"\xff\"/><Relationship Id=\"s\" Target=\"ok\"/></Relationships>",
         {"s||ok"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Relationships rels = parse_relationships("word/document.xml", c.xml);
        EXPECT_EQ(rels.source_part, "word/document.xml");
        EXPECT_EQ(describe(rels), c.entries);
    }
}

TEST(Relationships, MapsPartsAndRelationshipsParts) {
    struct Source {
        std::string entry;
        std::optional<std::string> part;
    };
    const Source sources[] = {
        {"_rels/.rels", ""},
        {"/_rels/.rels", ""},
        {"word/_rels/document.xml.rels", "word/document.xml"},
        {"word\\_rels\\document.xml.rels", "word/document.xml"},
        {"xl/worksheets/_rels/sheet1.xml.rels", "xl/worksheets/sheet1.xml"},
        {"_rels/foo.xml.rels", "foo.xml"},
        {"word/_rels/.rels", std::nullopt},
        {"word/document.xml", std::nullopt},
        {"_RELS/.rels", std::nullopt},
        {"word/_rels/document.xml.rel", std::nullopt},
        {".rels", std::nullopt},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.entry);
        EXPECT_EQ(rels_source_part(s.entry), s.part);
    }
    const std::pair<std::string, std::string> parts[] = {
        {"word/document.xml", "word/_rels/document.xml.rels"},
        {"document.xml", "_rels/document.xml.rels"},
        {"", "_rels/.rels"},
        {"/x/y.xml", "/x/_rels/y.xml.rels"},
    };
    for (const auto& [part, rels] : parts) EXPECT_EQ(rels_part_for(part), rels) << part;
}

TEST(Relationships, ResolvesTargetsInsideThePackage) {
    struct Case {
        std::string source;
        std::string target;
        std::string part;
    };
    const Case cases[] = {
        {"word/document.xml", "media/image1.png", "word/media/image1.png"},
        {"word/document.xml", "../customXml/item1.xml", "customXml/item1.xml"},
        {"word/document.xml", "../../x.xml", "x.xml"},
        {"word/document.xml", "../../../../etc/passwd", "etc/passwd"},
        {"word/document.xml", "./a//b.xml", "word/a/b.xml"},
        {"word/document.xml", "media\\image1.png", "word/media/image1.png"},
        {"word/document.xml", "/word/styles.xml", "word/styles.xml"},
        {"word/document.xml", "/a/../b.xml", "a/../b.xml"},
        {"word/document.xml", "", "word"},
        {"word/document.xml", "image%201.png", "word/image%201.png"},
        {"", "word/document.xml", "word/document.xml"},
        {"xl/workbook.xml", "worksheets/sheet2.xml", "xl/worksheets/sheet2.xml"},
        {"xl/workbook.xml", "/xl/worksheets/sheet2.xml", "xl/worksheets/sheet2.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.target);
        EXPECT_EQ(resolve_rel_target(c.source, c.target), c.part);
    }
}

TEST(Relationships, FindsReferrersAndWalksFromTheRoot) {
    const auto rels = [](const std::string& source, const std::string& body) {
        return parse_relationships(source, "<Relationships>" + body + "</Relationships>");
    };
    RelationshipMap map;
    map.emplace("word/document.xml", rels("word/document.xml",
                                          "<Relationship Id=\"rId1\" Target=\"styles.xml\"/>"
                                          "<Relationship Id=\"rId2\" Target=\"media/a.png\"/>"
                                          "<Relationship Id=\"rId3\" Target=\"word/media/b.png\" TargetMode=\"External\"/>"
                                          "<Relationship Id=\"rId4\" Target=\"footnotes.xml\"/>"));
    map.emplace("", rels("", "<Relationship Id=\"rId1\" Target=\"word/document.xml\"/>"
                             "<Relationship Id=\"rId9\" Target=\"word/media/a.png\"/>"));
    // A cycle: footnotes and endnotes point at each other.
    map.emplace("word/footnotes.xml", rels("word/footnotes.xml", "<Relationship Id=\"f\" Target=\"endnotes.xml\"/>"));
    map.emplace("word/endnotes.xml", rels("word/endnotes.xml", "<Relationship Id=\"e\" Target=\"footnotes.xml\"/>"));

    const auto found = find_part_referencing(map, "word/media/a.png");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found->source_part, "");
    EXPECT_EQ(found->relationship->id, "rId9");
    EXPECT_EQ(*find_part_referencing(map, "word/styles.xml")->source_part, "word/document.xml");
    EXPECT_FALSE(find_part_referencing(map, "word/media/b.png").has_value());

    EXPECT_EQ(reachable_parts(map), (std::set<std::string>{"word/document.xml", "word/endnotes.xml", "word/footnotes.xml",
                                                           "word/media/a.png", "word/styles.xml"}));
    EXPECT_TRUE(reachable_parts({}).empty());
}

TEST(Relationships, InsertsAnElementAsTheLastChild) {
    const std::string element = "<Relationship Id=\"x\" Type=\"t\" Target=\"a\"/>";
    struct Case {
        std::string xml;
        std::optional<std::string> result;
    };
    const Case cases[] = {
        {"<Relationships><Relationship Id=\"a\"/></Relationships>\n",
         "<Relationships><Relationship Id=\"a\"/>" + element + "</Relationships>\n"},
        {"<?xml version=\"1.0\"?><Relationships xmlns=\"u\"/>\n", "<?xml version=\"1.0\"?><Relationships xmlns=\"u\">" + element + "</Relationships>"},
        {"no markers at all", std::nullopt},
        {"<Relationships></Relationships><Relationships></Relationships>",
         "<Relationships></Relationships><Relationships>" + element + "</Relationships>"},
    };
    for (const Case& c : cases) EXPECT_EQ(insert_relationship_xml(c.xml, element), c.result) << c.xml;
}

}  // namespace
}  // namespace ondrel::ooxml

#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include "core/time/clock.hpp"
#include "core/zip/writer.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/writer/relationships_xml.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace ondrel::sheets::xml_postprocess {
namespace {

TEST(XmlTextEdit, FindInsertionPoint) {
    const std::string alternate =
        "<worksheet><sheetData/><mc:AlternateContent><mc:Choice><controls/></mc:Choice>"
        "<mc:Fallback><controls/></mc:Fallback></mc:AlternateContent><pageMargins/></worksheet>";
    const struct {
        std::string text;
        std::vector<std::string_view> followers;
        std::optional<std::size_t> want;
    } cases[] = {
        {alternate, {"controls", "pageMargins"}, alternate.find("<mc:AlternateContent")},
        {alternate, {"pageMargins"}, alternate.find("<pageMargins")},
        {"<w><sheetData><c/></sheetData></w>", {"c"}, std::nullopt},  // nested, not top-level
        {"<w><!-- <a/> --><![CDATA[<a/>]]><a/></w>", {"<a"}, std::string_view("<w><!-- <a/> --><![CDATA[<a/>]]>").size()},
        {"<w><!-- <a/> <a/></w>", {"a"}, std::nullopt},  // comment never ends
        {"<?xml version=\"1.0\"?><w x='>'><b/><a/></w>", {"a"}, std::string_view("<?xml version=\"1.0\"?><w x='>'><b/>").size()},
        {"<w><b/></w>", {"a"}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(find_insertion_point(c.text, c.followers), c.want) << c.text;
}

TEST(XmlTextEdit, InsertRemoveAndEscape) {
    EXPECT_EQ(insert_str_at("<a></a>", 3, "<b/>"), "<a><b/></a>");
    EXPECT_EQ(remove_element("<a><b x='1'>t</b><b/></a>", "b"), "<a><b/></a>");
    EXPECT_EQ(remove_element("<a/>", "b"), "<a/>");
    std::string xml, text;
    push_escaped_xml(xml, "a&b<c>'d'\"");
    push_escaped_text(text, "a&b<c>'d'\"");
    EXPECT_EQ(xml, "a&amp;b&lt;c&gt;&apos;d&apos;&quot;");
    EXPECT_EQ(text, "a&amp;b&lt;c&gt;'d'\"");
}

TEST(XmlTextEdit, RelationshipIds) {
    EXPECT_EQ(rel_id_of("<Relationship Id=\"rId7\" Target=\"x\"/>"), "rId7");
    EXPECT_EQ(rel_id_of("<Relationship Target=\"x\"/>"), std::nullopt);

    zip::Writer zip(time::system_clock());
    ASSERT_TRUE(zip.add("xl/_rels/workbook.xml.rels",
                        "<Relationships><Relationship Id=\"rIdVml1\"/><Relationship Id=\"rIdVml3\"/>"
                        "<Relationship Id=\"rIdVml20\"/></Relationships>"));
    auto entries = writer::PackageEntries::read(*zip.finish());
    ASSERT_TRUE(entries);
    EXPECT_EQ(unique_rid_in_rels(*entries, "xl/_rels/workbook.xml.rels", "rIdVml"), "rIdVml2");
    EXPECT_EQ(unique_rid_in_rels(*entries, "xl/_rels/workbook.xml.rels", "rIdTable"), "rIdTable1");
    EXPECT_EQ(unique_rid_in_rels(*entries, "missing.rels", "rIdVml"), "rIdVml1");
}

TEST(XmlTextEdit, ContentTypeOverrides) {
    const std::string types = "<Types><Override PartName=\"/xl/a.xml\" ContentType=\"t\"/></Types>";
    const std::vector<std::string> known = {"<Override PartName=\"/xl/a.xml\" ContentType=\"t\"/>"};
    EXPECT_EQ(add_content_type_overrides(types, known), types);
    const std::vector<std::string> fresh = {"<Override PartName=\"/xl/b.xml\"/>", "<Override PartName=\"/xl/c.xml\"/>"};
    EXPECT_EQ(add_content_type_overrides(types, fresh),
              "<Types><Override PartName=\"/xl/a.xml\" ContentType=\"t\"/><Override PartName=\"/xl/b.xml\"/>"
              "<Override PartName=\"/xl/c.xml\"/></Types>");
    // A prefix of an existing name is a different part.
    const std::vector<std::string> prefix = {"<Override PartName=\"/xl/a.xm\"/>"};
    EXPECT_NE(add_content_type_overrides(types, prefix), types);
}

TEST(XmlTextEdit, RemoveAttributes) {
    const std::array<std::string_view, 3> names = {"iterateCount", "iterateDelta", "iterate"};
    const struct {
        std::string tag, want;
    } cases[] = {
        {"<calcPr calcId=\"1\" iterate=\"1\" iterateCount=\"5\"", "<calcPr calcId=\"1\""},
        {"<calcPr xiterate=\"1\" iterateDelta = '0.1'", "<calcPr xiterate=\"1\""},
        {"<calcPr iterated=\"1\"", "<calcPr iterated=\"1\""},
    };
    for (const auto& c : cases) EXPECT_EQ(remove_attributes(c.tag, names), c.want) << c.tag;
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess

namespace ondrel::sheets::writer {
namespace {

TEST(RelationshipsXml, Texts) {
    const std::string empty =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"></Relationships>";
    EXPECT_EQ(wrap_relationships_xml(""), empty);
    EXPECT_EQ(write_relationships_xml({}), empty);
    const RelationshipRecord records[] = {{"rId1", "../charts/chart1.xml", "http://t/chart"},
                                          {"rId2", "../media/image1.png", "http://t/image"}};
    const std::string two = write_relationships_xml(records);
    EXPECT_NE(two.find("\"><Relationship Id=\"rId1\" Type=\"http://t/chart\" Target=\"../charts/chart1.xml\"/>"
                       "<Relationship Id=\"rId2\" Type=\"http://t/image\" Target=\"../media/image1.png\"/>"
                       "</Relationships>"),
              std::string::npos)
        << two;
    EXPECT_EQ(two.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace ondrel::sheets::writer

#include "sheets/reader/hyperlinks.hpp"
#include "sheets/reader/unreadable.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::reader {
namespace {

using styles::testing::open_package;

constexpr const char* kPart = "xl/worksheets/sheet1.xml";

std::string rels(const std::string& body) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + body +
           "</Relationships>";
}

std::string link_rel(const std::string& id, const std::string& target, const std::string& type = "hyperlink") {
    return "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
           type + "\" Target=\"" + target + "\" TargetMode=\"External\"/>";
}

TEST(Hyperlinks, TargetsAndDroppedEntries) {
    const auto package = open_package({{"xl/worksheets/_rels/sheet1.xml.rels",
                                        rels(link_rel("rId1", "report.pdf?a=1&amp;b=2") +
                                             link_rel("rId2", "../drawings/d.xml", "drawing"))}});
    const std::string xml =
        "<worksheet xmlns:r=\"r\"><hyperlink ref=\"Z9\" location=\"outside\"/><hyperlinks>"
        "<hyperlink ref=\"B2\" r:id=\"rId1\"/>"
        "<hyperlink ref=\"$C$10\" location=\"Plan2!A1\"/>"
        "<hyperlink ref=\"a1:c3\" location=\"X\"/>"
        "<hyperlink ref=\"A0\" location=\"X\"/><hyperlink ref=\"1A\" location=\"X\"/><hyperlink ref=\"\" location=\"X\"/>"
        "<hyperlink ref=\"D4\" r:id=\"rId9\" location=\"fallback\"/>"
        "<hyperlink ref=\"D5\" r:id=\"rId2\"/>"
        "<hyperlink ref=\"D6\"/>"
        "</hyperlinks></worksheet>";
    auto got = read_hyperlinks(kPart, xml, package);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, (std::vector<SheetHyperlink>{
                        {1, 1, "report.pdf?a=1&b=2"}, {9, 2, "#Plan2!A1"}, {0, 0, "#X"}}));
}

TEST(Hyperlinks, FailuresOfTheWholeRead) {
    const auto broken_rels = open_package({{"xl/worksheets/_rels/sheet1.xml.rels", "<Relationships><x></Relationships>"}});
    const std::string one = "<worksheet><hyperlinks><hyperlink ref=\"A1\" id=\"rId1\"/></hyperlinks></worksheet>";
    auto bad_rels = read_hyperlinks(kPart, one, broken_rels);
    ASSERT_FALSE(bad_rels);
    EXPECT_NE(bad_rels.error().find("xl/worksheets/_rels/sheet1.xml.rels"), std::string::npos);
    EXPECT_FALSE(read_hyperlinks(kPart, "<worksheet><hyperlinks></worksheet>", broken_rels));
    // No hyperlinks: the relationships part is never read.
    auto none = read_hyperlinks(kPart, "<worksheet/>", broken_rels);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(Unreadable, LocateStartTag) {
    struct Case {
        std::string xml;
        std::string name;
        bool last;
        std::optional<std::size_t> at;
    };
    const std::vector<Case> cases{
        {"<a><r/><r></r></a>", "r", false, 3},
        {"<a><r/><r></r></a>", "r", true, 7},
        {"<a><row/></a>", "r", false, std::nullopt},
        {"<!-- <r> --><![CDATA[<r>]]><?r x?></r><x:r/>", "r", false, 38},
        {"<a><!-- unterminated <r>", "r", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = locate_start_tag(c.xml, c.name, c.last);
        EXPECT_EQ(got ? std::optional<std::size_t>(got->open) : std::nullopt, c.at) << c.xml;
    }
}

TEST(Unreadable, CutRawElement) {
    struct Case {
        std::string xml;
        std::string name;
        bool last;
        std::optional<std::string> want;
    };
    const std::vector<Case> cases{
        {"<w><scenarios current=\"0\"><scenario/></scenarios></w>", "scenarios", false,
         "<scenarios current=\"0\"><scenario/></scenarios>"},
        {"<w><scenarios/></w>", "scenarios", false, "<scenarios/>"},
        {"<w><extLst>1</extLst><extLst>2</extLst></w>", "extLst", true, "<extLst>2</extLst>"},
        {"<w><x:extLst>1</x:extLst></w>", "extLst", false, "<x:extLst>1</x:extLst>"},
        {"<w><scenarios><scenario/></w>", "scenarios", false, std::nullopt},
        {"<w><scenarios>\xff</scenarios></w>", "scenarios", false, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(cut_raw_element(c.xml, c.name, c.last), c.want) << c.xml;
}

TEST(Unreadable, ProbeReportsContentThatIsPresent) {
    const auto package = open_package({
        {kPart, "<worksheet><sheetData><c><f t='array' ref='A1'>1</f></c></sheetData></worksheet>"},
        {"xl/sharedStrings.xml", "<sst><si><r><t>x</t></r></si></sst>"},
    });
    const std::vector<ContentCheck> rich{{"", ElementProbe{"r"}}, {"xl/sharedStrings.xml", ElementProbe{"r"}}};
    EXPECT_EQ(probe_unreadable_content(package, kPart, "rich", "erro", rich),
              (UnreadablePart{"rich", "xl/sharedStrings.xml", "erro"}));
    const std::vector<ContentCheck> arrays{{"", NeedleProbe{{"t=\"array\"", "t='array'"}}}};
    EXPECT_EQ(probe_unreadable_content(package, kPart, "matriz", "erro", arrays), (UnreadablePart{"matriz", kPart, "erro"}));
    const std::vector<ContentCheck> links{{"", ElementProbe{"hyperlink"}}, {"xl/absent.xml", ElementProbe{"hyperlink"}}};
    EXPECT_EQ(probe_unreadable_content(package, kPart, "links", "erro", links), std::nullopt);
}

}  // namespace
}  // namespace ondrel::sheets::reader

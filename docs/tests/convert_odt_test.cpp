#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/zip/archive.hpp"
#include "docs/convert/odt_export.hpp"

namespace ondrel::docs::convert {
namespace {

std::string odt_entry(const zip::Archive& archive, std::string_view name) {
    const auto index = archive.find(name);
    if (!index) return "(missing)";
    auto prefix = archive.read_up_to(*index, 1 << 20);
    return prefix ? prefix->bytes : "(unreadable)";
}

// The body of content.xml between the fixed head and tail.
std::string odt_body(const std::vector<Block>& blocks) {
    const auto bytes = document_to_odt(Document{.blocks = blocks});
    if (!bytes) return "error: " + bytes.error().message();
    const auto archive = zip::Archive::open_view(*bytes);
    if (!archive) return "bad zip";
    const std::string content = odt_entry(*archive, "content.xml");
    const std::string open = "  <office:text>\n";
    const std::size_t start = content.find(open);
    const std::size_t end = content.find("  </office:text>\n");
    if (start == std::string::npos || end == std::string::npos) return "bad content";
    return content.substr(start + open.size(), end - start - open.size());
}

Block odt_para(std::string text) { return Block{Paragraph{.runs = {docs::Run{.text = std::move(text)}}}}; }

TEST(OdtExport, PackageLayout) {
    const auto bytes = document_to_odt(Document{});
    ASSERT_TRUE(bytes.has_value());
    // The mimetype, stored, is readable at a fixed offset without decompression.
    EXPECT_EQ(bytes->substr(30, 8), "mimetype");
    EXPECT_EQ(bytes->substr(38, 39), "application/vnd.oasis.opendocument.text");
    const auto archive = zip::Archive::open_view(*bytes);
    ASSERT_TRUE(archive.has_value());
    std::vector<std::pair<std::string, int>> entries;
    for (const zip::Entry& e : archive->entries()) entries.emplace_back(e.name, e.method);
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, int>>{
                           {"mimetype", 0}, {"content.xml", 8}, {"META-INF/manifest.xml", 8}}));
    EXPECT_EQ(odt_entry(*archive, "META-INF/manifest.xml").size(), 368u);
    EXPECT_EQ(odt_body({}), "");
}

struct OdtCase {
    const char* name;
    std::vector<Block> blocks;
    std::string body;
};

TEST(OdtExport, BodyBlocks) {
    const Block cell_table{Table{.rows = {TableRow{.cells = {TableCell{.blocks = {odt_para("a")}},
                                                             TableCell{.blocks = {odt_para("b"), odt_para("c")}}}},
                                          TableRow{.cells = {TableCell{}}}}}};
    const std::vector<OdtCase> cases = {
        {"escaping", {odt_para("Tom & Jerry's <show> \"x\"\f")},
         "   <text:p>Tom &amp; Jerry&apos;s &lt;show&gt; &quot;x&quot;</text:p>\n"},
        {"runs joined without formatting",
         {Block{Paragraph{.runs = {docs::Run{.text = "bold", .bold = true}, docs::Run{.text = " plain"}}}}},
         "   <text:p>bold plain</text:p>\n"},
        {"heading levels clamp",
         {Block{Heading{.level = 0, .runs = {docs::Run{.text = "a"}}}}, Block{Heading{.level = 7}}},
         "   <text:h text:outline-level=\"1\">a</text:h>\n   <text:h text:outline-level=\"6\"></text:h>\n"},
        {"nested numbered list is flat",
         {Block{List{.kind = ListKind::Numbered,
                     .items = {ListItem{.runs = {docs::Run{.text = "x"}}}, ListItem{.runs = {docs::Run{.text = "y"}}, .level = 2}}}}},
         "   <text:list>\n    <text:list-item><text:p>x</text:p></text:list-item>\n"
         "    <text:list-item><text:p>y</text:p></text:list-item>\n   </text:list>\n"},
        {"empty list", {Block{List{}}}, "   <text:list>\n   </text:list>\n"},
        {"images and breaks leave nothing", {Block{Image{}}, Block{PageBreak{}}, Block{SectionBreak{}}, Block{RawXml{}}}, ""},
        {"table without rows leaves nothing", {Block{Table{}}}, ""},
        {"table keeps its cells' text", {cell_table},
         "   <table:table>\n"
         "    <table:table-column table:number-columns-repeated=\"2\"/>\n"
         "    <table:table-row>\n"
         "     <table:table-cell office:value-type=\"string\">\n      <text:p>a</text:p>\n     </table:table-cell>\n"
         "     <table:table-cell office:value-type=\"string\">\n      <text:p>b</text:p>\n      <text:p>c</text:p>\n"
         "     </table:table-cell>\n"
         "    </table:table-row>\n"
         "    <table:table-row>\n"
         "     <table:table-cell office:value-type=\"string\">\n     </table:table-cell>\n"
         "    </table:table-row>\n"
         "   </table:table>\n"},
    };
    for (const OdtCase& c : cases) {
        EXPECT_EQ(odt_body(c.blocks), c.body) << c.name;
    }
}

}  // namespace
}  // namespace ondrel::docs::convert

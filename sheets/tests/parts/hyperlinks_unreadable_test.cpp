#include "sheets/hyperlinks.hpp"
#include "sheets/unreadable.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets {
namespace {

using styles::testing::Entries;
using styles::testing::make_package;
using styles::testing::open_package;

constexpr const char* kPart = "xl/worksheets/sheet1.xml";
constexpr const char* kRelsPart = "xl/worksheets/_rels/sheet1.xml.rels";

std::string rels(const std::string& body) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + body +
           "</Relationships>";
}

std::string link_rel(const std::string& id, const std::string& target, const std::string& type = "hyperlink") {
    return "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
           type + "\" Target=\"" + target + "\" TargetMode=\"External\"/>";
}

// A one-sheet package whose worksheet part is `sheet` (none when empty), plus `extra` entries.
std::shared_ptr<const std::string> one_sheet_package(const std::string& sheet, Entries extra = {}) {
    Entries entries{{"xl/workbook.xml", styles::testing::workbook_xml({"rId1"})},
                    {"xl/_rels/workbook.xml.rels", styles::testing::workbook_rels({{"rId1", "worksheets/sheet1.xml"}})}};
    if (!sheet.empty()) entries.emplace_back(kPart, sheet);
    for (auto& e : extra) entries.push_back(std::move(e));
    return make_package(entries);
}

TEST(Hyperlinks, TargetsAndDroppedEntries) {
    const auto package = open_package({{kRelsPart, rels(link_rel("rId1", "report.pdf?a=1&amp;b=2") +
                                                        link_rel("rId2", "../drawings/d.xml", "drawing") +
                                                        link_rel("rId5", "old") + link_rel("rId5", "new"))}});
    const std::string xml =
        "<worksheet xmlns:r=\"r\"><hyperlink ref=\"Z9\" location=\"outside\"/><x:hyperlinks>"
        "<hyperlink ref=\"B2\" r:id=\"rId1\"/>"
        "<hyperlink ref=\"$C$10\" location=\"Plan2!A1\"/>"
        "<x:hyperlink ref=\"a1:c3\" location=\"X\"/>"
        "<hyperlink ref=\" E$7 \" id=\"rId5\"/>"
        "<hyperlink ref=\"A0\" location=\"X\"/><hyperlink ref=\"1A\" location=\"X\"/>"
        "<hyperlink ref=\"A1B\" location=\"X\"/><hyperlink ref=\"\" location=\"X\"/>"
        "<hyperlink ref=\"D4\" r:id=\"rId9\" location=\"fallback\"/>"
        "<hyperlink ref=\"D5\" r:id=\"rId2\"/>"
        "<hyperlink ref=\"D6\"/>"
        "</x:hyperlinks><hyperlink ref=\"Z8\" location=\"after\"/></worksheet>";
    auto got = read_hyperlinks(kPart, xml, package);
    ASSERT_TRUE(got) << got.error().message();
    EXPECT_EQ(*got, (std::vector<SheetHyperlink>{
                        {1, 1, "report.pdf?a=1&b=2"}, {9, 2, "#Plan2!A1"}, {0, 0, "#X"}, {6, 4, "new"}}));
}

TEST(Hyperlinks, FailuresOfTheWholeRead) {
    const auto broken_rels = open_package({{kRelsPart, "<Relationships><x></Relationships>"}});
    const std::string one = "<worksheet><hyperlinks><hyperlink ref=\"A1\" id=\"rId1\"/></hyperlinks></worksheet>";
    auto bad_rels = read_hyperlinks(kPart, one, broken_rels);
    ASSERT_FALSE(bad_rels);
    const auto* rels_error = std::get_if<SheetPartError::XmlMalformed>(&bad_rels.error().v);
    ASSERT_NE(rels_error, nullptr);
    EXPECT_EQ(rels_error->part, kRelsPart);
    EXPECT_TRUE(rels_error->message.starts_with("leitor XML rels: ")) << rels_error->message;

    auto bad_sheet = read_hyperlinks(kPart, "<worksheet><hyperlinks></worksheet>", broken_rels);
    ASSERT_FALSE(bad_sheet);
    EXPECT_TRUE(bad_sheet.error().message().starts_with("XML mal-formado em xl/worksheets/sheet1.xml: leitor XML hyperlinks: "))
        << bad_sheet.error().message();

    // No accepted hyperlink: the relationships part is never read.
    for (const std::string xml : {"<worksheet/>", "<worksheet><hyperlinks><hyperlink ref=\"\"/></hyperlinks></worksheet>"}) {
        auto none = read_hyperlinks(kPart, xml, broken_rels);
        ASSERT_TRUE(none) << xml;
        EXPECT_TRUE(none->empty());
    }
    // No relationships part: relationship entries drop, locations stay.
    const auto no_rels = open_package({{"x.xml", "x"}});
    auto partial = read_hyperlinks(
        kPart, "<worksheet><hyperlinks><hyperlink ref=\"A1\" id=\"rId1\"/><hyperlink ref=\"A2\" location=\"L\"/></hyperlinks></worksheet>",
        no_rels);
    ASSERT_TRUE(partial);
    EXPECT_EQ(*partial, (std::vector<SheetHyperlink>{{1, 0, "#L"}}));
}

TEST(Unreadable, LocateStartTag) {
    struct Case {
        std::string xml;
        std::string name;
        TagPick pick;
        std::optional<std::size_t> at;
    };
    const std::vector<Case> cases{
        {"<a><r/><r></r></a>", "r", TagPick::first, 3},
        {"<a><r/><r></r></a>", "r", TagPick::last, 7},
        {"<a><row/></a>", "r", TagPick::first, std::nullopt},
        {"<x:hyperlink ref=\"A1\"/>", "hyperlink", TagPick::first, 0},
        {"<hyperlinks></hyperlink><!-- <hyperlink/> --><![CDATA[<hyperlink/>]]>", "hyperlink", TagPick::first, std::nullopt},
        {"<!-- <r> --><![CDATA[<r>]]><?r x?></r><x:r/>", "r", TagPick::first, 38},
        {"<a><!-- unterminated <r>", "r", TagPick::first, std::nullopt},
        {"<a:extLst>1</a:extLst><extLst>2</extLst>", "extLst", TagPick::last, 22},
    };
    for (const Case& c : cases) {
        const auto got = locate_start_tag(c.xml, c.name, c.pick);
        EXPECT_EQ(got ? std::optional<std::size_t>(got->open) : std::nullopt, c.at) << c.xml;
    }
}

TEST(Unreadable, ExtractElementRaw) {
    struct Case {
        std::string sheet;
        std::string name;
        TagPick pick;
        std::optional<std::string> want;
    };
    const std::vector<Case> cases{
        {"<w><scenarios current=\"0\"><scenario/></scenarios></w>", "scenarios", TagPick::first,
         "<scenarios current=\"0\"><scenario/></scenarios>"},
        {"<w><scenarios/></w>", "scenarios", TagPick::first, "<scenarios/>"},
        {"<w><a:extLst>1</a:extLst><extLst>2</extLst></w>", "extLst", TagPick::last, "<extLst>2</extLst>"},
        {"<w><x:extLst>1</x:extLst></w>", "extLst", TagPick::first, "<x:extLst>1</x:extLst>"},
        {"<w><scenarios><scenario/></w>", "scenarios", TagPick::first, std::nullopt},
        {"<w><scenarios>\xff</scenarios></w>", "scenarios", TagPick::first, std::nullopt},
        {"", "scenarios", TagPick::first, std::nullopt},  // no worksheet part
    };
    for (const Case& c : cases) EXPECT_EQ(extract_element_raw(one_sheet_package(c.sheet), 0, c.name, c.pick), c.want) << c.sheet;
    EXPECT_EQ(extract_element_raw(std::make_shared<const std::string>("not a zip"), 0, "scenarios", TagPick::first), std::nullopt);
    EXPECT_EQ(extract_element_raw(one_sheet_package("<w><scenarios/></w>"), 1, "scenarios", TagPick::first), std::nullopt);
}

// The package with the stored bytes of one entry damaged in the middle, so that reading it fails
// its inflation or its checksum while the archive still opens.
std::shared_ptr<const std::string> with_damaged_entry(const std::shared_ptr<const std::string>& package, std::string_view name) {
    std::string bytes = *package;
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4)) {
        const std::size_t name_length = u16(at + 26);
        if (std::string_view(bytes).substr(at + 30, name_length) != name) continue;
        const std::size_t data = at + 30 + name_length + u16(at + 28);
        const std::size_t size = u32(at + 18);
        for (std::size_t i = data + size / 4; i < data + size / 2; ++i) bytes[i] = static_cast<char>(~bytes[i]);
        return std::make_shared<const std::string>(std::move(bytes));
    }
    ADD_FAILURE() << "no entry " << name;
    return package;
}

TEST(Unreadable, ProbeReportsContentThatIsPresentOrCannotBeChecked) {
    const std::string arrays = "<worksheet><sheetData><c><f t='array' ref=\"A1:A3\">1</f></c></sheetData></worksheet>";
    const std::string plain = "<worksheet><sheetData><c><f>1</f></c></sheetData></worksheet>";
    const std::string linked = "<worksheet><hyperlinks><hyperlink ref=\"A1\"/></hyperlinks></worksheet>";
    const NeedleProbe array_probe{{"t=\"array\"", "t='array'", "t=\"dataTable\"", "t='dataTable'", ""}};
    const ExtraContentCheck strings{"xl/sharedStrings.xml", ElementProbe{"r"}};
    const Entries rich_strings{{"xl/sharedStrings.xml", "<sst><si><r><t>x</t></r></si></sst>"}};
    struct Case {
        std::string name;
        std::shared_ptr<const std::string> package;
        ContentProbe probe;
        std::optional<ExtraContentCheck> extra;
        std::optional<UnreadablePart> want;
    };
    const std::vector<Case> cases{
        {"array formula present", one_sheet_package(arrays), array_probe, std::nullopt, UnreadablePart{"f", kPart, "erro"}},
        {"plain formulas", one_sheet_package(plain), array_probe, std::nullopt, std::nullopt},
        {"hyperlink present", one_sheet_package(linked), ElementProbe{"hyperlink"}, std::nullopt, UnreadablePart{"f", kPart, "erro"}},
        {"no hyperlink", one_sheet_package(plain), ElementProbe{"hyperlink"}, std::nullopt, std::nullopt},
        {"runs only in shared strings", one_sheet_package(plain, rich_strings), ElementProbe{"r"}, strings,
         UnreadablePart{"f", "xl/sharedStrings.xml", "erro"}},
        {"extra part absent", one_sheet_package(plain), ElementProbe{"r"}, strings, std::nullopt},
        {"no worksheet part", one_sheet_package(""), ElementProbe{"hyperlink"}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(probe_unreadable_content(c.package, 0, "f", "erro", c.probe, c.extra), c.want) << c.name;
    }
    const auto damaged = probe_unreadable_content(with_damaged_entry(one_sheet_package(plain + std::string(2000, ' ')), kPart), 0,
                                                  "f", "erro", ElementProbe{"hyperlink"}, std::nullopt);
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->part, kPart);
    EXPECT_TRUE(damaged->detail.starts_with("erro; a part nem sequer pode ser relida para conferir o que se perde: "))
        << damaged->detail;
    const auto not_zip = probe_unreadable_content(std::make_shared<const std::string>("PK garbage"), 0, "f", "erro",
                                                  ElementProbe{"hyperlink"}, std::nullopt);
    ASSERT_TRUE(not_zip);
    EXPECT_EQ(not_zip->part, "(pacote .xlsx)");
    EXPECT_TRUE(not_zip->detail.starts_with("erro; e o pacote nao reabre para conferir o que se perde: ")) << not_zip->detail;
}

}  // namespace
}  // namespace ondrel::sheets

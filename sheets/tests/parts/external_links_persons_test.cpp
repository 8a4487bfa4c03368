#include "sheets/external_links.hpp"
#include "sheets/threaded_comments.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets {
namespace {

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string link_part(const std::string& body) {
    return "<externalLink xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<externalBook r:id=\"rId1\">" + body + "</externalBook></externalLink>";
}

std::string link_rels(const std::string& target) {
    return "<Relationships><Relationship Id=\"rId0\" Type=\"t\" Target=\"wrong.xlsx\"/>"
           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
           "externalLinkPath\" Target=\"" + target + "\" TargetMode=\"External\"/></Relationships>";
}

const std::string kTwoSheets = "<sheetNames><sheetName val=\"Plan1\"/><sheetName val=\"Plan2\"/></sheetNames>";

// The cells of the second sheet of a part holding `data` as its sheetData.
std::vector<ExternalCachedCell> cells_of(const std::string& data) {
    PreservedParts parts;
    parts.external_link_parts = {"xl/externalLinks/externalLink1.xml"};
    parts.parts["xl/externalLinks/externalLink1.xml"] = bytes_of(link_part(kTwoSheets + "<sheetDataSet>" + data + "</sheetDataSet>"));
    const auto links = read_external_links(parts);
    return links.at(0).sheets.at(1).cells;
}

TEST(ExternalLinks, CachedValuesByType) {
    const auto number = CellValue::number;
    struct Case {
        std::string cell;
        std::vector<ExternalCachedCell> want;
    };
    const std::vector<Case> cases{
        {"<cell r=\"B3\"><v>7</v></cell>", {{2, 1, number(7)}}},
        {"<cell r=\"A1\" t=\"b\"><v> TRUE </v></cell>", {{0, 0, CellValue::boolean(true)}}},
        {"<cell r=\"A1\" t=\"b\"><v>0</v></cell>", {{0, 0, CellValue::boolean(false)}}},
        {"<cell r=\"A1\" t=\"b\"><v>yes</v></cell>", {{0, 0, CellValue::boolean(false)}}},
        {"<cell r=\"A1\" t=\"b\"></cell>", {{0, 0, CellValue::boolean(false)}}},
        {"<cell r=\"A1\" t=\"n\"><v>abc</v></cell>", {}},
        {"<cell r=\"A1\" t=\"n\"><v>-1.5e3</v></cell>", {{0, 0, number(-1500)}}},
        {"<cell r=\"A1\" t=\"s\"><v>0</v></cell>", {}},
        {"<cell r=\"A1\" t=\"str\"><v> a &amp; b </v></cell>", {{0, 0, CellValue::string(" a & b ")}}},
        {"<cell r=\"A1\" t=\"inlineStr\"><v>x</v></cell>", {{0, 0, CellValue::string("x")}}},
        {"<cell r=\"A1\" t=\"e\"><v>#REF!</v></cell>", {{0, 0, CellValue::error("#REF!")}}},
        {"<cell r=\"A1\" t=\"str\"><v><![CDATA[c]]></v></cell>", {{0, 0, CellValue::string("")}}},
        {"<cell r=\"A1\"><v><![CDATA[1]]></v></cell>", {}},
        {"<cell><v>1</v></cell><cell r=\"1A\"><v>1</v></cell>", {}},
        {"<cell r=\"B2\"><v>3</v></cell><cell r=\"A2\"><v>2</v></cell><cell r=\"A1\"><v>1</v></cell>",
         {{0, 0, number(1)}, {1, 0, number(2)}, {1, 1, number(3)}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cells_of("<sheetData sheetId=\"1\"><row r=\"1\">" + c.cell + "</row></sheetData>"), c.want) << c.cell;
    }
}

TEST(ExternalLinks, SheetDataPlacement) {
    PreservedParts parts;
    parts.external_link_parts = {"xl/externalLinks/externalLink1.xml"};
    parts.parts["xl/externalLinks/externalLink1.xml"] = bytes_of(link_part(
        kTwoSheets + "<sheetDataSet><sheetData sheetId=\"5\"><row><cell r=\"A1\"><v>1</v></cell></row></sheetData>"
                     "<sheetData><row><cell r=\"A2\"><v>2</v></cell></row></sheetData>"
                     "<sheetData sheetId=\"+0\"><row><cell r=\"A3\"><v>3</v></cell></row></sheetData></sheetDataSet>"));
    const auto links = read_external_links(parts);
    ASSERT_EQ(links.size(), 1u);
    ASSERT_EQ(links[0].sheets.size(), 2u);
    EXPECT_EQ(links[0].sheets[0].cells, (std::vector<ExternalCachedCell>{{2, 0, CellValue::number(3)}}));
    EXPECT_TRUE(links[0].sheets[1].cells.empty());
}

TEST(ExternalLinks, RecordsPathsAndTargets) {
    PreservedParts parts;
    parts.external_link_parts = {"xl/externalLinks/externalLink1.xml", "xl/externalLinks/missing.xml",
                                 "xl/externalLinks/externalLink3.xml", "xl/externalLinks/latin1.xml",
                                 "xl/externalLinks/broken.xml"};
    parts.parts["xl/externalLinks/externalLink1.xml"] = bytes_of(link_part(kTwoSheets));
    parts.parts["xl/externalLinks/_rels/externalLink1.xml.rels"] = bytes_of(link_rels("file:///C:/Dados/Livro%201.xlsx"));
    parts.parts["xl/externalLinks/externalLink3.xml"] = bytes_of(link_part("<sheetNames><sheetName/></sheetNames>"));
    parts.parts["xl/externalLinks/latin1.xml"] = bytes_of(link_part("<sheetNames><sheetName val=\"\xe9\"/></sheetNames>"));
    parts.parts["xl/externalLinks/broken.xml"] = bytes_of(link_part("<sheetNames><sheetName val=\"S\"/></oops>"));
    parts.parts["xl/externalLinks/_rels/broken.xml.rels"] = bytes_of(link_rels("b.xlsx"));
    const auto links = read_external_links(parts);
    ASSERT_EQ(links.size(), 5u);
    for (std::uint32_t k = 0; k < 5; ++k) EXPECT_EQ(links[k].index, k + 1);
    EXPECT_EQ(links[0].target, "file:///C:/Dados/Livro%201.xlsx");
    EXPECT_EQ(links[0].path, "C:/Dados/Livro 1.xlsx");
    EXPECT_EQ(links[0].file_name, "Livro 1.xlsx");
    EXPECT_EQ(links[0].sheets.size(), 2u);
    EXPECT_EQ(links[1], (ExternalLink{2, "", "", "", {}}));
    EXPECT_EQ(links[2], (ExternalLink{3, "", "", "", {ExternalSheetCache{"", {}}}}));  // no relationships part
    EXPECT_EQ(links[3], (ExternalLink{4, "", "", "", {}}));
    // The reader error comes after the sheet name and the book: both stay.
    EXPECT_EQ(links[4].sheets.size(), 1u);
    EXPECT_EQ(links[4].path, "b.xlsx");
}

TEST(ExternalLinks, NormalizeTarget) {
    struct Case {
        std::string target;
        std::string path;
    };
    const std::vector<Case> cases{
        {"file:///C:/Dados/Livro%201.xlsx", "C:/Dados/Livro 1.xlsx"},
        {"FILE:///c:/x.xlsx", "c:/x.xlsx"},
        {"file://servidor/pasta/x.xlsx", "//servidor/pasta/x.xlsx"},
        {"/D:/a.xlsx", "D:/a.xlsx"},
        {"Pasta\\Livro.xlsx", "Pasta\\Livro.xlsx"},
        {"100%.xlsx", "100%.xlsx"},
        {"%FF.xlsx", "%FF.xlsx"},
        {"a%2", "a%2"},
        {"Rel%c3%a1torio+1.xlsx", "Relátorio+1.xlsx"},
        {"/x", "/x"},
    };
    for (const Case& c : cases) EXPECT_EQ(normalize_external_target(c.target), c.path) << c.target;
    PreservedParts parts;
    parts.external_link_parts = {"l.xml"};
    parts.parts["l.xml"] = bytes_of(link_part(""));
    parts.parts["_rels/l.xml.rels"] = bytes_of(link_rels("Pasta\\Livro.xlsx"));
    EXPECT_EQ(read_external_links(parts).at(0).file_name, "Livro.xlsx");
}

TEST(ExternalLinks, BookIndexAndLookups) {
    struct Case {
        std::string text;
        std::optional<std::pair<std::uint32_t, std::string>> want;
    };
    const std::vector<Case> cases{
        {"[12]Plan1", std::pair{12u, "Plan1"}}, {"[+3]X", std::pair{3u, "X"}},  {"[1]", std::pair{1u, ""}},
        {"[4294967295]Y", std::pair{4294967295u, "Y"}},                        {"[]Plan1", std::nullopt},
        {"[-1]X", std::nullopt},                 {"[4294967296]X", std::nullopt}, {"[1", std::nullopt},
        {"Plan1", std::nullopt},                 {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = parse_external_book_index(c.text);
        EXPECT_EQ(got ? std::optional(std::pair{got->first, std::string(got->second)}) : std::nullopt, c.want) << c.text;
    }
    const std::vector<ExternalLink> links{
        {2, "", "", "", {{"plan1", {{0, 0, CellValue::number(1)}}}, {"Plan1", {{0, 0, CellValue::number(2)}, {4, 1, CellValue::string("x")}}}}}};
    EXPECT_EQ(find_external_sheet(links, 2, "Plan1"), &links[0].sheets[1]);
    EXPECT_EQ(find_external_sheet(links, 2, "PLAN1"), &links[0].sheets[0]);
    EXPECT_EQ(find_external_sheet(links, 1, "Plan1"), nullptr);
    EXPECT_EQ(external_cached_value(links, 2, "Plan1", 4, 1), CellValue::string("x"));
    EXPECT_EQ(external_cached_value(links, 2, "Plan1", 3, 1), CellValue::empty());
    EXPECT_EQ(external_cached_value(links, 2, "Outra", 0, 0), std::nullopt);
    EXPECT_EQ(external_cached_value(links, 9, "Plan1", 0, 0), std::nullopt);
}

TEST(PersonElement, RecordsOfUsableElements) {
    const std::vector<std::string_view> elements{
        R"(<person displayName="Daz &amp; Bia" id="{A1}" userId="u1" providerId="AD"/>)",
        "",
        R"(<person displayName="Sem id" userId="u"/>)",
        R"(<person id="p2"><extLst><ext id="inner"/></extLst></person>)",
        R"(<person id='x' displayName="aspas simples"/>)",
        R"(<person displayName="a>b" id="p3"/>)",
        R"(<person id="p4" displayName="sem fim)",
        "<person\tid=\"tab\"/>",
    };
    std::span<const std::string_view> rest(elements);
    std::vector<PersonElement> got;
    while (auto p = read_person_element(rest)) got.push_back(std::move(*p));
    EXPECT_TRUE(rest.empty());
    const std::vector<PersonElement> want{
        {{"{A1}", "Daz & Bia", "u1", "AD"}, std::string(elements[0])},
        {{"p2", "", std::nullopt, std::nullopt}, std::string(elements[3])},
        {{"p3", "a>b", std::nullopt, std::nullopt}, std::string(elements[5])},
    };
    EXPECT_EQ(got, want);
}

TEST(PersonElement, ElementsCutFromThePersonsPart) {
    const std::string part = "<?xml version=\"1.0\"?><personList xmlns=\"m\">"
                             "<person displayName=\"A\" id=\"1\"/>\n<person id=\"2\"><extLst/></person><persons/>"
                             "<person id=\"3\" displayName=\"x/>y\"/></personList>";
    EXPECT_EQ(person_element_texts(part),
              (std::vector<std::string_view>{"<person displayName=\"A\" id=\"1\"/>", "<person id=\"2\"><extLst/></person>",
                                             "<person id=\"3\" displayName=\"x/>y\"/>"}));
}

}  // namespace
}  // namespace ondrel::sheets

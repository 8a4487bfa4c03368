#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "docs/orderings.hpp"

namespace ondrel::docs {
namespace {

std::vector<std::string> ids_in_order(std::vector<std::string> ids) {
    order_relationship_elements(ids, [](const std::string& id) -> std::string_view { return id; });
    return ids;
}

TEST(DocsOrderings, RelationshipIdsSplitTextAndNumber) {
    struct Case {
        std::vector<std::string> input;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"rId10", "rId2", "rId1"}, {"rId1", "rId2", "rId10"}},
        // The text part decides first, whatever the numbers.
        {{"rId1", "rIdImage9", "rIdHyperlink3", "rId100"},
         {"rId1", "rId100", "rIdHyperlink3", "rIdImage9"}},
        // No digits and an empty id (no Id attribute) count as number 0; the prefix text first.
        {{"rId", "rId0", "", "r"}, {"", "r", "rId", "rId0"}},
        // Equal keys keep their input order: "rId02" and "rId2" are both ("rId", 2).
        {{"rId02", "rId1", "rId2"}, {"rId1", "rId02", "rId2"}},
        // Digits beyond 64 bits count as 0 and sort before rId1.
        {{"rId1", "rId99999999999999999999"}, {"rId99999999999999999999", "rId1"}},
        {{"rId18446744073709551615", "rId18446744073709551614"},
         {"rId18446744073709551614", "rId18446744073709551615"}},
        // Bytes, not letters: upper case before lower case, and UTF-8 above ASCII.
        {{"rIdé1", "rIdz1", "rIdA1"}, {"rIdA1", "rIdz1", "rIdé1"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ids_in_order(c.input), c.expected);
}

TEST(DocsOrderings, MainDocumentRelationshipsGoLast) {
    using Parts = std::vector<std::string>;
    const auto name = [](const std::string& part) -> std::string_view { return part; };
    struct Case {
        Parts input;
        Parts expected;
    };
    const Case cases[] = {
        {{"word/document.xml", "word/header1.xml", "word/footer1.xml"},
         {"word/header1.xml", "word/footer1.xml", "word/document.xml"}},
        {{"word/footer2.xml", "word/header1.xml"}, {"word/footer2.xml", "word/header1.xml"}},
        // Only the exact name counts.
        {{"word/document.xml2", "word/Document.xml", "word/a.xml"},
         {"word/document.xml2", "word/Document.xml", "word/a.xml"}},
        {{}, {}},
    };
    for (auto c : cases) {
        order_relationship_parts(c.input, name);
        EXPECT_EQ(c.input, c.expected);
    }
}

TEST(DocsOrderings, TotalOrderOfCoordinates) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values = {nan, 1.0, -0.0, -nan, 0.0, -inf, inf, -1.0};
    order_coordinates(values);
    ASSERT_EQ(values.size(), 8u);
    EXPECT_TRUE(std::isnan(values[0]) && std::signbit(values[0]));
    EXPECT_EQ(values[1], -inf);
    EXPECT_EQ(values[2], -1.0);
    EXPECT_TRUE(values[3] == 0.0 && std::signbit(values[3]));
    EXPECT_TRUE(values[4] == 0.0 && !std::signbit(values[4]));
    EXPECT_EQ(values[5], 1.0);
    EXPECT_EQ(values[6], inf);
    EXPECT_TRUE(std::isnan(values[7]) && !std::signbit(values[7]));

    struct Item {
        double y, x;
        int id;
    };
    std::vector<Item> items = {{2, 5, 0}, {1, 9, 1}, {2, 1, 2}, {1, 9, 3}, {nan, 0, 4}};
    order_line_items(items, [](const Item& i) { return i.y; }, [](const Item& i) { return i.x; });
    std::vector<int> order;
    for (const auto& i : items) order.push_back(i.id);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2, 0, 4}));
}

TEST(DocsOrderings, RecordOrderings) {
    std::vector<FormatChangeAnchor> anchors = {
        {.paragraph_index = 0, .run_index = 3, .raw_xml = "a"},
        {.paragraph_index = 0, .raw_xml = "b"},
        {.paragraph_index = 0, .run_index = 0, .raw_xml = "c"},
        {.paragraph_index = 0, .run_index = 1, .raw_xml = "d"},
        {.paragraph_index = 0, .raw_xml = "e"},
    };
    order_format_change_anchors(anchors);
    std::string got;
    for (const auto& a : anchors) got += a.raw_xml;
    EXPECT_EQ(got, "bceda");  // absent counts as 0 and keeps its place among the zeros

    std::vector<CustomXmlEntry> entries = {{"customXml/item2.xml", 1}, {"customXml/item10.xml", 2},
                                           {"customXml/item1.xml", 3}, {"customXml/item1.xml", 4}};
    order_custom_xml_entries(entries);
    std::vector<std::uint64_t> sizes;
    for (const auto& e : entries) sizes.push_back(e.byte_size);
    EXPECT_EQ(sizes, (std::vector<std::uint64_t>{3, 4, 2, 1}));  // by bytes: "item10" < "item2"

    std::vector<std::pair<std::uint64_t, std::vector<NumberingLevel>>> numbering = {
        {10, {}}, {2, {}}, {7, {NumberingLevel{.format = "x"}}}, {2, {NumberingLevel{}}}};
    order_numbering(numbering);
    EXPECT_EQ(numbering[0].first, 2u);
    EXPECT_TRUE(numbering[0].second.empty());
    EXPECT_EQ(numbering[1].second.size(), 1u);
    EXPECT_EQ(numbering[2].first, 7u);
    EXPECT_EQ(numbering[3].first, 10u);

    struct Record {
        std::uint64_t position, raw;
    };
    std::vector<Record> records = {{1, 0}, {3, 1}, {1, 2}, {3, 0}};
    order_content_control_records(
        records, [](const Record& r) { return r.position; }, [](const Record& r) { return r.raw; });
    std::vector<std::uint64_t> raws;
    for (const auto& r : records) raws.push_back(r.position * 10 + r.raw);
    EXPECT_EQ(raws, (std::vector<std::uint64_t>{31, 30, 12, 10}));

    struct Finding {
        std::uint32_t start, end;
    };
    std::vector<Finding> findings = {{5, 6}, {1, 2}, {5, 9}, {1, 4}};
    order_findings(
        findings, [](const Finding& f) { return f.start; }, [](const Finding& f) { return f.end; });
    std::vector<std::uint32_t> ends;
    for (const auto& f : findings) ends.push_back(f.end);
    EXPECT_EQ(ends, (std::vector<std::uint32_t>{4, 2, 9, 6}));
}

}  // namespace
}  // namespace ondrel::docs

#include "sheets/xml_entities.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ondrel::sheets {
namespace {

// The first start or empty tag of a text.
xml::Event first_tag(std::string_view text) {
    xml::Reader reader(text, xml::ReaderOptions{.check_end_names = false, .validate_utf8 = false});
    for (;;) {
        auto ev = reader.next();
        if (!ev || ev->kind == xml::EventKind::EndOfInput) return {};
        if (ev->kind == xml::EventKind::StartTag || ev->kind == xml::EventKind::EmptyTag) return *ev;
    }
}

TEST(XmlEntities, UnescapeResolvesOnlyWellFormedReferences) {
    const std::string far_semicolon = "&" + std::string(32, 'a') + ";";
    const std::string near_semicolon = "&#" + std::string(28, '0') + "65;";  // 31-byte body
    const std::string long_body = "&#" + std::string(29, '0') + "65;";       // 32 bytes: no reference
    struct Case {
        std::string in;
        std::string out;
        bool borrowed;
    };
    const std::vector<Case> cases{
        {"a &lt; b", "a < b", false},
        {"&amp;lt;", "&lt;", false},
        {"&nbsp;x", "&nbsp;x", false},
        {"AT&T", "AT&T", false},
        {"plain", "plain", true},
        {"&#65;&#x41;&#X41;", "AAA", false},
        {"&#+65;", "A", false},
        {"&#-65;", "&#-65;", false},
        {"&#;", "&#;", false},
        {"&#x;", "&#x;", false},
        {"&#xD800;", "&#xD800;", false},
        {"&#x110000;", "&#x110000;", false},
        {"&#99999999999;", "&#99999999999;", false},
        {"&;", "&;", false},
        {"&LT;", "&LT;", false},
        {far_semicolon, far_semicolon, false},
        {near_semicolon, "A", false},
        {long_body, long_body, false},
        {"&#0;", std::string(1, '\0'), false},
        {"ação &quot;é&apos; ✓", "ação \"é' ✓", false},
    };
    for (const Case& c : cases) {
        const MaybeOwnedText got = unescape_xml(c.in);
        EXPECT_EQ(got.view(), c.out) << c.in;
        EXPECT_EQ(got.is_borrowed(), c.borrowed) << c.in;
    }
}

TEST(XmlEntities, ReadAttrMatchesQualifiedOrLocalNames) {
    struct Case {
        std::string tag;
        std::string name;
        std::optional<std::string> want;
    };
    const std::vector<Case> cases{
        {R"(<hyperlink ref="A1" r:id="rId3"/>)", "r:id", "rId3"},
        {R"(<hyperlink ref="A1" r:id="rId3"/>)", "id", "rId3"},
        {R"(<hyperlink ref="A1" id="rId4"/>)", "r:id", "rId4"},
        {R"(<c x:r="B2" r="C3"/>)", "r", "B2"},
        {R"(<c v="a&amp;b"/>)", "v", "a&b"},
        {R"(<c v="a"/>)", "w", std::nullopt},
        {R"(<c v=""/>)", "v", ""},
        {"<c v=\"\xff\"/>", "v", ""},
        {R"(<c bad v="1"/>)", "v", "1"},
        {R"(<c v="1"/>)", "\xff", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(read_attr(first_tag(c.tag), c.name), c.want) << c.tag << " " << c.name;
}

TEST(XmlEntities, UnescapeOfOneAttribute) {
    const xml::Attribute ok{"v", "a&amp;b", 0};
    const xml::Attribute bad{"v", "\xff", 0};
    ASSERT_TRUE(unescape_attr_value(ok));
    EXPECT_EQ(unescape_attr_value(ok)->view(), "a&b");
    EXPECT_FALSE(unescape_attr_value(bad));
    EXPECT_EQ(unescape_attr_value_or_empty(bad).view(), "");
}

TEST(XmlEntities, LocalNamesCutAtTheirColon) {
    struct Case {
        std::string name;
        std::string lossy;
        std::string strict;
        std::string first_colon;
    };
    const std::vector<Case> cases{
        {"x14:sparklineGroup", "sparklineGroup", "sparklineGroup", "sparklineGroup"},
        {"row", "row", "row", "row"},
        {"x:", "", "", ""},
        {"a:b:c", "c", "b:c", "b:c"},
        {"x:\xff", "\xEF\xBF\xBD", "", "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(local_name_lossy(c.name), c.lossy) << c.name;
        EXPECT_EQ(local_name_strict(c.name), c.strict) << c.name;
        EXPECT_EQ(local_name_first_colon_lossy(c.name), c.first_colon) << c.name;
    }
}

TEST(XmlEntities, EscapersAgreeOnCharactersAndDifferInOwnership) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a<b & 'c'", "a&lt;b &amp; &apos;c&apos;"},
        {"&amp;", "&amp;amp;"},
        {"\"x\" > y", "&quot;x&quot; &gt; y"},
        {"tab\there\nção", "tab\there\nção"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        const MaybeOwnedText borrowed_or_not = escape_xml(in);
        EXPECT_EQ(borrowed_or_not.view(), out) << in;
        EXPECT_EQ(borrowed_or_not.is_borrowed(), in == out) << in;
        EXPECT_EQ(escape_xml_string(in), out) << in;
        EXPECT_EQ(escape_xml_text(in), out) << in;
    }
    const std::string plain = "plain";
    EXPECT_EQ(escape_xml(plain).view().data(), plain.data());  // the input itself, not a copy
}

TEST(XmlEntities, NumbersWithoutExponent) {
    const std::vector<std::pair<double, std::string>> cases{
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {std::numeric_limits<double>::infinity(), "0"},
        {-std::numeric_limits<double>::infinity(), "0"},
        {-0.0, "0"},
        {5.0, "5"},
        {-42.0, "-42"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1000000000000000"},
        {1e20, "100000000000000000000"},
        {1.5, "1.5"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1e-7, "0.0000001"},
        {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& [x, text] : cases) EXPECT_EQ(format_xml_number(x), text) << x;
}

TEST(XmlEntities, BooleanValAttribute) {
    struct Case {
        std::string tag;
        std::optional<bool> want;
    };
    const std::vector<Case> cases{
        {"<b/>", std::nullopt},
        {R"(<b val="1"/>)", true},
        {R"(<b val="true"/>)", true},
        {R"(<b val="TRUE"/>)", true},
        {R"(<b val="True"/>)", true},
        {R"(<b val="0"/>)", false},
        {R"(<b val="false"/>)", false},
        {R"(<b val="yes"/>)", false},
        {R"(<b val="2"/>)", false},
        {R"(<b val=""/>)", false},
        {R"(<b val=" 1"/>)", false},
        {R"(<b val="on"/>)", false},
    };
    for (const Case& c : cases) EXPECT_EQ(read_bool_val_attr(first_tag(c.tag)), c.want) << c.tag;
}

}  // namespace
}  // namespace ondrel::sheets

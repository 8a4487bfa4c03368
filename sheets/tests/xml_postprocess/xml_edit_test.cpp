#include "sheets/xml_postprocess/xml_edit.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ondrel::sheets::xml_postprocess {
namespace {

TEST(XmlEdit, FindTagStart) {
    const struct {
        std::string text, name;
        std::optional<std::size_t> want;
    } cases[] = {
        {"<sheetData/><sheetDataX>", "sheetData", 0},
        {"<sheetDataX/><sheetData>", "sheetData", 13},
        {"<pageSetUpPr/><pageSetup r=\"1\"/>", "pageSetup", 14},
        {"<a><b", "b", std::nullopt},  // nothing after the name
        {"<a>", "b", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(find_tag_start(c.text, c.name), c.want) << c.text;
}

TEST(XmlEdit, FindElementRange) {
    const struct {
        std::string text, name;
        std::optional<std::string> want;  // the text of the range
    } cases[] = {
        {"x<cols><col min=\"1\"/></cols>y", "cols", "<cols><col min=\"1\"/></cols>"},
        {"x<cols><col min=\"1\"/></cols>y", "col", "<col min=\"1\"/>"},
        {"<a v='1>2'>t</a>", "a", "<a v='1>2'>t</a>"},
        {"<a v=\"x/\">t</a>", "a", "<a v=\"x/\">t</a>"},
        {"<a x=\"1\">no end", "a", "<a x=\"1\">"},
        {"<a><a>in</a></a>", "a", "<a><a>in</a>"},  // the first end tag closes it
        {"<a x=\"1", "a", std::nullopt},
        {"<b/>", "a", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto r = find_element_range(c.text, c.name);
        std::optional<std::string> got;
        if (r) got = c.text.substr(r->first, r->second - r->first);
        EXPECT_EQ(got, c.want) << c.text;
    }
}

TEST(XmlEdit, TagEndSkipsQuotedValues) {
    EXPECT_EQ(tag_end("<a v=\">\" w='>'>", 0), 15u);
    EXPECT_EQ(tag_end("<a v=\">", 0), std::nullopt);
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess

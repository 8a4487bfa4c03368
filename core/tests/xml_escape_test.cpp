#include "core/xml/escape.hpp"

#include "core/xml/reader.hpp"

#include <gtest/gtest.h>

#include <random>

namespace ondrel::xml {
namespace {

TEST(XmlEscape, EscapesTextAndAttributesIntoWellFormedXml) {
    struct Case {
        std::string in;
        std::string text;
        std::string attribute;
    };
    const Case cases[] = {
        {"a<b>&c", "a&lt;b&gt;&amp;c", "a&lt;b&gt;&amp;c"},
        {"say \"hi\" & 'bye'", "say \"hi\" &amp; 'bye'", "say &quot;hi&quot; &amp; 'bye'"},
        {"tab\tlf\ncr\r.", "tab\tlf\ncr&#13;.", "tab&#9;lf&#10;cr&#13;."},
        {std::string("nul\0bell\x07" "esc\x1b.", 14), "nulbellesc.", "nulbellesc."},
        {"ação ✓ \U0001F600", "ação ✓ \U0001F600", "ação ✓ \U0001F600"},
        {"x\xEF\xBF\xBEy\xEF\xBF\xBFz\xEF\xBF\xBD", "xyz\xEF\xBF\xBD", "xyz\xEF\xBF\xBD"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte", "bad \xEF\xBF\xBD byte"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(escape_text(c.in), c.text);
        EXPECT_EQ(escape_attribute(c.in), c.attribute);
    }
}

TEST(XmlEscape, UnescapesWhatItKnowsAndKeepsTheRest) {
    struct Case {
        std::string raw;
        std::string lenient;
        std::string strict_error;  // empty: strict succeeds with the lenient result
    };
    const Case cases[] = {
        {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'", ""},
        {"&#65;&#x42;&#x1F600;&#233;", "AB\U0001F600é", ""},
        {"no references", "no references", ""},
        {"&#X43;", "&#X43;", "referência não resolvida: &#X43; (byte 0)"},
        {"a &unknown; b", "a &unknown; b", "referência não resolvida: &unknown; (byte 2)"},
        {"AT&T", "AT&T", "referência não resolvida: & (byte 2)"},
        {"&amp", "&amp", ""},
        {"&#0;&#xD800;&#x110000;&#xFFFE;", "&#0;&#xD800;&#x110000;&#xFFFE;", ""},
        {"&#99999999999;", "&#99999999999;", ""},
        {"&#;&#x;", "&#;&#x;", ""},
        {"&amp;amp;", "&amp;", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(unescape(c.raw), c.lenient);
        auto strict = unescape_strict(c.raw);
        if (c.raw == c.lenient && c.raw.find('&') != std::string::npos && c.strict_error.empty()) {
            EXPECT_FALSE(strict.has_value());
            continue;
        }
        if (c.strict_error.empty()) {
            ASSERT_TRUE(strict.has_value()) << strict.error().message();
            EXPECT_EQ(*strict, c.lenient);
        } else {
            ASSERT_FALSE(strict.has_value());
            EXPECT_EQ(strict.error().kind, XmlError::Kind::BadReference);
            EXPECT_EQ(strict.error().message(), c.strict_error);
        }
    }
}

// Whatever the user typed comes back unchanged through escape and unescape, once the characters
// XML cannot hold are gone, and the escaped form reads as a single text event.
TEST(XmlEscape, RoundTripsArbitraryText) {
    const std::u32string alphabet = U"ab <>&\"'\t\n\r;#x\u00e7\u4e2d\U0001F600";
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        std::string s;
        const int len = static_cast<int>(rng() % 40);
        for (int i = 0; i < len; ++i) {
            const char32_t c = alphabet[rng() % alphabet.size()];
            if (c < 0x80) {
                s.push_back(static_cast<char>(c));
            } else if (c < 0x800) {
                s += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
            } else if (c < 0x10000) {
                s += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                      static_cast<char>(0x80 | (c & 0x3F))};
            } else {
                s += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                      static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
            }
        }
        SCOPED_TRACE(s);
        EXPECT_EQ(unescape(escape_text(s)), s);
        EXPECT_EQ(unescape_strict(escape_attribute(s)).value(), s);
        const std::string doc = "<a v=\"" + escape_attribute(s) + "\">" + escape_text(s) + "</a>";
        Reader reader(doc);
        const Event start = *reader.next();
        EXPECT_EQ(unescape(start.attribute("v")->raw_value), s);
        if (!s.empty()) {
            const Event text = *reader.next();
            ASSERT_EQ(text.kind, EventKind::Text);
            EXPECT_EQ(unescape(text.body), s);
        }
        EXPECT_EQ(reader.next()->kind, EventKind::EndTag);
    }
}

}  // namespace
}  // namespace ondrel::xml

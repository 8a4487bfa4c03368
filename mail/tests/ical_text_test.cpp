#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/text/utf8.hpp"
#include "mail/calendar/ical_text.hpp"

namespace ondrel::mail::calendar {
namespace {

TEST(ICalText, UnescapeAndEscape) {
    struct Case {
        const char* escaped;
        const char* plain;
    };
    const Case unescape_cases[] = {
        {"plain text", "plain text"},
        {"a\\,b\\;c\\\\d\\ne\\Nf", "a,b;c\\d\ne\nf"},
        {"tab\\t", "tab\\t"},
        {"end\\", "end\\"},
        {"\\\\n", "\\n"},
    };
    for (const auto& c : unescape_cases) EXPECT_EQ(unescape_text_value(c.escaped), c.plain) << c.escaped;

    const Case escape_cases[] = {
        {"a\\;b\\,c\\\\d\\ne\\nf\\ng", "a;b,c\\d\r\ne\nf\rg"},
        {"colon: \"quoted\"", "colon: \"quoted\""},
    };
    for (const auto& c : escape_cases) {
        EXPECT_EQ(escape_ical_text(c.plain), c.escaped);
    }
}

TEST(ICalText, TzidParameter) {
    struct Case {
        const char* text;
        std::optional<std::string> zone;
    };
    const Case cases[] = {
        {"DTSTART;TZID=America/Sao_Paulo", "America/Sao_Paulo"},
        {"DTSTART;VALUE=DATE-TIME; tzid=\"Europe/Berlin\" ", "Europe/Berlin"},
        {"DTSTART;TZID=utc", std::nullopt},
        {"DTSTART;TZID=", std::nullopt},
        {"DTSTART;TzId=Europe/Berlin", std::nullopt},
        {"DTSTART", std::nullopt},
        // Only the first TZID counts, even when it names nothing.
        {"DTSTART;TZID=UTC;TZID=Europe/Berlin", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(tzid_parameter(c.text), c.zone) << c.text;
}

// Splits a folded line back into its physical lines.
std::vector<std::string> physical_lines(const std::string& folded) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = folded.find("\r\n", start);
        lines.push_back(folded.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return lines;
        start = at + 2;
    }
}

TEST(ICalText, FoldingNeverSplitsACharacter) {
    struct Case {
        std::string line;
        std::size_t physical;
    };
    const Case cases[] = {
        {std::string(75, 'a'), 1},
        {std::string(76, 'a'), 2},
        {std::string(75 + 74, 'a'), 2},
        {std::string(75 + 74 + 1, 'a'), 3},
        {std::string(74, 'a') + "é" + std::string(10, 'b'), 2},  // é straddles byte 75
        {std::string(73, 'a') + "😀" + std::string(10, 'b'), 2},
        {[] {
             std::string s;
             for (int i = 0; i < 60; ++i) s += "ção";
             return s;
         }(),
         0},
    };
    for (const auto& c : cases) {
        const std::string folded = fold_content_line(c.line);
        const auto lines = physical_lines(folded);
        if (c.physical != 0) {
            EXPECT_EQ(lines.size(), c.physical) << c.line;
        }
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(lines[i].size(), 75u) << c.line;
            EXPECT_TRUE(text::is_valid_utf8(i == 0 ? lines[i] : lines[i].substr(1))) << c.line;
            if (i > 0) {
                ASSERT_EQ(lines[i].front(), ' ');
                joined += lines[i].substr(1);
            } else {
                joined += lines[i];
            }
        }
        EXPECT_EQ(joined, c.line);
    }
}

}  // namespace
}  // namespace ondrel::mail::calendar

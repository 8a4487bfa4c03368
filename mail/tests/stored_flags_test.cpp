#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "mail/stored_flags.hpp"

namespace ondrel::mail {
namespace {

TEST(StoredFlags, JsonArraysIgnoreCaseOtherTextIsSearchedAsWritten) {
    struct Case {
        std::optional<std::string> flags;
        const char* flag;
        bool expected;
    };
    const Case cases[] = {
        {R"(["\\Seen","\\Answered"])", "Seen", true},
        {R"(["\\SEEN"])", "Seen", true},
        {R"(["Seen"])", "Seen", false},
        {R"(["\\Seen2"])", "Seen", false},
        {R"(["\\Flagged", 3])", "Flagged", true},
        {"\\Seen \\Answered", "Seen", true},
        {"\\SEEN", "Seen", false},
        {"[]", "Seen", false},
        {std::nullopt, "Seen", false},
        {std::nullopt, "Flagged", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(has_stored_flag(c.flags, c.flag), c.expected) << c.flags.value_or("(none)") << " " << c.flag;
    }
}

}  // namespace
}  // namespace ondrel::mail

#include "core/zip/entry_path.hpp"

#include <gtest/gtest.h>

namespace ondrel::zip {
namespace {

TEST(ZipEntryPath, RefusesNamesThatLeaveTheFolder) {
    struct Case {
        std::string name;
        bool safe;
    };
    const Case cases[] = {
        {"word/document.xml", true},
        {"media/", true},
        {"a/./b", true},
        {"..a/b..", true},
        {"", false},
        {"/etc/passwd", false},
        {"//server/share/x", false},
        {"..", false},
        {"../x", false},
        {"a/../../x", false},
        {"a/..", false},
        {"a\\..\\..\\x", false},
        {"C:x", false},
        {"c:/windows/x", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_safe_entry_name(c.name), c.safe);
        const auto path = entry_path_under("/tmp/out", c.name);
        EXPECT_EQ(path.has_value(), c.safe);
        if (path) {
            EXPECT_EQ(path->string(), "/tmp/out/" + c.name);
        }
    }
}

}  // namespace
}  // namespace ondrel::zip

#include "platform/base64.hpp"

#include <gtest/gtest.h>

namespace ondrel::platform {
namespace {

TEST(Base64, RoundTripsAndRefusesNonCanonicalText) {
    struct Case {
        std::string bytes, text;
    };
    const Case cases[] = {{"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
                          {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"}, {std::string("\0\xff\xfe", 3), "AP/+"}};
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(base64_encode(bytes), c.text);
        EXPECT_EQ(base64_decode(c.text), bytes) << c.text;
    }
    for (auto bad : {"Zg=", "Zg", "Z===", "Zh==", "Zm9=", "Zm 9v", "Zm9v\n", "=Zm9", "Zg==Zg==", "Zm-v"}) {
        EXPECT_FALSE(base64_decode(bad)) << bad;
    }
}

}  // namespace
}  // namespace ondrel::platform

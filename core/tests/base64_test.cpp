#include "core/text/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ondrel::text {
namespace {

TEST(Base64, KnownVectorsBothWays) {
    // The test vectors of RFC 4648, section 10, and every byte value.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"}};
    for (const auto& [bytes, encoded] : cases) {
        EXPECT_EQ(base64_encode(bytes), encoded);
        EXPECT_EQ(base64_decode(encoded).value_or("<erro>"), bytes) << encoded;
    }
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    EXPECT_EQ(base64_decode(base64_encode(all)).value_or(""), all);
}

TEST(Base64, StrictDecodingRefusesLooseText) {
    for (std::string_view bad : {"Zg=", "Zg", "Zm9v\n", "Z===", "Zm=v", "Zh==", "Zm9=", "Zm9v====", "Zm-v", "Zg==Zg=="}) {
        EXPECT_FALSE(base64_decode(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace ondrel::text

// Arrays of byte values stored as bytes: they must read, compare, copy and write exactly as the
// same array of nodes does, and the parser must fall back to nodes (and its own messages) for
// anything that is not a plain run of integers 0..255.
#include "serde/json.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace ondrel::serde {
namespace {

constexpr ParseOptions kCompactBytes{.byte_array_min = 4};

std::string byte_run(int count, int first = 0) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i > 0) out += ',';
        out += std::to_string((first + i) % 256);
    }
    return out;
}

struct ByteRunCase {
    std::string text;
    bool stored;  // the outer array (or the "b" member) is kept as bytes
};

TEST(JsonByteArray, ParsesLikeNodesAndStoresOnlyPlainRuns) {
    const std::vector<ByteRunCase> cases{
        {"[" + byte_run(300) + "]", true},
        {"[ 0 ,\n255\t, 7 , 10 ]", true},
        {"[1,2,3]", false},  // shorter than the minimum
        {"[1,2,3,256]", false},
        {"[1,2,3,1000]", false},
        {"[1,2,3,-1]", false},
        {"[1,2,3,4.0]", false},
        {"[1,2,3,4e0]", false},
        {"[1,2,3,\"4\"]", false},
        {"[1,2,3,[4]]", false},
        {"[1,2,3,null,5]", false},
        {R"({"b":[9,8,7,6,5],"a":1})", true},
        {"[[1,2,3,4],[5,6,7,8]]", false},
        // Faults the general parser reports, with its own message and position.
        {"[1,2,3,04]", false},
        {"[1,2,3,4,]", false},
        {"[1,2,3,4", false},
        {"[1,2,3,4 5]", false},
        {"[1,2,3,4]x", false},
    };
    for (const ByteRunCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto nodes = parse_json(c.text);
        const auto compact = parse_json(c.text, kCompactBytes);
        ASSERT_EQ(nodes.has_value(), compact.has_value());
        if (!nodes) {
            EXPECT_EQ(compact.error().message(), nodes.error().message());
            continue;
        }
        EXPECT_EQ(*compact, *nodes);
        EXPECT_EQ(to_json_text(*compact), to_json_text(*nodes));
        const Json& probe = compact->is_object() ? (*compact)["b"] : *compact;
        EXPECT_EQ(probe.stored_bytes().has_value(), c.stored);
        EXPECT_FALSE(nodes->stored_bytes().has_value());
    }
}

TEST(JsonByteArray, NestedRunsAreStoredEachOnItsOwn) {
    const auto parsed = parse_json(R"({"files":[[1,2,3,4],[5,6,7,8,9]]})", kCompactBytes);
    ASSERT_TRUE(parsed.has_value());
    const Json& files = (*parsed)["files"];
    EXPECT_FALSE(files.stored_bytes().has_value());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].size(), 5u);
    const auto second = files[1].stored_bytes();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(std::vector<std::uint8_t>(second->begin(), second->end()), (std::vector<std::uint8_t>{5, 6, 7, 8, 9}));
}

TEST(JsonByteArray, ReadsCopiesAndChangesLikeAnArray) {
    const std::vector<std::uint8_t> data{0, 1, 127, 128, 255};
    const Json bytes = Json::byte_array(data);
    EXPECT_EQ(bytes.kind(), JsonKind::Array);
    EXPECT_TRUE(bytes.is_array());
    EXPECT_EQ(bytes.size(), 5u);
    EXPECT_EQ(to_json_text(bytes), "[0,1,127,128,255]");
    EXPECT_EQ(to_json_text_pretty(bytes), to_json_text_pretty(Json::array({0, 1, 127, 128, 255})));
    EXPECT_EQ(bytes, Json::array({0, 1, 127, 128, 255}));
    EXPECT_NE(bytes, Json::array({0, 1, 127, 128, 254}));
    EXPECT_NE(bytes, Json::array({0, 1, 127, 128, 255.0}));  // 255 and 255.0 differ
    EXPECT_NE(bytes, Json::byte_array(std::vector<std::uint8_t>{0, 1, 127, 128}));
    EXPECT_EQ(bytes[3].get_u64(), 128u);

    // A copy owns its bytes: changing it leaves the original alone.
    Json copy = bytes;
    copy.push_back("x");
    EXPECT_FALSE(copy.stored_bytes().has_value());
    EXPECT_EQ(copy.size(), 6u);
    EXPECT_EQ(to_json_text(copy), R"([0,1,127,128,255,"x"])");
    EXPECT_EQ(to_json_text(bytes), "[0,1,127,128,255]");

    Json edited = bytes;
    edited[0] = Json(300);
    EXPECT_EQ(to_json_text(edited), "[300,1,127,128,255]");

    Json object = Json::object({{"data", bytes}});
    object.sort_keys();
    EXPECT_TRUE(object["data"].stored_bytes().has_value());

    const Json empty = Json::byte_array({});
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(empty.items().empty());
    EXPECT_EQ(to_json_text(empty), "[]");
    EXPECT_EQ(empty, Json::array());
}

TEST(JsonByteArray, ElementsBuiltOnceForConcurrentReaders) {
    std::vector<std::uint8_t> data(100000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    const Json bytes = Json::byte_array(data);
    std::vector<const Json*> seen(4);
    std::vector<std::uint64_t> sums(4);
    std::vector<std::thread> readers;
    for (std::size_t t = 0; t < seen.size(); ++t) {
        readers.emplace_back([&, t] {
            const auto items = bytes.items();
            seen[t] = items.data();
            for (const Json& item : items) sums[t] += item.as_u64();
        });
    }
    for (auto& r : readers) r.join();
    std::uint64_t expected = 0;
    for (const auto b : data) expected += b;
    for (std::size_t t = 0; t < seen.size(); ++t) {
        EXPECT_EQ(seen[t], seen[0]);
        EXPECT_EQ(sums[t], expected);
    }
    EXPECT_TRUE(bytes.stored_bytes().has_value());
}

}  // namespace
}  // namespace ondrel::serde

#include <gtest/gtest.h>

#include "src/commands/fonts/standalone_face.hpp"

namespace ondrel::app::fonts {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}
std::uint32_t get32(const Bytes& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// A collection of two faces; face i has a "head" table of 54 bytes filled with i + 1 and a
// 5-byte "abcd" table, both stored after the two directories.
Bytes collection() {
    Bytes b;
    put32(b, 0x74746366);
    put32(b, 0x00010000);
    put32(b, 2);
    put32(b, 20);
    put32(b, 20 + 44);
    const std::uint32_t data = 20 + 44 * 2;
    for (std::uint32_t face = 0; face < 2; ++face) {
        put32(b, 0x00010000);
        put32(b, 0x00020000);  // two tables, then search fields
        put32(b, 0);
        const std::uint32_t head = data + face * 60, extra = head + 56;
        put32(b, 0x68656164), put32(b, 0), put32(b, head), put32(b, 54);
        put32(b, 0x61626364), put32(b, 0), put32(b, extra), put32(b, 5);
    }
    for (std::uint32_t face = 0; face < 2; ++face) {
        b.insert(b.end(), 54, static_cast<std::uint8_t>(face + 1));
        b.insert(b.end(), 2, 0);
        b.insert(b.end(), {'a', 'b', 'c', 'd'});
    }
    b.insert(b.end(), {'e', 0, 0, 0});
    return b;
}

TEST(StandaloneFace, FaceOfACollectionBecomesAFontFile) {
    const Bytes ttc = collection();
    const auto face = standalone_face_bytes(ttc, 1);
    ASSERT_TRUE(face.has_value());
    const Bytes& f = *face;
    EXPECT_EQ(get32(f, 0), 0x00010000u);
    EXPECT_EQ(f[4] << 8 | f[5], 2);
    const std::uint32_t head = get32(f, 12 + 8), extra = get32(f, 28 + 8);
    EXPECT_EQ(head % 4, 0u);
    EXPECT_EQ(extra % 4, 0u);
    EXPECT_EQ(f[head], 2) << "the second face's own table";
    EXPECT_EQ(std::string(f.begin() + extra, f.begin() + extra + 5), "abcde");
    std::uint32_t sum = 0;
    for (std::size_t at = 0; at < f.size(); at += 4) sum += get32(f, at);
    EXPECT_EQ(sum, 0xB1B0AFBAu) << "head's checksum adjustment restated";
}

TEST(StandaloneFace, OtherInputs) {
    Bytes plain;
    put32(plain, 0x00010000);
    plain.resize(40, 7);
    EXPECT_EQ(standalone_face_bytes(plain, 0), plain);
    Bytes ttc = collection();
    const Bytes cut(ttc.begin(), ttc.end() - 20);
    const std::pair<Bytes, std::uint32_t> none[] = {
        {plain, 1}, {ttc, 2}, {cut, 1}, {Bytes{'w', 'O', 'F', 'F', 0, 0, 0, 0, 0, 0, 0, 0}, 0}, {Bytes{}, 0},
    };
    for (const auto& [bytes, index] : none) EXPECT_FALSE(standalone_face_bytes(bytes, index).has_value()) << index;
}

}  // namespace
}  // namespace ondrel::app::fonts

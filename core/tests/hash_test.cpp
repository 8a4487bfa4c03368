#include "core/hash/sha256.hpp"
#include "core/hash/siphash.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ondrel::hash {
namespace {

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Sha256 pieces;
    pieces.update("a");
    pieces.update("bc");
    EXPECT_EQ(pieces.finish_hex(), sha256_hex("abc"));
    pieces.update("");
    EXPECT_EQ(pieces.finish_hex(), sha256_hex(""));  // starts over after finishing
}

// Reference values from CPython's SipHash-1-3 with both keys zero (PYTHONHASHSEED=0).
TEST(SipHash13, MatchesTheReferenceWithZeroKeys) {
    struct Case {
        std::string bytes;
        std::uint64_t hash;
    };
    const Case cases[] = {
        {"abc", 0xc03bc3a0042630f2ULL},
        {"12345678", 0x3489982430560a87ULL},  // exactly one block
        {"hello world", 0xb1b1f2e707e4ac8aULL},
        {"0123456789abcdefXYZ", 0x283e7687cd67183bULL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(siphash13(c.bytes), c.hash) << c.bytes;
        // Written in uneven pieces, the hash is the same.
        SipHasher13 hasher;
        for (std::size_t i = 0; i < c.bytes.size(); i += 3) hasher.write(c.bytes.substr(i, 3));
        EXPECT_EQ(hasher.finish(), c.hash) << c.bytes;
    }
}

TEST(SipHash13, TypedWritesFixTheMessageBytes) {
    SipHasher13 typed;
    typed.write_text("ab");
    typed.write_u64(0x0102030405060708ULL);
    typed.write_u8(1);
    typed.write_u128((static_cast<unsigned __int128>(9) << 64) | 7);
    SipHasher13 raw;
    raw.write(std::string("ab\xFF\x08\x07\x06\x05\x04\x03\x02\x01\x01", 12));
    raw.write(std::string("\x07\0\0\0\0\0\0\0\x09\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(typed.finish(), raw.finish());

    SipHasher13 split_left, split_right;
    split_left.write_text("ab");
    split_left.write_text("c");
    split_right.write_text("a");
    split_right.write_text("bc");
    EXPECT_NE(split_left.finish(), split_right.finish());
}

}  // namespace
}  // namespace ondrel::hash

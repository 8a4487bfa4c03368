#pragma once
// SipHash-1-3 (one compression round per block, three finalisation rounds), the 64-bit hash that
// the caches and signatures of the product compute with both keys zero. Values are compared only
// within one process, but they must be the same in every run, so no random keys.
//
// The helpers below fix how typed values enter the message: integers as little-endian bytes,
// a text as its bytes followed by 0xFF (so that "ab","c" and "a","bc" differ).
#include <cstdint>
#include <string_view>

namespace ondrel::hash {

class SipHasher13 {
public:
    explicit SipHasher13(std::uint64_t k0 = 0, std::uint64_t k1 = 0);

    void write(std::string_view bytes);
    void write_u8(std::uint8_t value);
    void write_u64(std::uint64_t value);
    void write_u128(unsigned __int128 value);
    void write_text(std::string_view text);  // bytes, then 0xFF

    // The hash of everything written so far; writing may go on afterwards.
    std::uint64_t finish() const;

private:
    void compress(std::uint64_t block);

    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t tail_ = 0;       // bytes not yet forming a whole block, little-endian
    std::size_t tail_length_ = 0;  // 0..7
    std::uint64_t length_ = 0;     // total bytes written
};

std::uint64_t siphash13(std::string_view bytes);

}  // namespace ondrel::hash

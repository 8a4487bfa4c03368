#include "core/hash/siphash.hpp"

#include <bit>

namespace ondrel::hash {
namespace {

void round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
}

}  // namespace

SipHasher13::SipHasher13(std::uint64_t k0, std::uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

void SipHasher13::compress(std::uint64_t block) {
    v3_ ^= block;
    round(v0_, v1_, v2_, v3_);
    v0_ ^= block;
}

void SipHasher13::write(std::string_view bytes) {
    length_ += bytes.size();
    for (char c : bytes) {
        tail_ |= std::uint64_t{static_cast<std::uint8_t>(c)} << (8 * tail_length_);
        if (++tail_length_ == 8) {
            compress(tail_);
            tail_ = 0;
            tail_length_ = 0;
        }
    }
}

void SipHasher13::write_u8(std::uint8_t value) {
    const char byte = static_cast<char>(value);
    write(std::string_view(&byte, 1));
}

void SipHasher13::write_u64(std::uint64_t value) {
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    write(std::string_view(bytes, 8));
}

void SipHasher13::write_u128(unsigned __int128 value) {
    write_u64(static_cast<std::uint64_t>(value));
    write_u64(static_cast<std::uint64_t>(value >> 64));
}

void SipHasher13::write_text(std::string_view text) {
    write(text);
    write_u8(0xFF);
}

std::uint64_t SipHasher13::finish() const {
    std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
    // The last block holds the leftover bytes and, in its top byte, the length modulo 256.
    const std::uint64_t block = tail_ | (length_ << 56);
    v3 ^= block;
    round(v0, v1, v2, v3);
    v0 ^= block;
    v2 ^= 0xFF;
    for (int i = 0; i < 3; ++i) round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

std::uint64_t siphash13(std::string_view bytes) {
    SipHasher13 hasher;
    hasher.write(bytes);
    return hasher.finish();
}

}  // namespace ondrel::hash

// The codecs of the primitive types.
#include "serde/codec.hpp"

#include <cstdint>
#include <limits>

namespace ondrel::serde {
namespace {

template <class T>
constexpr IntCodec unsigned_codec(std::string_view word) {
    return IntCodec(false, sizeof(T), word, 0, std::numeric_limits<T>::max());
}

template <class T>
constexpr IntCodec signed_codec(std::string_view word) {
    return IntCodec(true, sizeof(T), word, std::numeric_limits<T>::min(),
                    static_cast<std::uint64_t>(std::numeric_limits<T>::max()));
}

constinit const SimpleCodec kBool(CodecKind::Bool);
constinit const SimpleCodec kChar(CodecKind::Char);
constinit const SimpleCodec kString(CodecKind::String);
constinit const SimpleCodec kJson(CodecKind::Json);
constinit const IntCodec kU8 = unsigned_codec<std::uint8_t>("u8");
constinit const IntCodec kU16 = unsigned_codec<std::uint16_t>("u16");
constinit const IntCodec kU32 = unsigned_codec<std::uint32_t>("u32");
constinit const IntCodec kU64 = unsigned_codec<std::uint64_t>("u64");
constinit const IntCodec kUsize = unsigned_codec<std::uint64_t>("usize");
constinit const IntCodec kI8 = signed_codec<std::int8_t>("i8");
constinit const IntCodec kI16 = signed_codec<std::int16_t>("i16");
constinit const IntCodec kI32 = signed_codec<std::int32_t>("i32");
constinit const IntCodec kI64 = signed_codec<std::int64_t>("i64");
constinit const FloatCodec kF32(4, "f32");
constinit const FloatCodec kF64(8, "f64");
constinit const FloatCodec kF64NullAsNan(8, "f64", true);

}  // namespace

const Codec& bool_codec() { return kBool; }
const Codec& char_codec() { return kChar; }
const Codec& string_codec() { return kString; }
const Codec& json_codec() { return kJson; }
const Codec& u8_codec() { return kU8; }
const Codec& u16_codec() { return kU16; }
const Codec& u32_codec() { return kU32; }
const Codec& u64_codec() { return kU64; }
const Codec& usize_codec() { return kUsize; }
const Codec& i8_codec() { return kI8; }
const Codec& i16_codec() { return kI16; }
const Codec& i32_codec() { return kI32; }
const Codec& i64_codec() { return kI64; }
const Codec& f32_codec() { return kF32; }
const Codec& f64_codec() { return kF64; }
const Codec& f64_null_as_nan_codec() { return kF64NullAsNan; }

}  // namespace ondrel::serde

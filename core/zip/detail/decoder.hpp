#pragma once
// One decompressor per ZIP method, behind a common step function so that the entry reader can
// feed input chunks and drain output into the caller's buffer whatever the method.
#include "core/result.hpp"
#include "core/zip/zip_error.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace ondrel::zip::detail {

struct DecodeStep {
    std::size_t consumed = 0;
    std::size_t produced = 0;
    bool finished = false;  // the compressed stream ended
};

class Decoder {
public:
    virtual ~Decoder() = default;
    // input_is_last: no compressed bytes follow `in`.
    virtual Result<DecodeStep, ZipError> step(std::string_view in, std::span<char> out,
                                              bool input_is_last) = 0;
};

// Caps on what a stream may ask of memory before any output exists: an LZMA dictionary or an
// XZ/zstd window is allocated up front, so a forged header must not ask for gigabytes.
inline constexpr std::uint64_t kDecoderMemoryLimit = 512ull << 20;

// `uncompressed_size` is the declared size: LZMA streams without an end marker stop there.
Result<std::unique_ptr<Decoder>, ZipError> make_decoder(std::uint16_t method, std::uint16_t flags,
                                                        std::uint64_t uncompressed_size);

ZipError corrupt(std::string_view detail);

}  // namespace ondrel::zip::detail

// Decompressors of the ZIP methods we read: stored, deflate (zlib, raw), bzip2, LZMA (the ZIP
// form: a 4-byte version/size header, 5 property bytes, then a raw LZMA1 stream), zstd and XZ.
#include "core/zip/detail/decoder.hpp"

#include <algorithm>
#include <bzlib.h>
#include <climits>
#include <cstring>
#include <fmt/format.h>
#include <lzma.h>
#include <string>
#include <zlib.h>
#include <zstd.h>

namespace ondrel::zip::detail {

ZipError corrupt(std::string_view detail) {
    return {ZipError::Kind::CorruptData, fmt::format("dados comprimidos corrompidos ({})", detail)};
}

namespace {

// The C libraries count in unsigned int; feed them at most this much per call.
constexpr std::size_t kChunkLimit = 1u << 30;

std::size_t clamp_chunk(std::size_t n) { return std::min(n, kChunkLimit); }

ZipError out_of_memory(std::string_view method) {
    return {ZipError::Kind::CorruptData,
            fmt::format("entrada {} exige memória demais para descomprimir", method)};
}

class StoredDecoder final : public Decoder {
public:
    Result<DecodeStep, ZipError> step(std::string_view in, std::span<char> out,
                                      bool input_is_last) override {
        const std::size_t n = std::min(in.size(), out.size());
        if (n > 0) std::memcpy(out.data(), in.data(), n);
        return DecodeStep{n, n, input_is_last && n == in.size()};
    }
};

class DeflateDecoder final : public Decoder {
public:
    DeflateDecoder() {
        stream_ = {};
        ok_ = ::inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
    }
    ~DeflateDecoder() override {
        if (ok_) ::inflateEnd(&stream_);
    }
    bool ok() const { return ok_; }

    Result<DecodeStep, ZipError> step(std::string_view in, std::span<char> out, bool) override {
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        stream_.avail_in = static_cast<uInt>(clamp_chunk(in.size()));
        stream_.next_out = reinterpret_cast<Bytef*>(out.data());
        stream_.avail_out = static_cast<uInt>(clamp_chunk(out.size()));
        const uInt in_before = stream_.avail_in;
        const uInt out_before = stream_.avail_out;
        const int rc = ::inflate(&stream_, Z_NO_FLUSH);
        DecodeStep step{in_before - stream_.avail_in, out_before - stream_.avail_out, rc == Z_STREAM_END};
        if (rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR) return step;
        if (rc == Z_MEM_ERROR) return std::unexpected(out_of_memory("deflate"));
        return std::unexpected(corrupt(fmt::format("deflate: {}", stream_.msg ? stream_.msg : "erro")));
    }

private:
    z_stream stream_;
    bool ok_ = false;
};

class Bzip2Decoder final : public Decoder {
public:
    Bzip2Decoder() {
        stream_ = {};
        ok_ = ::BZ2_bzDecompressInit(&stream_, 0, 0) == BZ_OK;
    }
    ~Bzip2Decoder() override {
        if (ok_) ::BZ2_bzDecompressEnd(&stream_);
    }
    bool ok() const { return ok_; }

    Result<DecodeStep, ZipError> step(std::string_view in, std::span<char> out, bool) override {
        stream_.next_in = const_cast<char*>(in.data());
        stream_.avail_in = static_cast<unsigned>(clamp_chunk(in.size()));
        stream_.next_out = out.data();
        stream_.avail_out = static_cast<unsigned>(clamp_chunk(out.size()));
        const unsigned in_before = stream_.avail_in;
        const unsigned out_before = stream_.avail_out;
        const int rc = ::BZ2_bzDecompress(&stream_);
        DecodeStep step{in_before - stream_.avail_in, out_before - stream_.avail_out, rc == BZ_STREAM_END};
        if (rc == BZ_OK || rc == BZ_STREAM_END) return step;
        if (rc == BZ_MEM_ERROR) return std::unexpected(out_of_memory("bzip2"));
        return std::unexpected(corrupt(fmt::format("bzip2: código {}", rc)));
    }

private:
    bz_stream stream_;
    bool ok_ = false;
};

class ZstdDecoder final : public Decoder {
public:
    ZstdDecoder() : stream_(::ZSTD_createDStream()) {}
    ~ZstdDecoder() override { ::ZSTD_freeDStream(stream_); }
    bool ok() const { return stream_ != nullptr; }

    Result<DecodeStep, ZipError> step(std::string_view in, std::span<char> out,
                                      bool input_is_last) override {
        ZSTD_inBuffer src{in.data(), in.size(), 0};
        ZSTD_outBuffer dst{out.data(), out.size(), 0};
        const std::size_t rc = ::ZSTD_decompressStream(stream_, &dst, &src);
        if (::ZSTD_isError(rc)) {
            return std::unexpected(corrupt(fmt::format("zstd: {}", ::ZSTD_getErrorName(rc))));
        }
        // A zstd entry may hold several frames; it ends where the input ends on a frame boundary.
        frame_done_ = rc == 0;
        const bool finished = frame_done_ && input_is_last && src.pos == src.size;
        return DecodeStep{src.pos, dst.pos, finished};
    }

private:
    ZSTD_DStream* stream_;
    bool frame_done_ = false;
};

// XZ (method 95) and the ZIP form of LZMA (method 14) both go through liblzma.
class LzmaDecoder final : public Decoder {
public:
    LzmaDecoder(bool xz, bool end_marker, std::uint64_t declared)
        : xz_(xz), end_marker_(end_marker), declared_(declared) {
        stream_ = LZMA_STREAM_INIT;
        if (xz_) {
            ready_ = true;
            init_rc_ = ::lzma_stream_decoder(&stream_, kDecoderMemoryLimit, 0);
        }
    }
    ~LzmaDecoder() override { ::lzma_end(&stream_); }
    lzma_ret init_rc() const { return init_rc_; }

    Result<DecodeStep, ZipError> step(std::string_view in, std::span<char> out,
                                      bool input_is_last) override {
        std::size_t header_used = 0;
        if (!ready_) {
            auto took = take_header(in);
            if (!took) return std::unexpected(took.error());
            header_used = *took;
            in.remove_prefix(header_used);
            if (!ready_) {
                if (input_is_last) return std::unexpected(corrupt("LZMA: cabeçalho truncado"));
                return DecodeStep{header_used, 0, false};
            }
        }
        stream_.next_in = reinterpret_cast<const std::uint8_t*>(in.data());
        stream_.avail_in = in.size();
        stream_.next_out = reinterpret_cast<std::uint8_t*>(out.data());
        stream_.avail_out = out.size();
        const lzma_ret rc = ::lzma_code(&stream_, input_is_last ? LZMA_FINISH : LZMA_RUN);
        DecodeStep step{header_used + in.size() - stream_.avail_in, out.size() - stream_.avail_out,
                        rc == LZMA_STREAM_END};
        if (rc == LZMA_OK || rc == LZMA_STREAM_END || rc == LZMA_BUF_ERROR) return step;
        const char* method = xz_ ? "XZ" : "LZMA";
        if (rc == LZMA_MEM_ERROR || rc == LZMA_MEMLIMIT_ERROR) return std::unexpected(out_of_memory(method));
        return std::unexpected(corrupt(fmt::format("{}: código {}", method, static_cast<int>(rc))));
    }

private:
    // The ZIP LZMA header: major and minor version (1 byte each), properties size (2 bytes,
    // little-endian, 5 in practice), then the properties. Collected across calls if split.
    Result<std::size_t, ZipError> take_header(std::string_view in) {
        std::size_t used = 0;
        while (!ready_ && used < in.size()) {
            const std::size_t want = (header_.size() < 4 ? 4 : 4 + props_size_) - header_.size();
            const std::size_t take = std::min(want, in.size() - used);
            header_.append(in.substr(used, take));
            used += take;
            if (header_.size() == 4) {
                props_size_ = static_cast<std::uint8_t>(header_[2]) |
                              (static_cast<std::uint8_t>(header_[3]) << 8);
                if (props_size_ != 5) return std::unexpected(corrupt("LZMA: tamanho de propriedades inválido"));
            } else if (header_.size() == 4 + props_size_) {
                auto started = start_raw();
                if (!started) return std::unexpected(started.error());
            }
        }
        return used;
    }

    Result<void, ZipError> start_raw() {
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        const auto* props = reinterpret_cast<const std::uint8_t*>(header_.data() + 4);
        if (::lzma_properties_decode(&filters[0], nullptr, props, props_size_) != LZMA_OK) {
            return std::unexpected(corrupt("LZMA: propriedades inválidas"));
        }
        auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
        // A dictionary larger than the whole output is never used, so a forged property byte
        // asking for gigabytes costs no more than the entry's own size.
        const std::uint64_t useful = std::max<std::uint64_t>(declared_, LZMA_DICT_SIZE_MIN);
        options->dict_size = static_cast<std::uint32_t>(std::min<std::uint64_t>(options->dict_size, useful));
        // LZMA1EXT stops at the declared size; with the end-marker flag the marker may close it too.
        filters[0].id = LZMA_FILTER_LZMA1EXT;
        options->ext_flags = end_marker_ ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
        options->ext_size_low = static_cast<std::uint32_t>(declared_ & 0xffffffffu);
        options->ext_size_high = static_cast<std::uint32_t>(declared_ >> 32);
        lzma_ret rc = LZMA_MEMLIMIT_ERROR;
        if (::lzma_raw_decoder_memusage(filters) <= kDecoderMemoryLimit) {
            rc = ::lzma_raw_decoder(&stream_, filters);
        }
        std::free(options);
        if (rc == LZMA_MEMLIMIT_ERROR || rc == LZMA_MEM_ERROR) return std::unexpected(out_of_memory("LZMA"));
        if (rc != LZMA_OK) return std::unexpected(corrupt("LZMA: propriedades inválidas"));
        ready_ = true;
        return {};
    }

    lzma_stream stream_;
    bool xz_;
    bool end_marker_;
    std::uint64_t declared_;
    bool ready_ = false;
    lzma_ret init_rc_ = LZMA_OK;
    std::string header_;
    std::size_t props_size_ = 0;
};

template <class D>
Result<std::unique_ptr<Decoder>, ZipError> checked(std::unique_ptr<D> decoder, bool ok,
                                                   std::string_view method) {
    if (!ok) return std::unexpected(out_of_memory(method));
    return std::unique_ptr<Decoder>(std::move(decoder));
}

}  // namespace

Result<std::unique_ptr<Decoder>, ZipError> make_decoder(std::uint16_t method, std::uint16_t flags,
                                                        std::uint64_t uncompressed_size) {
    switch (method) {
    case 0: return std::unique_ptr<Decoder>(std::make_unique<StoredDecoder>());
    case 8: {
        auto d = std::make_unique<DeflateDecoder>();
        const bool ok = d->ok();
        return checked(std::move(d), ok, "deflate");
    }
    case 12: {
        auto d = std::make_unique<Bzip2Decoder>();
        const bool ok = d->ok();
        return checked(std::move(d), ok, "bzip2");
    }
    case 14:
        return std::unique_ptr<Decoder>(
            std::make_unique<LzmaDecoder>(false, (flags & 0x0002) != 0, uncompressed_size));
    case 93: {
        auto d = std::make_unique<ZstdDecoder>();
        const bool ok = d->ok();
        return checked(std::move(d), ok, "zstd");
    }
    case 95: {
        auto d = std::make_unique<LzmaDecoder>(true, false, uncompressed_size);
        const bool ok = d->init_rc() == LZMA_OK;
        return checked(std::move(d), ok, "XZ");
    }
    default:
        return std::unexpected(ZipError{ZipError::Kind::UnsupportedMethod,
                                         fmt::format("método de compressão {} não suportado", method)});
    }
}

}  // namespace ondrel::zip::detail

#include "sheets/aba_fria/aba_fria.hpp"

#include "serde/serde.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>

namespace ondrel::sheets {
namespace {

// Eight bytes that no MessagePack row list nor deflate stream starts with.
constexpr std::array<std::uint8_t, 8> kColdSignature{'O', 'N', 'D', 'F', 'R', 'I', 'A', 1};

std::vector<std::uint8_t> raw_deflate(std::span<const std::uint8_t> in) {
    z_stream z{};
    // Level 1: freezing runs under the cache lock, where speed matters more than the last bytes.
    (void)::deflateInit2(&z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> out(::deflateBound(&z, static_cast<uLong>(in.size())) + kColdSignature.size());
    std::copy(kColdSignature.begin(), kColdSignature.end(), out.begin());
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data() + kColdSignature.size();
    z.avail_out = static_cast<uInt>(out.size() - kColdSignature.size());
    (void)::deflate(&z, Z_FINISH);
    out.resize(kColdSignature.size() + z.total_out);
    ::deflateEnd(&z);
    return out;
}

std::expected<std::vector<std::uint8_t>, std::string> raw_inflate(std::span<const std::uint8_t> in) {
    z_stream z{};
    if (::inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::unexpected(std::string("inflateInit2"));
    std::vector<std::uint8_t> out;
    std::array<std::uint8_t, 64 * 1024> chunk{};
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = chunk.data();
        z.avail_out = static_cast<uInt>(chunk.size());
        rc = ::inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
        if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    std::string cause = z.msg != nullptr ? z.msg : "fluxo deflate incompleto";
    ::inflateEnd(&z);
    if (rc != Z_STREAM_END) return std::unexpected(std::move(cause));
    return out;
}

}  // namespace

std::vector<std::uint8_t> congelar_grade(const std::shared_ptr<const std::vector<Row>>& rows) {
    static const std::vector<Row> kNoRows;
    const auto packed = serde::to_msgpack(rows ? *rows : kNoRows);
    return raw_deflate(packed);
}

std::expected<std::shared_ptr<std::vector<Row>>, std::string> descongelar_grade(std::span<const std::uint8_t> blob) {
    if (blob.size() < kColdSignature.size() || !std::equal(kColdSignature.begin(), kColdSignature.end(), blob.begin())) {
        return std::unexpected(std::string("bytes não são uma aba fria (assinatura ausente ou truncada)"));
    }
    auto body = raw_inflate(blob.subspan(kColdSignature.size()));
    if (!body) return std::unexpected("o corpo comprimido da aba fria não descomprime: " + body.error());
    auto rows = serde::from_msgpack<std::vector<Row>>(*body);
    if (!rows) return std::unexpected("o corpo da aba fria não desserializa: " + rows.error().message());
    return std::make_shared<std::vector<Row>>(std::move(*rows));
}

}  // namespace ondrel::sheets

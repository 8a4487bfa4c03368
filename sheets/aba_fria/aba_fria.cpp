#include "sheets/aba_fria/aba_fria.hpp"

#include "serde/serde.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <iterator>
#include <optional>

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

// The members the sheet's MessagePack form does not carry, in this order, after the sheet.
constexpr std::optional<std::string> Sheet::*kRawBlocks[] = {
    &Sheet::print_setup_raw, &Sheet::scenarios_raw, &Sheet::data_validations_raw,
    &Sheet::worksheet_ext_lst_raw, &Sheet::ignored_errors_raw,
};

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

namespace {

// Signature check and inflate, shared by both thaws.
std::expected<std::vector<std::uint8_t>, std::string> cold_body(std::span<const std::uint8_t> blob) {
    if (blob.size() < kColdSignature.size() || !std::equal(kColdSignature.begin(), kColdSignature.end(), blob.begin())) {
        return std::unexpected(std::string("bytes não são uma aba fria (assinatura ausente ou truncada)"));
    }
    auto body = raw_inflate(blob.subspan(kColdSignature.size()));
    if (!body) return std::unexpected("o corpo comprimido da aba fria não descomprime: " + body.error());
    return body;
}

}  // namespace

std::expected<std::shared_ptr<std::vector<Row>>, std::string> descongelar_grade(std::span<const std::uint8_t> blob) {
    auto body = cold_body(blob);
    if (!body) return std::unexpected(std::move(body.error()));
    auto rows = serde::from_msgpack<std::vector<Row>>(*body);
    if (!rows) return std::unexpected("o corpo da aba fria não desserializa: " + rows.error().message());
    return std::make_shared<std::vector<Row>>(std::move(*rows));
}

std::vector<std::uint8_t> congelar_aba(const Sheet& sheet) {
    // The raw blocks first, as one list, then the sheet; the list's MessagePack length leads so
    // the thaw knows where the sheet starts.
    std::vector<std::optional<std::string>> raws;
    for (auto member : kRawBlocks) raws.push_back(sheet.*member);
    const auto raw_bytes = serde::to_msgpack(raws);
    const auto sheet_bytes = serde::to_msgpack(sheet);
    std::vector<std::uint8_t> packed;
    packed.reserve(4 + raw_bytes.size() + sheet_bytes.size());
    const auto n = static_cast<std::uint32_t>(raw_bytes.size());
    for (int shift = 24; shift >= 0; shift -= 8) packed.push_back(static_cast<std::uint8_t>(n >> shift));
    packed.insert(packed.end(), raw_bytes.begin(), raw_bytes.end());
    packed.insert(packed.end(), sheet_bytes.begin(), sheet_bytes.end());
    return raw_deflate(packed);
}

std::expected<Sheet, std::string> descongelar_aba(std::span<const std::uint8_t> blob) {
    auto body = cold_body(blob);
    if (!body) return std::unexpected(std::move(body.error()));
    const std::span<const std::uint8_t> all(*body);
    std::uint32_t n = 0;
    if (all.size() >= 4) n = (std::uint32_t{all[0]} << 24) | (std::uint32_t{all[1]} << 16) | (std::uint32_t{all[2]} << 8) | all[3];
    if (all.size() < 4 || all.size() - 4 < n) {
        return std::unexpected(std::string("o corpo da aba fria não desserializa: corpo truncado"));
    }
    auto raws = serde::from_msgpack<std::vector<std::optional<std::string>>>(all.subspan(4, n));
    if (!raws) return std::unexpected("o corpo da aba fria não desserializa: " + raws.error().message());
    auto sheet = serde::from_msgpack<Sheet>(all.subspan(4 + n));
    if (!sheet) return std::unexpected("o corpo da aba fria não desserializa: " + sheet.error().message());
    for (std::size_t i = 0; i < std::size(kRawBlocks) && i < raws->size(); ++i) (*sheet).*kRawBlocks[i] = (*raws)[i];
    return std::move(*sheet);
}

}  // namespace ondrel::sheets

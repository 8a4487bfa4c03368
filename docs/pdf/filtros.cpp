// Stream filters: the chain a stream dictionary names, applied in order, with the TIFF and PNG
// predictors. Damaged data decodes as far as it goes; only an unknown filter and the size caps
// fail. Every filter that can expand its input (inflate, LZW, run-length, ASCII85's `z`, the
// predictors' padding) stops at MAX_DECODED_BYTES, and when a budget is given each piece of
// output is charged to it, which also checks the import's deadline while a large stream decodes.
#include "docs/pdf/tipos.hpp"

#include "core/text/utf8.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <zlib.h>

namespace ondrel::docs::pdf {

namespace {

constexpr std::size_t kPiece = 65'536;

PdfResult<void> charge(PdfBudget* budget, std::uint64_t bytes) {
    if (!budget) return {};
    return budget->add_decoded(bytes);
}

void append_base85_group(std::string& out, const std::array<std::uint32_t, 5>& digits, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 5; ++i) value = value * 85 + (i < count ? digits[i] : 84);
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes, count == 5 ? 4 : count - 1);
}

// `z` turns one byte into four, so this decoder has the cap of the expanding filters too.
PdfResult<std::string> ascii85_decode(std::string_view in) {
    if (in.size() >= 2 && in.substr(0, 2) == "<~") in.remove_prefix(2);
    std::string out;
    std::array<std::uint32_t, 5> digits{};
    std::size_t count = 0;
    for (const char ch : in) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '~') break;
        if (c == 'z' && count == 0) {
            out.append(4, '\0');
        } else if (c >= '!' && c <= 'u') {
            digits[count++] = c - 33u;
            if (count == 5) {
                append_base85_group(out, digits, 5);
                count = 0;
            }
        }
        if (out.size() > MAX_DECODED_BYTES) return std::unexpected(PdfError::grande_demais());
    }
    if (count >= 2) append_base85_group(out, digits, count);
    return out;
}

PdfResult<std::string> run_length_decode(std::string_view in) {
    std::string out;
    std::size_t i = 0;
    while (i < in.size()) {
        const auto length = static_cast<unsigned char>(in[i]);
        if (length == 128) break;
        if (length < 128) {
            const std::size_t n = std::min<std::size_t>(length + 1u, in.size() - i - 1);
            out.append(in.substr(i + 1, n));
            i += 1 + n;
        } else {
            if (i + 1 >= in.size()) break;
            out.append(257u - length, in[i + 1]);
            i += 2;
        }
        if (out.size() > MAX_DECODED_BYTES) return std::unexpected(PdfError::grande_demais());
    }
    return out;
}

// A growable byte buffer over malloc and realloc. Large blocks grow in place (glibc remaps them),
// so output that grows to hundreds of MiB is neither copied nor faulted in twice, and a stream
// that ends past the cap is dropped without ever being copied into a string.
class GrowBuffer {
public:
    GrowBuffer() = default;
    ~GrowBuffer() { std::free(data_); }
    GrowBuffer(const GrowBuffer&) = delete;
    GrowBuffer& operator=(const GrowBuffer&) = delete;

    // False when the memory is not there (an address-space limit, for one).
    bool reserve(std::size_t capacity) {
        if (capacity <= capacity_) return true;
        void* grown = std::realloc(data_, capacity);
        if (!grown) return false;
        data_ = static_cast<char*>(grown);
        capacity_ = capacity;
        return true;
    }
    char* tail() { return data_ + size_; }
    std::size_t room() const { return capacity_ - size_; }
    std::size_t size() const { return size_; }
    void grow(std::size_t n) { size_ += n; }
    std::string str() const { return std::string(data_ ? data_ : "", size_); }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// One inflate attempt: zlib (window bits 15) or raw deflate (-15). Damage ends the output quietly.
// zlib writes straight into the buffer, at most one piece per call, so that the size checks run
// after every piece; the buffer grows geometrically from a guess of four times the input.
PdfResult<std::string> inflate_with(std::string_view in, int window_bits, PdfBudget* budget) {
    z_stream zs{};
    if (::inflateInit2(&zs, window_bits) != Z_OK) return std::string();
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    std::size_t remaining = in.size();
    GrowBuffer out;
    std::size_t capacity = std::clamp<std::size_t>(in.size() * 4, kPiece, MAX_DECODED_BYTES + kPiece);
    PdfResult<void> status;
    for (;;) {
        if (out.room() == 0) {
            if (!out.reserve(capacity)) {
                status = std::unexpected(PdfError::grande_demais());
                break;
            }
            capacity = std::min<std::size_t>(capacity * 2, MAX_DECODED_BYTES + kPiece);
        }
        if (zs.avail_in == 0 && remaining > 0) {
            const std::size_t feed = std::min<std::size_t>(remaining, 1u << 30);
            zs.avail_in = static_cast<uInt>(feed);
            remaining -= feed;
        }
        zs.next_out = reinterpret_cast<Bytef*>(out.tail());
        zs.avail_out = static_cast<uInt>(std::min(kPiece, out.room()));
        const uInt before = zs.avail_out;
        const int rc = ::inflate(&zs, Z_NO_FLUSH);
        const std::size_t produced = before - zs.avail_out;
        out.grow(produced);
        if (out.size() > MAX_DECODED_BYTES) {
            status = std::unexpected(PdfError::grande_demais());
            break;
        }
        status = charge(budget, produced);
        if (!status) break;
        // End of stream, damage, or no progress possible.
        if (rc != Z_OK || (produced == 0 && zs.avail_in == 0 && remaining == 0)) break;
    }
    ::inflateEnd(&zs);
    if (!status) return std::unexpected(status.error());
    return out.str();
}

PdfResult<std::string> flate_decode(std::string_view in, PdfBudget* budget) {
    auto out = inflate_with(in, 15, budget);
    if (!out || !out->empty() || in.empty()) return out;
    return inflate_with(in, -15, budget);
}

// LZW of the PDF/TIFF kind: MSB-first codes of 9 to 12 bits, clear 256, end 257. With early
// change the width grows one code before the table reaches the next power of two.
PdfResult<std::string> lzw_decode(std::string_view in, bool early_change, PdfBudget* budget) {
    constexpr int kClear = 256, kEnd = 257, kMaxCodes = 4096;
    std::vector<std::uint16_t> prefix(kMaxCodes);
    std::vector<unsigned char> suffix(kMaxCodes), first(kMaxCodes);
    std::vector<std::uint32_t> length(kMaxCodes);
    for (int i = 0; i < 256; ++i) {
        suffix[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
        first[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
        length[static_cast<std::size_t>(i)] = 1;
    }
    std::string out;
    std::uint32_t bit_buffer = 0;
    int bit_count = 0, width = 9, next = 258, prev = -1;
    std::size_t pos = 0, charged = 0;
    auto emit = [&](int code) {
        const std::size_t n = length[static_cast<std::size_t>(code)];
        const std::size_t at = out.size();
        out.resize(at + n);
        for (std::size_t k = n; k-- > 0;) {
            out[at + k] = static_cast<char>(suffix[static_cast<std::size_t>(code)]);
            code = prefix[static_cast<std::size_t>(code)];
        }
    };
    for (;;) {
        while (bit_count < width && pos < in.size()) {
            bit_buffer = (bit_buffer << 8) | static_cast<unsigned char>(in[pos++]);
            bit_count += 8;
        }
        if (bit_count < width) break;  // input ran out without an end code
        const int code = static_cast<int>((bit_buffer >> (bit_count - width)) & ((1u << width) - 1));
        bit_count -= width;
        if (code == kClear) {
            next = 258, width = 9, prev = -1;
            continue;
        }
        if (code == kEnd) break;
        if (prev < 0) {
            if (code > 255) break;
            emit(code);
        } else {
            if (code > next || (code == next && next >= kMaxCodes)) break;  // invalid code
            if (next < kMaxCodes) {
                const auto n = static_cast<std::size_t>(next);
                const auto p = static_cast<std::size_t>(prev);
                prefix[n] = static_cast<std::uint16_t>(prev);
                first[n] = first[p];
                suffix[n] = code == next ? first[p] : first[static_cast<std::size_t>(code)];
                length[n] = length[p] + 1;
                ++next;
            }
            emit(code);
        }
        prev = code;
        if (next + (early_change ? 1 : 0) >= (1 << width) && width < 12) ++width;
        if (out.size() > MAX_DECODED_BYTES) return std::unexpected(PdfError::grande_demais());
        if (out.size() - charged >= kPiece) {
            if (auto ok = charge(budget, out.size() - charged); !ok) return std::unexpected(ok.error());
            charged = out.size();
        }
    }
    if (auto ok = charge(budget, out.size() - charged); !ok) return std::unexpected(ok.error());
    return out;
}

std::int64_t param(const PdfDict* params, std::string_view key, std::int64_t fallback, std::int64_t lo,
                   std::int64_t hi) {
    const PdfObject* value = params ? params->get(key) : nullptr;
    const auto n = value ? as_integer(*value) : std::nullopt;
    return std::clamp(n.value_or(fallback), lo, hi);
}

unsigned char paeth(int left, int up, int upper_left) {
    const int p = left + up - upper_left;
    const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upper_left);
    if (pa <= pb && pa <= pc) return static_cast<unsigned char>(left);
    if (pb <= pc) return static_cast<unsigned char>(up);
    return static_cast<unsigned char>(upper_left);
}

}  // namespace

PdfResult<std::string> apply_decode_predictor(std::string data, const PdfDict* params, PdfBudget* budget) {
    const PdfObject* predictor_value = params ? params->get("Predictor") : nullptr;
    const auto predictor = predictor_value ? as_integer(*predictor_value) : std::nullopt;
    if (!predictor || *predictor < 2) return data;
    const std::int64_t colors = param(params, "Colors", 1, 1, 32);
    const std::int64_t bpc = param(params, "BitsPerComponent", 8, 1, 16);
    const std::int64_t columns = param(params, "Columns", 1, 1, 16'777'216);
    const std::int64_t bits_per_pixel = colors * bpc;
    const auto bpp = static_cast<std::size_t>(std::max<std::int64_t>(bits_per_pixel / 8, 1));
    const auto row = static_cast<std::size_t>((bits_per_pixel * columns + 7) / 8);
    // The row length alone can pass the cap (Columns x Colors x BitsPerComponent reach 1 GiB).
    if (row > MAX_DECODED_BYTES) return std::unexpected(PdfError::grande_demais());

    if (*predictor == 2) {
        if (bpc != 8) return data;
        auto* bytes = reinterpret_cast<unsigned char*>(data.data());
        for (std::size_t start = 0; start < data.size(); start += row) {
            const std::size_t end = std::min(data.size(), start + row);
            for (std::size_t i = start + bpp; i < end; ++i) bytes[i] = static_cast<unsigned char>(bytes[i] + bytes[i - bpp]);
        }
        return data;
    }

    const std::size_t pieces = (data.size() + row) / (row + 1);
    // A short last row is padded with zeros to its declared length, but a lone row longer than
    // 1 MiB keeps only the bytes the data holds: padding it would let a few bytes with a huge
    // /Columns ask for hundreds of megabytes. With two rows or more the padding of the last one is
    // bounded by the data itself.
    constexpr std::size_t kMaxPaddedLoneRow = std::size_t{1} << 20;
    const std::size_t width = pieces == 1 && row > kMaxPaddedLoneRow ? std::min(row, data.size() - 1) : row;
    if (pieces > 0 && width > 0 && pieces > MAX_DECODED_BYTES / width) {
        return std::unexpected(PdfError::grande_demais());
    }
    if (auto ok = charge(budget, pieces * width); !ok) return std::unexpected(ok.error());
    std::string out;
    out.reserve(pieces * width);
    std::vector<unsigned char> prev(width, 0), cur(width, 0);
    const auto* in = reinterpret_cast<const unsigned char*>(data.data());
    for (std::size_t p = 0; p < pieces; ++p) {
        const std::size_t start = p * (row + 1);
        const unsigned tag = in[start];
        const std::size_t avail = std::min(width, data.size() - start - 1);
        std::fill(cur.begin(), cur.end(), 0);
        std::memcpy(cur.data(), in + start + 1, avail);
        for (std::size_t i = 0; i < width; ++i) {
            const int left = i >= bpp ? cur[i - bpp] : 0;
            const int up = prev[i];
            const int upper_left = i >= bpp ? prev[i - bpp] : 0;
            switch (tag) {
                case 1: cur[i] = static_cast<unsigned char>(cur[i] + left); break;
                case 2: cur[i] = static_cast<unsigned char>(cur[i] + up); break;
                case 3: cur[i] = static_cast<unsigned char>(cur[i] + (left + up) / 2); break;
                case 4: cur[i] = static_cast<unsigned char>(cur[i] + paeth(left, up, upper_left)); break;
                default: break;
            }
        }
        out.append(reinterpret_cast<const char*>(cur.data()), width);
        std::swap(prev, cur);
        if (budget && p % 4096 == 4095) {
            if (auto ok = budget->check_deadline(); !ok) return std::unexpected(ok.error());
        }
    }
    return out;
}

PdfResult<DecodedStream> decode_stream_filters(const PdfDict& dict, std::string_view raw, PdfBudget* budget) {
    std::vector<std::string> filters;
    const PdfObject* filter = dict.get("Filter");
    if (!filter) filter = dict.get("F");
    if (filter) {
        if (const auto* name = filter->as_name()) {
            filters.push_back(*name);
        } else if (const auto* array = filter->as_array()) {
            for (const auto& element : *array) {
                if (const auto* n = element.as_name()) filters.push_back(*n);
            }
        }
    }
    std::vector<const PdfDict*> params;
    const PdfObject* parms = dict.get("DecodeParms");
    if (!parms) parms = dict.get("DP");
    if (parms) {
        if (const auto* d = parms->as_dict()) {
            params.push_back(d);
        } else if (const auto* array = parms->as_array()) {
            for (const auto& element : *array) params.push_back(element.dict_or_stream_dict());
        }
    }

    DecodedStream result;
    result.data.assign(raw);
    for (std::size_t k = 0; k < filters.size(); ++k) {
        const std::string& name = filters[k];
        const PdfDict* p = k < params.size() ? params[k] : nullptr;
        PdfResult<std::string> next = std::string();
        if (name == "ASCIIHexDecode" || name == "AHx") {
            std::size_t pos = 0;
            next = decode_hex_digits(result.data, pos);
            if (auto ok = charge(budget, next->size()); !ok) return std::unexpected(ok.error());
        } else if (name == "ASCII85Decode" || name == "A85") {
            next = ascii85_decode(result.data);
            if (next) {
                if (auto ok = charge(budget, next->size()); !ok) return std::unexpected(ok.error());
            }
        } else if (name == "RunLengthDecode" || name == "RL") {
            next = run_length_decode(result.data);
            if (next) {
                if (auto ok = charge(budget, next->size()); !ok) return std::unexpected(ok.error());
            }
        } else if (name == "FlateDecode" || name == "Fl") {
            next = flate_decode(result.data, budget);
            if (next) next = apply_decode_predictor(std::move(*next), p, budget);
        } else if (name == "LZWDecode" || name == "LZW") {
            const PdfObject* early = p ? p->get("EarlyChange") : nullptr;
            const auto early_value = early ? as_integer(*early) : std::nullopt;
            next = lzw_decode(result.data, !(early_value && *early_value == 0), budget);
            if (next) next = apply_decode_predictor(std::move(*next), p, budget);
        } else if (name == "Crypt") {
            continue;
        } else if (name == "DCTDecode" || name == "DCT" || name == "JPXDecode" || name == "CCITTFaxDecode" ||
                   name == "CCF" || name == "JBIG2Decode") {
            result.pending_filter = name;
            return result;
        } else {
            return std::unexpected(PdfError::malformado("filtro desconhecido " + text::to_utf8_lossy(name)));
        }
        if (!next) return std::unexpected(next.error());
        result.data = std::move(*next);
    }
    return result;
}

}  // namespace ondrel::docs::pdf

// The ZIP writer. Local headers carry the final sizes and CRC-32 (the data is in memory before
// its header is written), so no data descriptors are needed.
#include "core/zip/writer.hpp"

#include "core/text/quoted.hpp"
#include "core/text/utf8.hpp"
#include "core/time/clock.hpp"
#include "core/zip/detail/bytes_le.hpp"

#include <fmt/format.h>
#include <zlib.h>

namespace ondrel::zip {

using namespace detail;

namespace {

constexpr std::uint64_t kMax32 = 0xffffffffu;  // the value itself means "see ZIP64"
constexpr std::size_t kMaxEntries = 0xffff - 1;
constexpr std::uint16_t kVersionMadeBy = (3 << 8) | 20;  // Unix, ZIP 2.0
constexpr std::uint32_t kFileAttributes = 0100644u << 16;
constexpr std::uint32_t kDirectoryAttributes = (040755u << 16) | 0x10;
// The flag bits a raw copy keeps: deflate options and the LZMA end-marker bit.
constexpr std::uint16_t kRawFlagsKept = 0x0006;

ZipError too_large(std::string_view what) {
    return {ZipError::Kind::TooLarge,
            fmt::format("{} atinge 4 GiB; ZIP64 não é gravado", what)};
}

std::uint16_t version_needed(std::uint16_t method) {
    switch (method) {
    case 0: return 10;
    case 8: return 20;
    case 12: return 46;
    default: return 63;
    }
}

void dos_stamp(time::UtcTime t, std::uint16_t& dos_time, std::uint16_t& dos_date) {
    const time::CivilDateTime c = time::to_civil(t);
    if (c.date.year < 1980 || c.date.year > 2107) {
        dos_time = 0;
        dos_date = (1 << 5) | 1;
        return;
    }
    dos_time = static_cast<std::uint16_t>((c.hour << 11) | (c.minute << 5) | (c.second / 2));
    dos_date = static_cast<std::uint16_t>(((c.date.year - 1980) << 9) | (c.date.month << 5) | c.date.day);
}

}  // namespace

Writer::Writer(const time::Clock& clock) : Writer(clock.now()) {}

Writer::Writer(time::UtcTime modified) { dos_stamp(modified, dos_time_, dos_date_); }

Result<void, ZipError> Writer::check_new(std::string_view name, const Record& r) const {
    if (name.empty() || name.size() > 0xffff || !text::is_valid_utf8(name)) {
        return std::unexpected(ZipError{ZipError::Kind::BadName,
                                        fmt::format("nome de entrada inválido para o ZIP: {}", text::quoted(name))});
    }
    if (contains(name)) {
        return std::unexpected(ZipError{ZipError::Kind::DuplicateName,
                                        fmt::format("nome de entrada duplicado no ZIP: {}", text::quoted(name))});
    }
    if (count_ >= kMaxEntries) {
        return std::unexpected(ZipError{ZipError::Kind::TooLarge, "mais de 65534 entradas; ZIP64 não é gravado"});
    }
    if (r.uncompressed >= kMax32 || r.compressed >= kMax32) {
        return std::unexpected(too_large(fmt::format("a entrada {}", text::quoted(name))));
    }
    if (out_.size() >= kMax32) return std::unexpected(too_large(fmt::format("o deslocamento da entrada {}", text::quoted(name))));
    return {};
}

// The fields a local header and a central record share, from "version needed" to the name length.
void put_shared_fields(std::string& out, const Writer::Record& r, std::size_t name_size) {
    put16(out, version_needed(r.method));
    put16(out, r.flags);
    put16(out, r.method);
    put16(out, r.dos_time);
    put16(out, r.dos_date);
    put32(out, r.crc);
    put32(out, static_cast<std::uint32_t>(r.compressed));
    put32(out, static_cast<std::uint32_t>(r.uncompressed));
    put16(out, static_cast<std::uint32_t>(name_size));
}

void Writer::put_local_header(std::string_view name, const Record& r) {
    put32(out_, kLocalHeaderSig);
    put_shared_fields(out_, r, name.size());
    put16(out_, 0);  // extra
    out_.append(name);
}

void Writer::put_central_record(std::string_view name, const Record& r, std::uint64_t offset) {
    const bool directory = !name.empty() && name.back() == '/';
    put32(central_, kCentralHeaderSig);
    put16(central_, kVersionMadeBy);
    put_shared_fields(central_, r, name.size());
    put16(central_, 0);  // extra
    put16(central_, 0);  // comment
    put16(central_, 0);  // disk
    put16(central_, 0);  // internal attributes
    put32(central_, directory ? kDirectoryAttributes : kFileAttributes);
    put32(central_, static_cast<std::uint32_t>(offset));
    central_.append(name);
    names_.emplace(name);
    ++count_;
}

Result<void, ZipError> Writer::add(std::string_view name, std::string_view data, EntryOptions options) {
    const auto* bytes = reinterpret_cast<const Bytef*>(data.data());
    Record r{static_cast<std::uint16_t>(options.method), kFlagUtf8, dos_time_, dos_date_,
             static_cast<std::uint32_t>(::crc32_z(0, bytes, data.size())), data.size(), data.size()};
    if (options.method != Method::Stored && options.method != Method::Deflate) {
        return std::unexpected(ZipError{ZipError::Kind::UnsupportedMethod,
                                        fmt::format("método de compressão {} não suportado na gravação",
                                                    static_cast<int>(options.method))});
    }
    if (auto ok = check_new(name, r); !ok) return ok;

    const std::size_t offset = out_.size();
    put_local_header(name, r);
    if (options.method == Method::Stored) {
        out_.append(data);
    } else {
        z_stream z{};
        if (::deflateInit2(&z, options.level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            out_.resize(offset);
            return std::unexpected(ZipError{ZipError::Kind::CorruptData,
                                            fmt::format("falha ao iniciar a compressão de {}", text::quoted(name))});
        }
        const std::size_t start = out_.size();
        const std::size_t bound = ::deflateBound(&z, static_cast<uLong>(data.size()));
        out_.resize_and_overwrite(start + bound, [](char*, std::size_t n) { return n; });
        z.next_in = const_cast<Bytef*>(bytes);
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = reinterpret_cast<Bytef*>(out_.data() + start);
        z.avail_out = static_cast<uInt>(bound);
        const int rc = ::deflate(&z, Z_FINISH);
        const std::size_t written = bound - z.avail_out;
        ::deflateEnd(&z);
        if (rc != Z_STREAM_END) {
            out_.resize(offset);
            return std::unexpected(ZipError{ZipError::Kind::CorruptData,
                                            fmt::format("falha ao comprimir {}", text::quoted(name))});
        }
        out_.resize(start + written);
        r.compressed = written;
        if (r.compressed >= kMax32) {
            out_.resize(offset);
            return std::unexpected(too_large(fmt::format("a entrada {}", text::quoted(name))));
        }
        // The compressed size was unknown when the header went out: fill it in now.
        std::string size;
        put32(size, static_cast<std::uint32_t>(r.compressed));
        out_.replace(offset + 18, 4, size);
    }
    put_central_record(name, r, offset);
    return {};
}

Result<void, ZipError> Writer::add_raw(const Archive& from, std::size_t index, std::string_view name) {
    const Entry& e = from.entries()[index];
    if (e.is_encrypted()) return std::unexpected(ZipError{ZipError::Kind::Encrypted, "entrada cifrada não suportada"});
    Record r{e.method, static_cast<std::uint16_t>((e.flags & kRawFlagsKept) | kFlagUtf8), e.dos_time,
             e.dos_date, e.crc32, e.compressed_size, e.uncompressed_size};
    if (auto ok = check_new(name, r); !ok) return ok;
    auto raw = from.raw_data(index);
    if (!raw) return std::unexpected(raw.error());
    const std::size_t offset = out_.size();
    put_local_header(name, r);
    out_.append(raw->bytes());
    put_central_record(name, r, offset);
    return {};
}

Result<std::string, ZipError> Writer::finish() {
    const std::uint64_t cd_offset = out_.size();
    if (cd_offset >= kMax32 || central_.size() >= kMax32 - cd_offset) {
        return std::unexpected(too_large("o diretório central"));
    }
    out_.append(central_);
    put32(out_, kEndOfCentralDirSig);
    put16(out_, 0);
    put16(out_, 0);
    put16(out_, static_cast<std::uint32_t>(count_));
    put16(out_, static_cast<std::uint32_t>(count_));
    put32(out_, static_cast<std::uint32_t>(central_.size()));
    put32(out_, static_cast<std::uint32_t>(cd_offset));
    put16(out_, 0);
    std::string done = std::move(out_);
    out_.clear();
    central_.clear();
    names_.clear();
    count_ = 0;
    return done;
}

}  // namespace ondrel::zip

#pragma once
// Builds ZIP archives field by field for the reader's tests, including ones no honest writer
// makes: wrong CRCs, overlapping entries, forged sizes, ZIP64 records, prepended bytes.
#include <bzlib.h>
#include <cstdint>
#include <lzma.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <zlib.h>
#include <zstd.h>

namespace ondrel::zip::testing {

inline void le16(std::string& o, std::uint32_t v) {
    o.push_back(static_cast<char>(v & 0xff));
    o.push_back(static_cast<char>((v >> 8) & 0xff));
}
inline void le32(std::string& o, std::uint32_t v) {
    le16(o, v & 0xffff);
    le16(o, v >> 16);
}
inline void le64(std::string& o, std::uint64_t v) {
    le32(o, static_cast<std::uint32_t>(v));
    le32(o, static_cast<std::uint32_t>(v >> 32));
}

inline std::uint32_t crc_of(std::string_view s) {
    return static_cast<std::uint32_t>(::crc32_z(0, reinterpret_cast<const Bytef*>(s.data()), s.size()));
}

struct ForgeEntry {
    std::string name;  // bytes as stored
    std::string data;  // compressed bytes as stored
    std::uint16_t method = 0;
    std::uint16_t flags = 0x0800;
    std::uint32_t crc = 0;
    std::uint64_t usize = 0;
    std::string cd_extra;
    bool zip64 = false;                    // sizes and offset through the ZIP64 field
    std::optional<std::uint64_t> offset;   // central record points here instead
    std::optional<std::uint64_t> csize;    // central record claims this compressed size
    std::uint32_t local_sig = 0x04034b50;
    std::uint16_t made_by = (3 << 8) | 20;  // Unix
};

struct ForgeOptions {
    std::string prefix{};  // bytes before the archive (offsets stay relative to the archive)
    bool zip64_end = false;
    std::uint16_t disk = 0;
    std::optional<std::uint64_t> count{};
    std::string trailer{};  // bytes after the end record
};

inline std::string forge(const std::vector<ForgeEntry>& entries, const ForgeOptions& opt = {}) {
    std::string out;
    std::string cd;
    std::vector<std::uint64_t> offsets;
    for (const ForgeEntry& e : entries) {
        offsets.push_back(out.size());
        le32(out, e.local_sig);
        le16(out, 20);
        le16(out, e.flags);
        le16(out, e.method);
        le16(out, 0);
        le16(out, 0x21);
        le32(out, e.crc);
        le32(out, static_cast<std::uint32_t>(e.data.size()));
        le32(out, static_cast<std::uint32_t>(e.usize));
        le16(out, static_cast<std::uint32_t>(e.name.size()));
        le16(out, 0);
        out += e.name;
        out += e.data;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ForgeEntry& e = entries[i];
        const std::uint64_t offset = e.offset.value_or(offsets[i]);
        const std::uint64_t csize = e.csize.value_or(e.data.size());
        std::string extra = e.cd_extra;
        if (e.zip64) {
            le16(extra, 1);
            le16(extra, 24);
            le64(extra, e.usize);
            le64(extra, csize);
            le64(extra, offset);
        }
        le32(cd, 0x02014b50);
        le16(cd, e.made_by);
        le16(cd, 20);
        le16(cd, e.flags);
        le16(cd, e.method);
        le16(cd, 0);
        le16(cd, 0x21);
        le32(cd, e.crc);
        le32(cd, e.zip64 ? 0xffffffffu : static_cast<std::uint32_t>(csize));
        le32(cd, e.zip64 ? 0xffffffffu : static_cast<std::uint32_t>(e.usize));
        le16(cd, static_cast<std::uint32_t>(e.name.size()));
        le16(cd, static_cast<std::uint32_t>(extra.size()));
        le16(cd, 0);
        le16(cd, 0);
        le16(cd, 0);
        le32(cd, 0100644u << 16);
        le32(cd, e.zip64 ? 0xffffffffu : static_cast<std::uint32_t>(offset));
        cd += e.name;
        cd += extra;
    }
    const std::uint64_t cd_offset = out.size();
    out += cd;
    const std::uint64_t count = opt.count.value_or(entries.size());
    if (opt.zip64_end) {
        const std::uint64_t z64 = out.size();
        le32(out, 0x06064b50);
        le64(out, 44);
        le16(out, 45);
        le16(out, 45);
        le32(out, 0);
        le32(out, 0);
        le64(out, count);
        le64(out, count);
        le64(out, cd.size());
        le64(out, cd_offset);
        le32(out, 0x07064b50);
        le32(out, 0);
        le64(out, z64);
        le32(out, 1);
    }
    le32(out, 0x06054b50);
    le16(out, opt.disk);
    le16(out, opt.disk);
    le16(out, opt.zip64_end ? 0xffff : static_cast<std::uint32_t>(count));
    le16(out, opt.zip64_end ? 0xffff : static_cast<std::uint32_t>(count));
    le32(out, opt.zip64_end ? 0xffffffffu : static_cast<std::uint32_t>(cd.size()));
    le32(out, opt.zip64_end ? 0xffffffffu : static_cast<std::uint32_t>(cd_offset));
    le16(out, 0);
    return opt.prefix + out + opt.trailer;
}

inline std::string raw_deflate(std::string_view in, int level = 6) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, in.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // erase, not resize: g++ 12 cannot see that this only shortens and warns about a huge fill.
    out.erase(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

inline std::string bzip2(std::string_view in) {
    std::string out(in.size() + in.size() / 100 + 600, '\0');
    unsigned len = static_cast<unsigned>(out.size());
    BZ2_bzBuffToBuffCompress(out.data(), &len, const_cast<char*>(in.data()), static_cast<unsigned>(in.size()), 9, 0, 0);
    out.resize(len);
    return out;
}

inline std::string zstd(std::string_view in) {
    std::string out(ZSTD_compressBound(in.size()), '\0');
    out.resize(ZSTD_compress(out.data(), out.size(), in.data(), in.size(), 3));
    return out;
}

inline std::string xz(std::string_view in) {
    std::string out(lzma_stream_buffer_bound(in.size()), '\0');
    std::size_t pos = 0;
    lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const std::uint8_t*>(in.data()),
                            in.size(), reinterpret_cast<std::uint8_t*>(out.data()), &pos, out.size());
    out.resize(pos);
    return out;
}

// The ZIP form of LZMA: version 9.20, properties size 5, properties, raw LZMA1 with an end marker.
inline std::string zip_lzma(std::string_view in) {
    lzma_options_lzma opt;
    lzma_lzma_preset(&opt, 6);
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
    std::uint32_t props_size = 0;
    lzma_properties_size(&props_size, &filters[0]);
    std::string out = {9, 20, 5, 0};
    std::string props(props_size, '\0');
    lzma_properties_encode(&filters[0], reinterpret_cast<std::uint8_t*>(props.data()));
    out += props;
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&s, filters) != LZMA_OK) return {};
    std::string body(in.size() + in.size() / 2 + 1024, '\0');
    s.next_in = reinterpret_cast<const std::uint8_t*>(in.data());
    s.avail_in = in.size();
    s.next_out = reinterpret_cast<std::uint8_t*>(body.data());
    s.avail_out = body.size();
    if (lzma_code(&s, LZMA_FINISH) != LZMA_STREAM_END) return {};
    body.resize(body.size() - s.avail_out);
    lzma_end(&s);
    return out + body;
}

inline ForgeEntry compressed(std::string name, std::string_view content, std::uint16_t method) {
    ForgeEntry e;
    e.name = std::move(name);
    e.method = method;
    e.crc = crc_of(content);
    e.usize = content.size();
    switch (method) {
    case 0: e.data = std::string(content); break;
    case 8: e.data = raw_deflate(content); break;
    case 12: e.data = bzip2(content); break;
    case 14: e.data = zip_lzma(content); e.flags |= 0x0002; break;
    case 93: e.data = zstd(content); break;
    case 95: e.data = xz(content); break;
    }
    return e;
}

inline ForgeEntry stored(std::string name, std::string_view content) {
    return compressed(std::move(name), content, 0);
}

}  // namespace ondrel::zip::testing

// Embedded OpenType files. The header is written field by field (little-endian, no gaps) from the
// font's own "OS/2", "head" and "name" tables; reading takes the font data from the end of the
// declared file size, so the variable-length names never need to be trusted.
#include "ooxml/fontes_embutidas/eot.hpp"

#include "core/text/utf8.hpp"
#include "ooxml/fontes_embutidas/font_bytes.hpp"
#include "ooxml/fontes_embutidas/font_key.hpp"
#include "ooxml/fontes_embutidas/sfnt.hpp"

namespace ondrel::ooxml {

using detail::be16_at;
using detail::be32_at;
using detail::FontSpan;
using detail::holds;

namespace {

constexpr std::uint16_t kMagic = 0x504C;
constexpr std::uint32_t kCompressed = 0x00000004;
constexpr std::uint32_t kXor = 0x10000000;

// The names as UTF-16 code units, unpaired surrogates already replaced.
std::map<std::uint16_t, std::u16string> read_name_units(FontSpan font) {
    std::map<std::uint16_t, std::u16string> names;
    const auto directory = parse_table_directory(font, 0);
    if (!directory) return names;
    const auto table = find_font_table(font, *directory, font_tag("name"));
    if (!table || table->size() <= 5) return names;
    const std::uint16_t count = be16_at(*table, 2);
    const std::uint16_t storage = be16_at(*table, 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 6 + 12 * i;
        if (!holds(*table, at, 12)) continue;
        const std::uint16_t platform = be16_at(*table, at);
        const std::uint16_t encoding = be16_at(*table, at + 2);
        const std::uint16_t id = be16_at(*table, at + 6);
        const std::uint16_t length = be16_at(*table, at + 8) & 0xFFFE;
        const std::uint64_t start = std::uint64_t(storage) + be16_at(*table, at + 10);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode || names.contains(id) || !holds(*table, start, length)) continue;
        std::u16string text;
        for (std::size_t k = 0; k < length; k += 2) text += char16_t(be16_at(*table, std::size_t(start) + k));
        for (std::size_t k = 0; k < text.size(); ++k) {
            const bool high = text[k] >= 0xD800 && text[k] <= 0xDBFF;
            const bool low_next = k + 1 < text.size() && text[k + 1] >= 0xDC00 && text[k + 1] <= 0xDFFF;
            if (high && low_next) {
                ++k;
            } else if (text[k] >= 0xD800 && text[k] <= 0xDFFF) {
                text[k] = 0xFFFD;
            }
        }
        names.emplace(id, std::move(text));
    }
    return names;
}

std::string utf8_of(const std::u16string& units) {
    std::string out;
    for (std::size_t k = 0; k < units.size(); ++k) {
        char32_t c = units[k];
        if (c >= 0xD800 && c <= 0xDBFF) {  // paired: read_name_units left no lone surrogate
            c = 0x10000 + ((c - 0xD800) << 10) + (units[k + 1] - 0xDC00);
            ++k;
        }
        text::append_utf8(out, c);
    }
    return out;
}

void put_le16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void put_le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put_le16(out, v & 0xFFFF);
    put_le16(out, v >> 16);
}
std::uint32_t le32_at(FontSpan data, std::size_t at) {
    return std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 | std::uint32_t(data[at + 2]) << 16 |
           std::uint32_t(data[at + 3]) << 24;
}

// A big-endian field of the table, or `otherwise` when its bytes lie outside it.
std::uint32_t field32(std::optional<FontSpan> table, std::size_t at, std::uint32_t otherwise = 0) {
    return table && holds(*table, at, 4) ? be32_at(*table, at) : otherwise;
}
std::uint32_t field16(std::optional<FontSpan> table, std::size_t at, std::uint32_t otherwise) {
    return table && holds(*table, at, 2) ? be16_at(*table, at) : otherwise;
}

}  // namespace

std::map<std::uint16_t, std::string> read_name_table(std::span<const std::uint8_t> font) {
    std::map<std::uint16_t, std::string> names;
    for (const auto& [id, units] : read_name_units(font)) names.emplace(id, utf8_of(units));
    return names;
}

std::optional<std::vector<std::uint8_t>> build_eot(std::span<const std::uint8_t> font) {
    if (!is_sfnt_font(font)) return std::nullopt;
    const auto directory = parse_table_directory(font, 0);
    if (!directory) return std::nullopt;
    const auto head = find_font_table(font, *directory, font_tag("head"));
    if (!head) return std::nullopt;
    const auto os2 = find_font_table(font, *directory, font_tag("OS/2"));
    const auto names = read_name_units(font);

    std::vector<std::uint8_t> out;
    put_le32(out, 0);  // EOTSize, filled in at the end
    put_le32(out, 0);  // FontDataSize
    put_le32(out, 0x00020001);
    put_le32(out, 0);  // Flags: no compression, no XOR
    for (std::size_t i = 0; i < 10; ++i) out.push_back(os2 && os2->size() >= 42 ? (*os2)[32 + i] : 0);
    out.push_back(1);  // Charset
    out.push_back(os2 && os2->size() >= 64 ? ((*os2)[63] & 1) : 0);
    put_le32(out, field16(os2, 4, 400));
    put_le16(out, field16(os2, 8, 0));
    put_le16(out, kMagic);
    for (std::size_t i = 0; i < 4; ++i) put_le32(out, field32(os2, 42 + 4 * i));
    for (std::size_t i = 0; i < 2; ++i) put_le32(out, field32(os2, 78 + 4 * i));
    put_le32(out, field32(head, 8));
    for (int i = 0; i < 4; ++i) put_le32(out, 0);  // Reserved1 to 4
    for (const std::uint16_t id : {1, 2, 5, 4}) {
        put_le16(out, 0);  // padding before each name
        const auto name = names.find(id);
        const std::u16string text = name == names.end() ? u"" : name->second;
        // At most 0x7FFF units: the name record's length is 16-bit and read rounded down to even.
        put_le16(out, std::uint32_t(2 * text.size()));
        for (const char16_t unit : text) put_le16(out, unit);
    }
    put_le16(out, 0);  // Padding5
    put_le16(out, 0);  // RootStringSize
    const std::uint64_t total = out.size() + std::uint64_t(font.size());
    if (total > UINT32_MAX) return std::nullopt;
    out.insert(out.end(), font.begin(), font.end());
    for (int k = 0; k < 4; ++k) {
        out[std::size_t(k)] = std::uint8_t(total >> (8 * k));
        out[4 + std::size_t(k)] = std::uint8_t(font.size() >> (8 * k));
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> decode_embedded_font(
    std::span<const std::uint8_t> part, const std::optional<std::array<std::uint8_t, 16>>& key) {
    const auto is_collection = [](FontSpan d) { return d.size() >= 4 && d[0] == 't' && d[1] == 't' && d[2] == 'c' && d[3] == 'f'; };
    if (is_sfnt_font(part) || is_collection(part)) return std::vector<std::uint8_t>(part.begin(), part.end());

    if (part.size() >= 36 && std::uint16_t(part[34] | part[35] << 8) == kMagic) {
        const std::uint32_t eot_size = le32_at(part, 0);
        const std::uint32_t data_size = le32_at(part, 4);
        const std::uint32_t version = le32_at(part, 8);
        const std::uint32_t flags = le32_at(part, 12);
        const bool known = version == 0x00020001 || version == 0x00020002 || version == 0x00010000;
        if (known && eot_size <= part.size() && data_size <= eot_size && !(flags & kCompressed)) {
            const auto begin = part.begin() + std::ptrdiff_t(eot_size - data_size);
            std::vector<std::uint8_t> data(begin, begin + std::ptrdiff_t(data_size));
            if (flags & kXor) {
                for (auto& b : data) b ^= 0x50;
            }
            if (is_sfnt_font(data)) return data;
        }
    }

    if (key && !part.empty()) {
        auto plain = obfuscate_embedded_font(part, *key);
        if (is_sfnt_font(plain)) return plain;
    }
    return std::nullopt;
}

}  // namespace ondrel::ooxml

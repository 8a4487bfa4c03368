#include "src/metafile/pict_picture.hpp"

#include <algorithm>
#include <array>

namespace ondrel::app::metafile {
namespace {

// Mac OS Roman 0x80-0xFF.
constexpr std::array<char16_t, 128> mac_roman_high = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7,
    0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5,
    0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9,
    0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248,
    0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7,
    0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD,
    0x02DB, 0x02C7,
};

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Valid UTF-8 kept, every invalid sequence replaced by U+FFFD.
std::string utf8_or_replacement(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::uint8_t b = bytes[i];
        std::size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        bool valid = length != 0 && i + length <= bytes.size();
        char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            c = c << 6 | (bytes[i + k] & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && c >= least[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (!valid) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(reinterpret_cast<const char*>(bytes.data() + i), length);
        i += length;
    }
    return out;
}

// Reads big-endian values; any read past the end marks the reader failed.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes, std::size_t at) : bytes_(bytes), at_(at) {}
    bool ok() const { return ok_; }
    std::size_t at() const { return at_; }
    bool has(std::size_t n) const { return ok_ && at_ <= bytes_.size() && bytes_.size() - at_ >= n; }
    void skip(std::size_t n) {
        if (!has(n)) {
            ok_ = false;
            return;
        }
        at_ += n;
    }
    void align() {
        if (at_ % 2 != 0) skip(1);
    }
    std::uint8_t u8() {
        if (!has(1)) return fail_zero();
        return bytes_[at_++];
    }
    std::uint16_t u16() {
        if (!has(2)) return fail_zero();
        const auto v = static_cast<std::uint16_t>(bytes_[at_] << 8 | bytes_[at_ + 1]);
        at_ += 2;
        return v;
    }
    std::int32_t s16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32() {
        const std::uint32_t high = u16();
        return high << 16 | u16();
    }
    std::span<const std::uint8_t> take(std::size_t n) {
        if (!has(n)) {
            ok_ = false;
            return {};
        }
        const auto out = bytes_.subspan(at_, n);
        at_ += n;
        return out;
    }

private:
    std::uint8_t fail_zero() {
        ok_ = false;
        return 0;
    }
    std::span<const std::uint8_t> bytes_;
    std::size_t at_;
    bool ok_ = true;
};

struct Point {
    std::int32_t x = 0, y = 0;
};

class PictParser {
public:
    PictParser(std::span<const std::uint8_t> bytes, std::size_t start) : r_(bytes, start) {}

    std::optional<ParsedPict> run() {
        out_.top = r_.s16();
        out_.left = r_.s16();
        const std::int32_t bottom = r_.s16(), right = r_.s16();
        if (!r_.ok() || r_.u16() != 0x0011 || r_.u16() != 0x02FF || !r_.ok()) return std::nullopt;
        out_.width = right - out_.left;
        out_.height = bottom - out_.top;
        for (;;) {
            r_.align();
            const std::uint16_t op = r_.u16();
            if (!r_.ok()) return std::nullopt;
            if (op == 0x00FF) break;
            if (!opcode(op) || !r_.ok()) return std::nullopt;
        }
        if (out_.width < 1 || out_.height < 1) return std::nullopt;
        return std::move(out_);
    }

private:
    Point point() {
        const std::int32_t v = r_.s16();
        return {r_.s16(), v};
    }
    void line(Point from, Point to) {
        if (pen_ > 0) out_.items.push_back(pict::Line{from.x, from.y, to.x, to.y, pen_, color_});
        pen_at_ = to;
    }
    // A count byte, then that many characters, drawn at the text position.
    void text() {
        const std::uint8_t count = r_.u8();
        const auto chars = r_.take(count);
        if (!r_.ok()) return;
        out_.items.push_back(pict::Text{pict_font_name(font_, fonts_),
                                        std::string(reinterpret_cast<const char*>(chars.data()), chars.size()),
                                        text_at_.x, text_at_.y, text_size_, style_, color_});
    }
    // A record whose first word is its size, counting that word.
    void skip_sized_record() {
        const std::uint16_t size = r_.u16();
        if (size < 2) return;
        r_.skip(size - 2u);
    }

    bool opcode(std::uint16_t op) {
        switch (op) {
            case 0x0000: case 0x001C: case 0x001E: case 0x0017: case 0x0018: case 0x0019: return true;
            case 0x0001: skip_sized_record(); return true;
            case 0x0002: case 0x0009: case 0x000A: case 0x0010: r_.skip(8); return true;
            case 0x0003: font_ = r_.s16(); return true;
            case 0x0004: style_ = r_.u8(); return true;
            case 0x0005: case 0x0008: case 0x0011: case 0x0015: case 0x0016: case 0x00A0: r_.skip(2); return true;
            case 0x0006: case 0x000B: case 0x000C: case 0x000E: case 0x000F: r_.skip(4); return true;
            case 0x0007: {
                const std::int32_t v = r_.s16(), h = r_.s16();
                pen_ = std::max(v, h);
                return true;
            }
            case 0x000D: text_size_ = r_.s16(); return true;
            case 0x001A: {
                const std::uint16_t red = r_.u16(), green = r_.u16(), blue = r_.u16();
                color_ = {static_cast<std::uint8_t>(red >> 8), static_cast<std::uint8_t>(green >> 8),
                          static_cast<std::uint8_t>(blue >> 8)};
                return true;
            }
            case 0x001B: case 0x001D: case 0x001F: r_.skip(6); return true;
            case 0x0020: {
                const Point from = point(), to = point();
                line(from, to);
                return true;
            }
            case 0x0021: line(pen_at_, point()); return true;
            case 0x0022: {
                const Point from = point();
                const auto dh = static_cast<std::int8_t>(r_.u8()), dv = static_cast<std::int8_t>(r_.u8());
                line(from, {from.x + dh, from.y + dv});
                return true;
            }
            case 0x0023: {
                const auto dh = static_cast<std::int8_t>(r_.u8()), dv = static_cast<std::int8_t>(r_.u8());
                line(pen_at_, {pen_at_.x + dh, pen_at_.y + dv});
                return true;
            }
            case 0x0028: text_at_ = point(); text(); return true;
            case 0x0029: text_at_.x += r_.u8(); text(); return true;
            case 0x002A: text_at_.y += r_.u8(); text(); return true;
            case 0x002B: {
                text_at_.x += r_.u8();
                text_at_.y += r_.u8();
                text();
                return true;
            }
            case 0x002C: {
                const std::uint16_t length = r_.u16();
                const std::size_t end = r_.at() + length;
                const std::int32_t id = r_.s16();
                const std::uint8_t name_length = r_.u8();
                const auto name = r_.take(name_length);
                if (!r_.ok()) return false;
                fonts_[id] = utf8_or_replacement(name);
                if (end < r_.at()) return false;
                r_.skip(end - r_.at());
                return true;
            }
            case 0x0030: {
                const std::int32_t top = r_.s16(), left = r_.s16(), bottom = r_.s16(), right = r_.s16();
                const std::int32_t pen = std::max(pen_, 1);
                for (const auto& [a, b] : {std::pair<Point, Point>{{left, top}, {right, top}},
                                           {{right, top}, {right, bottom}},
                                           {{right, bottom}, {left, bottom}},
                                           {{left, bottom}, {left, top}}}) {
                    out_.items.push_back(pict::Line{a.x, a.y, b.x, b.y, pen, color_});
                }
                return true;
            }
            case 0x0031: case 0x0034: {
                const std::int32_t top = r_.s16(), left = r_.s16(), bottom = r_.s16(), right = r_.s16();
                out_.items.push_back(pict::FilledRect{left, top, right, bottom, color_});
                return true;
            }
            case 0x0032: case 0x0033: case 0x0035: case 0x0036: case 0x0037: r_.skip(8); return true;
            case 0x00A1: {
                r_.skip(2);
                r_.skip(r_.u16());
                return true;
            }
            case 0x00FF: return true;
            case 0x0C00: {
                const auto header = r_.take(24);
                if (!r_.ok()) return false;
                Reader h(header, 0);
                if (h.u16() != 0xFFFE) return true;
                h.skip(10);
                const std::int32_t top = h.s16(), left = h.s16(), bottom = h.s16(), right = h.s16();
                if (top < bottom && left < right) {
                    out_.left = left;
                    out_.top = top;
                    out_.width = right - left;
                    out_.height = bottom - top;
                }
                return true;
            }
            default: return ranged_opcode(op);
        }
    }

    bool ranged_opcode(std::uint16_t op) {
        const auto in = [op](std::uint16_t lo, std::uint16_t hi) { return op >= lo && op <= hi; };
        if (in(0x0024, 0x0027) || in(0x002D, 0x002F) || in(0x009C, 0x009F) || in(0x00A2, 0x00AF)) {
            r_.skip(r_.u16());
            return true;
        }
        if (in(0x0038, 0x003F) || in(0x0048, 0x004F) || in(0x0058, 0x005F) || in(0x0078, 0x007F) ||
            in(0x0088, 0x008F)) {
            return true;
        }
        if (in(0x0040, 0x0047) || in(0x0050, 0x0057)) {
            r_.skip(8);
            return true;
        }
        if (in(0x0060, 0x0067)) {
            r_.skip(12);
            return true;
        }
        if (in(0x0068, 0x006F)) {
            r_.skip(4);
            return true;
        }
        if (in(0x0070, 0x0077) || in(0x0080, 0x0087)) {
            skip_sized_record();
            return true;
        }
        if (in(0x00B0, 0x00CF) || in(0x8000, 0x80FF)) return true;
        if (in(0x00D0, 0x00FE) || op >= 0x8100) {
            r_.skip(r_.u32());
            return true;
        }
        if (in(0x0100, 0x7FFF)) {
            r_.skip(2u * (op >> 8));
            return true;
        }
        return false;  // pixel patterns, bitmaps and pixel maps: sizes this reader cannot know
    }

    Reader r_;
    ParsedPict out_;
    std::int32_t font_ = 0;
    std::uint8_t style_ = 0;
    std::int32_t text_size_ = 12;
    PictColor color_{};
    std::int32_t pen_ = 1;
    Point pen_at_{}, text_at_{};
    std::map<std::int32_t, std::string> fonts_;
};

}  // namespace

std::optional<ParsedPict> parse_pict(std::span<const std::uint8_t> bytes) {
    const auto word_at = [&](std::size_t at) { return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]); };
    std::size_t start = 0;
    if (bytes.size() >= 524 && word_at(522) == 0x0011) {
        start = 514;
    } else if (bytes.size() >= 12 && word_at(10) == 0x0011) {
        start = 2;
    } else {
        return std::nullopt;
    }
    return PictParser(bytes, start).run();
}

std::string pict_font_name(std::int32_t font_id, const std::map<std::int32_t, std::string>& table) {
    if (const auto found = table.find(font_id); found != table.end()) return found->second;
    switch (font_id) {
        case 2: return "New York";
        case 3: return "Geneva";
        case 4: return "Monaco";
        case 21: return "Helvetica";
        case 22: return "Courier";
        case 23: return "Symbol";
        default: return "Times";
    }
}

std::string decode_mac_roman(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) append_utf8(out, b < 0x80 ? char32_t{b} : char32_t{mac_roman_high[b - 0x80]});
    return out;
}

std::string mac_family_substitute(const std::string& name) {
    if (name == "Times" || name == "New York") return "Times New Roman";
    if (name == "Geneva" || name == "Chicago" || name == "Helvetica") return "Arial";
    if (name == "Monaco" || name == "Courier") return "Courier New";
    return name;
}

}  // namespace ondrel::app::metafile

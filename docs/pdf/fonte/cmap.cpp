// CMap programs: the ToUnicode stream of a font (the text of its codes) and the embedded Encoding
// CMap of a composite font (its codespace and the CID of each code). Only the operators that carry
// mappings are read; everything else is passed over, so a CMap that only names another adds
// nothing. A hostile program is bounded by the token budget, the span of one range and the count of
// codes the whole CMap may map.
#include "docs/pdf/tipos.hpp"

#include <cmath>

#include "core/float.hpp"

namespace ondrel::docs::pdf {

namespace {

using Kind = PdfToken::Kind;

std::optional<std::uint32_t> code_of(const PdfToken& token) {
    if (token.kind != Kind::String || token.bytes.size() > 4) return std::nullopt;
    std::uint32_t value = 0;
    for (unsigned char byte : token.bytes) value = (value << 8) | byte;
    return value;
}

// A CID operand: an integer, or a real truncated (not finite: 0); negative counts as 0.
std::optional<std::uint32_t> cid_of(const PdfToken& token) {
    std::int64_t value = 0;
    if (token.kind == Kind::Integer) {
        value = token.integer;
    } else if (token.kind == Kind::Real) {
        value = std::isfinite(token.real) ? saturating_cast<std::int64_t>(token.real) : 0;
    } else {
        return std::nullopt;
    }
    if (value < 0) return 0u;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(value, 0xFFFFFFFF));
}

// Whether a range of `count` codes still fits in the CMap's allowance; takes it when it does.
bool take_codes(std::uint64_t& mapped, std::uint64_t count) {
    if (mapped + count > MAX_CMAP_CODES) return false;
    mapped += count;
    return true;
}

class CMapReader {
public:
    CMapTables tables;

    void end_codespace(const std::vector<PdfToken>& ops) {
        for (std::size_t i = 0; i + 1 < ops.size(); i += 2) {
            const auto low = code_of(ops[i]);
            const auto high = code_of(ops[i + 1]);
            if (!low || !high) continue;
            tables.codespace_ranges.push_back({ops[i].bytes.size(), *low, *high});
        }
    }

    void end_cidchar(const std::vector<PdfToken>& ops) {
        for (std::size_t i = 0; i + 1 < ops.size(); i += 2) {
            const auto code = code_of(ops[i]);
            const auto cid = cid_of(ops[i + 1]);
            if (!code || !cid || !take_codes(mapped_, 1)) continue;
            tables.cid_by_code[*code] = *cid;
        }
    }

    void end_cidrange(const std::vector<PdfToken>& ops) {
        for (std::size_t i = 0; i + 2 < ops.size(); i += 3) {
            const auto low = code_of(ops[i]);
            const auto high = code_of(ops[i + 1]);
            const auto first = cid_of(ops[i + 2]);
            if (!low || !high || !first || *high < *low || *high - *low > MAX_CMAP_RANGE) continue;
            if (!take_codes(mapped_, std::uint64_t{*high} - *low + 1)) continue;
            for (std::uint64_t code = *low; code <= *high; ++code) {
                tables.cid_by_code[static_cast<std::uint32_t>(code)] =
                    *first + static_cast<std::uint32_t>(code - *low);  // 32-bit arithmetic, wrapping
            }
        }
    }

    void end_bfchar(const std::vector<PdfToken>& ops) {
        for (std::size_t i = 0; i + 1 < ops.size(); i += 2) {
            const auto code = code_of(ops[i]);
            if (!code || ops[i + 1].kind != Kind::String || !take_codes(mapped_, 1)) continue;
            tables.text_by_code[*code] = decode_cmap_string(ops[i + 1].bytes);
        }
    }

    void end_bfrange(const std::vector<PdfToken>& ops) {
        std::size_t i = 0;
        while (i + 2 < ops.size()) {
            const auto low = code_of(ops[i]);
            const auto high = code_of(ops[i + 1]);
            if (!low || !high) return;  // the rest of the section is abandoned
            const PdfToken& dest = ops[i + 2];
            if (dest.kind == Kind::String) {
                bfrange_string(*low, *high, dest.bytes);
                i += 3;
            } else if (dest.kind == Kind::ArrayOpen) {
                i = bfrange_array(*low, *high, ops, i + 3);
            } else {
                i += 3;
            }
        }
    }

private:
    std::uint64_t mapped_ = 0;

    void bfrange_string(std::uint32_t low, std::uint32_t high, std::string_view dest) {
        if (high < low || high - low > MAX_CMAP_RANGE) return;
        if (!take_codes(mapped_, std::uint64_t{high} - low + 1)) return;
        const std::vector<std::uint16_t> base = utf16be_units(dest);
        std::vector<std::uint16_t> units = base;
        for (std::uint64_t code = low; code <= high; ++code) {
            if (!units.empty()) units.back() = static_cast<std::uint16_t>(base.back() + (code - low));
            tables.text_by_code[static_cast<std::uint32_t>(code)] = utf16_to_utf8(units);
        }
    }

    // Returns the index after the closing bracket (or the end of the list).
    std::size_t bfrange_array(std::uint32_t low, std::uint32_t high, const std::vector<PdfToken>& ops, std::size_t i) {
        std::uint64_t code = low;
        for (; i < ops.size() && ops[i].kind != Kind::ArrayClose; ++i) {
            if (ops[i].kind != Kind::String) continue;
            if (code <= high && take_codes(mapped_, 1)) {
                tables.text_by_code[static_cast<std::uint32_t>(code)] = decode_cmap_string(ops[i].bytes);
            }
            code = std::min<std::uint64_t>(code + 1, 0xFFFFFFFF);
        }
        return i < ops.size() ? i + 1 : i;
    }
};

}  // namespace

std::vector<std::uint16_t> utf16be_units(std::string_view bytes) {
    std::vector<std::uint16_t> units;
    units.reserve((bytes.size() + 1) / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto hi = static_cast<unsigned char>(bytes[i]);
        if (i + 1 == bytes.size()) {
            units.push_back(hi);
            break;
        }
        units.push_back(static_cast<std::uint16_t>((hi << 8) | static_cast<unsigned char>(bytes[i + 1])));
    }
    return units;
}

std::string decode_cmap_string(std::string_view bytes) {
    if (bytes.size() == 1) {
        std::string out;
        const auto byte = static_cast<unsigned char>(bytes[0]);
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
        } else {
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
        return out;
    }
    return utf16_to_utf8(utf16be_units(bytes));
}

CMapTables parse_cmap(std::string_view data) {
    CMapReader reader;
    PdfLexer lexer{data, 0, nullptr};
    std::vector<PdfToken> ops;
    bool collecting = false;
    for (std::size_t budget = 0; budget < MAX_CMAP_TOKENS; ++budget) {
        PdfToken token = next_token(lexer);
        if (token.kind == Kind::End) break;
        if (token.kind != Kind::Keyword) {
            if (collecting) ops.push_back(std::move(token));
            continue;
        }
        const std::string& word = token.bytes;
        if (word == "beginbfchar" || word == "beginbfrange" || word == "begincidchar" || word == "begincidrange" ||
            word == "begincodespacerange") {
            ops.clear();
            collecting = true;
            continue;
        }
        if (word == "endcodespacerange") {
            reader.end_codespace(ops);
        } else if (word == "endcidchar") {
            reader.end_cidchar(ops);
        } else if (word == "endcidrange") {
            reader.end_cidrange(ops);
        } else if (word == "endbfchar") {
            reader.end_bfchar(ops);
        } else if (word == "endbfrange") {
            reader.end_bfrange(ops);
        } else {
            continue;
        }
        collecting = false;
    }
    return std::move(reader.tables);
}

}  // namespace ondrel::docs::pdf
